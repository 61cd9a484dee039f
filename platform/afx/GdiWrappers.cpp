/*
 * Maps GDI handles to their CGdiObject through two tables guarded by one mutex. Permanent entries
 * point at objects that live elsewhere; SetPermanent adds them and ClearPermanent removes them.
 * Temporary entries own wrappers that GdiWrappers::For creates on demand. Find checks the
 * permanent table first, so an owning object takes precedence over a temporary wrapper for the
 * same handle. Forget drops a temporary wrapper once its handle has been deleted.
 */
#include "afx/GdiWrappers.h"

#include "afx/GdiObject.h"

#include <map>
#include <mutex>

namespace afx {
namespace {

struct Tables {
    std::mutex mutex;
    std::map<HGDIOBJ, CGdiObject*> permanent;
    std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;
};

Tables& GetTables()
{
    // Never destroyed: wrappers may be looked up from static destructors at exit.
    static auto* tables = new Tables;
    return *tables;
}

}  // namespace

void GdiWrappers::SetPermanent(HGDIOBJ handle, CGdiObject* object)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    // A later call for the same handle replaces the earlier object.
    t.permanent[handle] = object;
}

void GdiWrappers::ClearPermanent(HGDIOBJ handle, CGdiObject* object)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    auto it = t.permanent.find(handle);
    // Only the object that registered the handle can remove it, so an entry another object has
    // since taken over stays.
    if (it != t.permanent.end() && it->second == object) {
        t.permanent.erase(it);
    }
}

void GdiWrappers::Forget(HGDIOBJ handle)
{
    // The wrapper is moved out so that it is destroyed when the function returns, after the lock
    // has been released.
    std::unique_ptr<CGdiObject> wrapper;
    {
        Tables& t = GetTables();
        std::lock_guard lock(t.mutex);
        auto it = t.temporary.find(handle);
        if (it != t.temporary.end()) {
            wrapper = std::move(it->second);
            t.temporary.erase(it);
        }
    }
    if (wrapper) {
        // The handle is cleared first so that the wrapper no longer refers to the deleted handle
        // when it is destroyed.
        wrapper->m_hObject = nullptr;  // the handle is already gone
    }
}

CGdiObject* GdiWrappers::Find(HGDIOBJ handle)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    if (auto it = t.permanent.find(handle); it != t.permanent.end()) {
        return it->second;
    }
    if (auto it = t.temporary.find(handle); it != t.temporary.end()) {
        return it->second.get();
    }
    return nullptr;
}

void GdiWrappers::Keep(HGDIOBJ handle, std::unique_ptr<CGdiObject> wrapper)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    // Any wrapper already kept for this handle is replaced and destroyed.
    t.temporary[handle] = std::move(wrapper);
}

}  // namespace afx
