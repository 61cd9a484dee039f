#include "afx/windows/WindowBridge.h"

#include "afx/Dialog.h"
#include "afx/ModalStack.h"
#include "afx/core/Exceptions.h"
#include "afx/windows/DialogTemplateMemory.h"
#include "afx/windows/Temporaries.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace afx {
namespace {

struct Attachment {
    CWnd* object;
    WNDPROC previous;
};

struct Tables {
    std::mutex mutex;
    std::map<HWND, Attachment> attached;
    // Wrappers of windows without an object; kept until their window is found gone.
    std::map<HWND, std::unique_ptr<CWnd>> wrappers;
};

Tables& GetTables()
{
    // Never destroyed: objects may be detached from static destructors at exit.
    static auto* tables = new Tables;
    return *tables;
}

thread_local std::vector<WindowBridge::CurrentMessage> t_messages;

// Carries a function to the thread that owns a window (RunOnWindowThread).
UINT CallMessage()
{
    static const UINT message = RegisterWindowMessageA("VantrelFrameworkCall");
    return message;
}

LRESULT Dispatch(CWnd* object, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A framework exception must not unwind through the system's frames: it is reported
    // where it leaves the handler, as the platform's framework does.
    try {
        return object->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return 0;
    }
}

}  // namespace

BOOL WindowBridge::Attach(CWnd* object, HWND hWnd, bool ownsWindow)
{
    if (object == nullptr || !IsWindow(hWnd) || object->m_hWnd != nullptr) {
        return FALSE;
    }
    Tables& t = GetTables();
    {
        std::lock_guard lock(t.mutex);
        if (t.attached.count(hWnd) != 0) {
            return FALSE;
        }
        t.attached[hWnd] = Attachment{object, nullptr};
    }
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
    {
        std::lock_guard lock(t.mutex);
        t.attached[hWnd].previous = previous;
    }
    object->m_hWnd = hWnd;
    object->m_bOwnsWindow = ownsWindow;
    return TRUE;
}

void WindowBridge::Detach(CWnd* object)
{
    const HWND hWnd = object->m_hWnd;
    WNDPROC previous = nullptr;
    {
        Tables& t = GetTables();
        std::lock_guard lock(t.mutex);
        auto it = t.attached.find(hWnd);
        if (it == t.attached.end() || it->second.object != object) {
            return;
        }
        previous = it->second.previous;
        t.attached.erase(it);
    }
    if (IsWindow(hWnd) && previous != nullptr) {
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    object->m_hWnd = nullptr;
    object->m_bOwnsWindow = false;
}

CWnd* WindowBridge::Find(HWND hWnd)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    auto it = t.attached.find(hWnd);
    return it != t.attached.end() ? it->second.object : nullptr;
}

WNDPROC WindowBridge::PreviousProcedure(HWND hWnd)
{
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    auto it = t.attached.find(hWnd);
    return it != t.attached.end() ? it->second.previous : nullptr;
}

CWnd* WindowBridge::Wrapper(HWND hWnd)
{
    if (hWnd == nullptr || !IsWindow(hWnd)) {
        return nullptr;
    }
    if (CWnd* object = Find(hWnd)) {
        return object;
    }
    Tables& t = GetTables();
    std::lock_guard lock(t.mutex);
    std::unique_ptr<CWnd>& wrapper = t.wrappers[hWnd];
    if (!wrapper) {
        // A handle may be reused by a new window, so the wrappers of gone windows go first.
        std::erase_if(t.wrappers, [](const auto& entry) { return entry.second && !IsWindow(entry.first); });
        wrapper = std::make_unique<CWnd>();
        wrapper->m_hWnd = hWnd;
    }
    return wrapper.get();
}

const WindowBridge::CurrentMessage* WindowBridge::Current()
{
    return t_messages.empty() ? nullptr : &t_messages.back();
}

void WindowBridge::RunOnWindowThread(HWND hWnd, const std::function<void()>& fn)
{
    if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
        fn();
        return;
    }
    // The call travels as a sent message to a window of ours on that thread.
    HWND carrier = Find(hWnd) != nullptr ? hWnd : GetAncestor(hWnd, GA_ROOT);
    if (carrier != nullptr && Find(carrier) != nullptr) {
        SendMessageA(carrier, CallMessage(), 0, reinterpret_cast<LPARAM>(&fn));
    }
}

LRESULT CALLBACK WindowBridge::WindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CallMessage()) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    CWnd* object = Find(hWnd);
    if (object == nullptr) {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
    t_messages.push_back(CurrentMessage{hWnd, message, wParam, lParam});
    const LRESULT result = Dispatch(object, message, wParam, lParam);
    t_messages.pop_back();
    if (message == WM_NCDESTROY && Find(hWnd) == object) {
        // The window is gone: the object lets go of it and may end itself.
        ModalStack::Pop(hWnd);
        Detach(object);
        object->PostNcDestroy();
    }
    if (t_messages.empty()) {
        DropTemporaryDcs();
    }
    return result;
}

INT_PTR CALLBACK WindowBridge::DialogProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message but the first reaches the object through its window procedure, whose
    // default processing comes back here: FALSE lets the dialog manager do its part.
    if (message != WM_INITDIALOG || Find(hWnd) != nullptr) {
        return FALSE;
    }
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!Attach(dialog, hWnd, true)) {
        return FALSE;
    }
    ModalStack::Push(hWnd);
    DialogControlsMade(hWnd);
    return WindowProcedure(hWnd, message, wParam, lParam);
}

}  // namespace afx
