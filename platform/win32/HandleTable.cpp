#include "win32/HandleTable.h"

namespace win32 {

namespace {

// Handles look like the platform's: multiples of four, well away from null and -1.
constexpr std::uintptr_t kBase = 0x1000;

} // namespace

HandleTable& HandleTable::instance()
{
    static HandleTable table;
    return table;
}

HANDLE HandleTable::add(std::shared_ptr<KernelObject> object)
{
    std::lock_guard lock(m_mutex);
    std::uintptr_t value = kBase + 4 * m_next++;
    m_objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

bool HandleTable::close(HANDLE handle)
{
    std::shared_ptr<KernelObject> released;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_objects.end()) {
            return false;
        }
        released = std::move(it->second);
        m_objects.erase(it);
    }
    // The object (and its file) goes outside the lock.
    return true;
}

std::shared_ptr<KernelObject> HandleTable::lookup(HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_objects.end() ? nullptr : it->second;
}

} // namespace win32
