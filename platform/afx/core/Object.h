// CObject: the root of the framework's class tree. Objects are not copyable, as on the
// platform; run-time class information is left to C++ (dynamic_cast).
#pragma once

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;
};
