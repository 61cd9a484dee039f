#include "afx/WindowBridge.h"

#include "afx/core/Exceptions.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace afx {
namespace {

// Handles start high and are never reused, so a stale handle never names a newer window.
std::uintptr_t g_nextHandle = 0x10010;

std::unordered_map<HWND, NativeWindow*>& Windows()
{
    static std::unordered_map<HWND, NativeWindow*> windows;
    return windows;
}

std::mutex& ObjectsLock()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const CWnd*>& LiveObjects()
{
    static std::unordered_set<const CWnd*> objects;
    return objects;
}

thread_local std::vector<WindowBridge::CurrentMessage> t_messages;

struct MessageScope {
    explicit MessageScope(const WindowBridge::CurrentMessage& m) { t_messages.push_back(m); }
    ~MessageScope() { t_messages.pop_back(); }
};

}  // namespace

HWND WindowBridge::Register(NativeWindow* window)
{
    const HWND hWnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    Windows()[hWnd] = window;
    return hWnd;
}

void WindowBridge::Unregister(HWND hWnd)
{
    Windows().erase(hWnd);
}

NativeWindow* WindowBridge::Find(HWND hWnd)
{
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? nullptr : it->second;
}

NativeWindow* WindowBridge::Find(const CWnd* pWnd)
{
    if (pWnd == nullptr || !IsLiveObject(pWnd)) {
        return nullptr;
    }
    NativeWindow* window = Find(pWnd->m_hWnd);
    return window != nullptr && window->Object() == pWnd ? window : nullptr;
}

void WindowBridge::RegisterObject(CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    LiveObjects().insert(pWnd);
}

void WindowBridge::UnregisterObject(CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    LiveObjects().erase(pWnd);
}

bool WindowBridge::IsLiveObject(const CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    return LiveObjects().count(pWnd) != 0;
}

bool WindowBridge::Attach(CWnd* pWnd, NativeWindow* window, bool owns)
{
    if (pWnd == nullptr || window == nullptr || window->m_pAttached != nullptr || pWnd->m_hWnd != nullptr) {
        return false;
    }
    window->m_pAttached = pWnd;
    pWnd->m_hWnd = window->Handle();
    pWnd->m_bOwnsWindow = owns;
    return true;
}

void WindowBridge::Detach(CWnd* pWnd)
{
    if (pWnd == nullptr) {
        return;
    }
    if (NativeWindow* window = Find(pWnd->m_hWnd); window != nullptr && window->m_pAttached == pWnd) {
        window->m_pAttached = nullptr;
    }
    pWnd->m_hWnd = nullptr;
    pWnd->m_bOwnsWindow = false;
}

void WindowBridge::Unbind(CWnd* pWnd)
{
    pWnd->m_hWnd = nullptr;
    pWnd->m_bOwnsWindow = false;
}

const WindowBridge::CurrentMessage* WindowBridge::Current()
{
    return t_messages.empty() ? nullptr : &t_messages.back();
}

LRESULT WindowBridge::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return UiThread::Call(
        [&]() -> LRESULT {
            NativeWindow* window = Find(hWnd);
            if (window == nullptr) {
                return 0;
            }
            CWnd* object = window->Object();
            MessageScope scope({hWnd, message, wParam, lParam});
            try {
                return object->WindowProc(message, wParam, lParam);
            } catch (CException* e) {
                // The platform framework's rule: report, then go on with the default result.
                e->ReportError();
                e->Delete();
                return 0;
            }
        },
        LRESULT{0});
}

bool WindowBridge::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool alive = UiThread::Call([&] { return Find(hWnd) != nullptr; }, false);
    if (!alive) {
        return false;
    }
    return UiThread::Post([=] { Send(hWnd, message, wParam, lParam); });
}

}  // namespace afx
