/*
 * Runs worker threads on POSIX threads behind the framework's thread object. AfxBeginThread fills
 * a shared ThreadState, hands the new thread its own reference to it, and returns a CWinThread
 * pointing at the same state. ThreadEntry waits out any suspension, runs the controlling function
 * and records the exit code; if the object still exists and auto-deletes, it deletes it. A global
 * count rises before each thread starts and falls when it ends, and WaitForWorkers polls that
 * count while pumping the user-interface thread. A destructor that runs first clears the state's
 * object pointer under its mutex, and the thread then deletes nothing.
 */
#include "afx/WinThread.h"

#include "afx/Backend.h"
#include "afx/UiThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <climits>
#include <pthread.h>
#include <thread>

namespace afx {

// Shared by the thread object and the running thread; the mutex guards object and suspendCount.
// finished and exitCode are atomics, so they can be read without the lock.
struct ThreadState {
    AFX_THREADPROC proc = nullptr;
    LPVOID param = nullptr;
    CWinThread* object = nullptr;  // deleted by the thread when it auto-deletes
    std::mutex mutex;
    std::condition_variable resumed;
    int suspendCount = 0;
    std::atomic<bool> finished{false};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
    int priority = THREAD_PRIORITY_NORMAL;
};

namespace {

std::atomic<int> g_running{0};
// Identifiers are counted up from a fixed start; they are not the host's thread ids.
std::atomic<DWORD> g_nextThreadId{0x1000};

// Thrown by AfxEndThread to leave the controlling function.
struct EndThread {
    UINT code;
};

void* ThreadEntry(void* arg)
{
    // The state outlives the object: the object may delete itself below.
    std::shared_ptr<ThreadState> state(*static_cast<std::shared_ptr<ThreadState>*>(arg));
    // The heap copy only carried the reference across pthread_create; from here the local
    // shared_ptr keeps the state alive.
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    {
        std::unique_lock lock(state->mutex);
        // Holds a thread created with CREATE_SUSPENDED until ResumeThread brings the count to
        // zero.
        state->resumed.wait(lock, [&] { return state->suspendCount == 0; });
    }
    UINT code = 0;
    try {
        // AfxEndThread leaves the function through this point as an EndThread exception, and its
        // code becomes the exit code.
        code = state->proc(state->param);
    } catch (const EndThread& end) {
        code = end.code;
    }
    state->exitCode = code;
    state->finished = true;
    CWinThread* object = nullptr;
    {
        std::lock_guard lock(state->mutex);
        // The decision is taken under the lock, so a destructor on another thread either clears
        // object first or waits until the choice is made.
        if (state->object != nullptr && state->object->m_bAutoDelete) {
            object = state->object;
        }
    }
    delete object;
    // The count drops only after the object is deleted, so WaitForWorkers cannot return while a
    // worker's clean-up still runs.
    g_running.fetch_sub(1);
    // Wake the user-interface thread if it waits for workers before the program ends.
    UiThread::Post([] {});
    return nullptr;
}

}  // namespace

void WaitForWorkers()
{
    while (g_running.load() > 0) {
        // Only the user-interface thread of an application has events to wait for.
        if (!UiThread::IsCurrent() || !backend::ProcessEvents(true)) {
            std::this_thread::yield();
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
}

DWORD CWinThread::ResumeThread()
{
    if (!m_pState) {
        // Returned for an object that AfxBeginThread did not create, since it has no state.
        return static_cast<DWORD>(-1);
    }
    std::lock_guard lock(m_pState->mutex);
    const int previous = m_pState->suspendCount;
    if (m_pState->suspendCount > 0) {
        // A count already at zero stays at zero, and the returned previous count is then 0.
        --m_pState->suspendCount;
    }
    m_pState->resumed.notify_all();
    return static_cast<DWORD>(previous);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    if (!m_pState) {
        return FALSE;
    }
    m_pState->priority = nPriority;  // recorded; the host scheduler is left alone
    return TRUE;
}

int CWinThread::GetThreadPriority() const
{
    return m_pState ? m_pState->priority : THREAD_PRIORITY_NORMAL;
}

BOOL CWinThread::GetExitCodeThread(DWORD* pExitCode) const
{
    if (!m_pState || pExitCode == nullptr) {
        return FALSE;
    }
    *pExitCode = m_pState->exitCode.load();
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES)
{
    if (pfnThreadProc == nullptr) {
        return nullptr;
    }
    auto thread = std::make_unique<CWinThread>();
    auto state = std::make_shared<afx::ThreadState>();
    state->proc = pfnThreadProc;
    state->param = pParam;
    state->object = thread.get();
    state->priority = nPriority;
    state->suspendCount = (dwCreateFlags & CREATE_SUSPENDED) != 0 ? 1 : 0;
    thread->m_pState = state;
    thread->m_nThreadID = afx::g_nextThreadId.fetch_add(1);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (nStackSize != 0) {
        // The size is raised to the platform minimum, because pthread_attr_setstacksize fails for
        // smaller sizes.
        pthread_attr_setstacksize(&attr, std::max<std::size_t>(nStackSize, PTHREAD_STACK_MIN));
    }
    auto* arg = new std::shared_ptr<afx::ThreadState>(state);
    // The count rises before the thread starts, so a worker cannot end and decrement first, and
    // WaitForWorkers cannot see zero while one is about to run.
    afx::g_running.fetch_add(1);
    pthread_t handle{};
    const int rc = pthread_create(&handle, &attr, afx::ThreadEntry, arg);
    pthread_attr_destroy(&attr);
    // On failure the count and the heap reference are undone; the unique_ptr still owns the
    // object, so it is freed on return.
    if (rc != 0) {
        afx::g_running.fetch_sub(1);
        delete arg;
        return nullptr;
    }
    // The handle is the counter id, not a host handle.
    thread->m_hThread = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(thread->m_nThreadID));
    // The thread owns the object from now on (auto-delete), unless the caller says otherwise
    // by clearing m_bAutoDelete before resuming a suspended thread.
    CWinThread* raw = thread.release();
    return raw;
}

void AfxEndThread(UINT nExitCode, BOOL)
{
    // Unwinds the worker's stack back to ThreadEntry, so destructors of locals run; bDelete is
    // ignored because m_bAutoDelete decides.
    throw afx::EndThread{nExitCode};
}
