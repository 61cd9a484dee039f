// Internal: the C++ object for a GDI handle. A handle owned by a CPen, CBrush, CFont or
// CBitmap maps to that object; any other handle (stock objects, handles from the free
// functions) gets a wrapper that the framework keeps until the handle is deleted, as the
// platform framework's temporary objects.
#pragma once

#include "win32/Types.h"

#include <memory>

class CGdiObject;

namespace afx {

class GdiWrappers {
public:
    static void SetPermanent(HGDIOBJ handle, CGdiObject* object);
    static void ClearPermanent(HGDIOBJ handle, CGdiObject* object);
    static void Forget(HGDIOBJ handle);

    // The object for handle; makes a wrapper with `make` when there is none.
    template <class T>
    static T* For(HGDIOBJ handle)
    {
        if (handle == nullptr) {
            return nullptr;
        }
        if (CGdiObject* found = Find(handle)) {
            return static_cast<T*>(found);
        }
        auto wrapper = std::make_unique<T>();
        wrapper->m_hObject = handle;
        T* raw = wrapper.get();
        Keep(handle, std::move(wrapper));
        return raw;
    }

private:
    static CGdiObject* Find(HGDIOBJ handle);
    static void Keep(HGDIOBJ handle, std::unique_ptr<CGdiObject> wrapper);
};

}  // namespace afx
