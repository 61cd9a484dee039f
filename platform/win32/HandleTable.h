// Kernel handles of this process: open files and file searches. A handle is a small number
// dressed as a pointer; numbers are never reused, so a closed handle stays invalid.
// Thread-safe.
#pragma once

#include "win32/Types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

class HandleTable {
public:
    static HandleTable& instance();

    HANDLE add(std::shared_ptr<KernelObject> object);
    // The object behind `handle` if it is of type T, else null.
    template <typename T>
    std::shared_ptr<T> get(HANDLE handle)
    {
        return std::dynamic_pointer_cast<T>(lookup(handle));
    }
    // Removes the handle; false when it was not open.
    bool close(HANDLE handle);

private:
    std::shared_ptr<KernelObject> lookup(HANDLE handle);

    std::mutex m_mutex;
    std::uintptr_t m_next = 1;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_objects;
};

} // namespace win32
