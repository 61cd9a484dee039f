// CWinThread and AfxBeginThread: worker threads with a controlling function.
//
// A worker may call any CWnd member and SendMessage; the call runs on the user-interface
// thread and returns when it is done there (see Wnd.h). The program's entry point waits for
// every running worker before the program ends, pumping the user-interface thread's events
// meanwhile so that a worker's pending window calls complete (on destroyed windows they do
// nothing).
#pragma once

#include "afx/CmdTarget.h"
#include "afx/WinUser.h"

#include <memory>

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID);

namespace afx {
struct ThreadState;
}

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // A worker's object deletes itself when the controlling function returns (the
    // default); with FALSE the creator owns it and may read its exit code afterwards.
    BOOL m_bAutoDelete = TRUE;

    // Resumes a thread created with CREATE_SUSPENDED; returns the previous suspend count.
    DWORD ResumeThread();
    BOOL SetThreadPriority(int nPriority);
    int GetThreadPriority() const;
    // The controlling function's return value once it has ended; STILL_ACTIVE (259) before.
    BOOL GetExitCodeThread(DWORD* pExitCode) const;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    std::shared_ptr<afx::ThreadState> m_pState;
};

// Starts pfnThreadProc(pParam) on a new thread; null if the thread cannot be created. The
// priority is recorded (the host scheduler is not changed); nStackSize 0 means the default;
// CREATE_SUSPENDED holds the thread until ResumeThread; security attributes are ignored.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling worker with nExitCode (from inside its controlling function only).
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

namespace afx {
// Blocks the calling (user-interface) thread, pumping its events, until no worker runs.
void WaitForWorkers();
// How many workers have started and not yet ended.
int RunningWorkerCount();
}  // namespace afx
