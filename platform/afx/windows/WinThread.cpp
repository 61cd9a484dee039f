// Worker threads over the C run-time's _beginthreadex, so that the run-time is set up for them.
#include "afx/WinThread.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace afx {

struct ThreadState {
    AFX_THREADPROC proc = nullptr;
    LPVOID param = nullptr;
    std::mutex mutex;
    CWinThread* object = nullptr;  // deleted by the thread when it auto-deletes
};

namespace {

std::atomic<int> g_running{0};

// Thrown by AfxEndThread to leave the controlling function.
struct EndThread {
    UINT code;
};

unsigned __stdcall ThreadEntry(void* arg)
{
    // The state outlives the object: the object may delete itself below.
    std::shared_ptr<ThreadState> state(*static_cast<std::shared_ptr<ThreadState>*>(arg));
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    UINT code = 0;
    try {
        code = state->proc(state->param);
    } catch (const EndThread& end) {
        code = end.code;
    }
    CWinThread* object = nullptr;
    {
        std::lock_guard lock(state->mutex);
        if (state->object != nullptr && state->object->m_bAutoDelete) {
            object = state->object;
        }
    }
    delete object;
    g_running.fetch_sub(1);
    return code;
}

}  // namespace

void WaitForWorkers()
{
    // The user-interface thread keeps answering its windows' messages meanwhile: a worker may
    // be waiting for one of them.
    while (g_running.load() > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

int RunningWorkerCount()
{
    return g_running.load();
}

}  // namespace afx

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_pState) {
        std::lock_guard lock(m_pState->mutex);
        m_pState->object = nullptr;
    }
    if (m_hThread != nullptr) {
        CloseHandle(m_hThread);
    }
}

DWORD CWinThread::ResumeThread()
{
    return m_hThread != nullptr ? ::ResumeThread(m_hThread) : static_cast<DWORD>(-1);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return m_hThread != nullptr ? ::SetThreadPriority(m_hThread, nPriority) : FALSE;
}

int CWinThread::GetThreadPriority() const
{
    return m_hThread != nullptr ? ::GetThreadPriority(m_hThread) : THREAD_PRIORITY_NORMAL;
}

BOOL CWinThread::GetExitCodeThread(DWORD* pExitCode) const
{
    return m_hThread != nullptr && pExitCode != nullptr ? ::GetExitCodeThread(m_hThread, pExitCode) : FALSE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (pfnThreadProc == nullptr) {
        return nullptr;
    }
    auto thread = std::make_unique<CWinThread>();
    auto state = std::make_shared<afx::ThreadState>();
    state->proc = pfnThreadProc;
    state->param = pParam;
    state->object = thread.get();
    thread->m_pState = state;

    // Always created suspended, so that the object is complete before the thread can end it.
    auto* arg = new std::shared_ptr<afx::ThreadState>(state);
    afx::g_running.fetch_add(1);
    unsigned threadId = 0;
    const uintptr_t handle = _beginthreadex(lpSecurityAttrs, nStackSize, &afx::ThreadEntry, arg, CREATE_SUSPENDED, &threadId);
    if (handle == 0) {
        afx::g_running.fetch_sub(1);
        delete arg;
        return nullptr;
    }
    thread->m_hThread = reinterpret_cast<HANDLE>(handle);
    thread->m_nThreadID = threadId;
    ::SetThreadPriority(thread->m_hThread, nPriority);
    CWinThread* raw = thread.release();
    if ((dwCreateFlags & CREATE_SUSPENDED) == 0) {
        ::ResumeThread(raw->m_hThread);
    }
    return raw;
}

void AfxEndThread(UINT nExitCode, BOOL)
{
    throw afx::EndThread{nExitCode};
}
