#include "FileOperationBatch.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The shell's list form: each path with its zero byte, then one more zero byte.
std::size_t ListBufferSize(const CStringList& list)
{
    std::size_t size = 1;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        size += static_cast<std::size_t>(list.GetNext(pos).GetLength()) + 1;
    }
    return size;
}

// Out of memory must reach the caller as the framework's exception, not std::bad_alloc.
std::unique_ptr<char[]> AllocateListBuffer(const CStringList& list)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[ListBufferSize(list)]);
    if (!buffer) {
        AfxThrowMemoryException();
    }
    return buffer;
}

void FillListBuffer(const CStringList& list, char* pBuffer)
{
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CString& strPath = list.GetNext(pos);
        const std::size_t cbPath = static_cast<std::size_t>(strPath.GetLength()) + 1;
        std::memcpy(pBuffer, static_cast<LPCTSTR>(strPath), cbPath);
        pBuffer += cbPath;
    }
    *pBuffer = '\0';
}

}  // namespace

CFileOperationBatch::CFileOperationBatch()
    : m_bConfigured(FALSE), m_bStarted(FALSE), m_sources(10), m_targets(10), m_op{}
{
}

CFileOperationBatch::~CFileOperationBatch() = default;

void CFileOperationBatch::Configure(UINT wFunc, CWnd* pOwner, FILEOP_FLAGS fFlags)
{
    m_op.wFunc = wFunc;
    m_op.hwnd = pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
    m_op.fFlags = fFlags;
    m_bConfigured = TRUE;
}

BOOL CFileOperationBatch::AppendSource(LPCTSTR pszPath)
{
    return AppendTo(m_sources, pszPath);
}

BOOL CFileOperationBatch::AppendTarget(LPCTSTR pszPath)
{
    return AppendTo(m_targets, pszPath);
}

BOOL CFileOperationBatch::AppendTo(CStringList& list, LPCTSTR pszPath)
{
    try {
        list.AddTail(pszPath);
    } catch (CMemoryException*) {
        // The caller decides what out of memory means; the batch only passes it on.
        throw;
    }
    return TRUE;
}

BOOL CFileOperationBatch::Run(BOOL* pbStarted, int* pnShellResult, BOOL* pbAborted)
{
    m_bStarted = FALSE;
    if (pbStarted != nullptr) {
        *pbStarted = FALSE;
    }

    const bool bDelete = m_op.wFunc == FO_DELETE;
    const INT_PTR nTargets = m_targets.GetCount();
    if (!m_bConfigured) {
        return FALSE;
    }
    if (m_op.wFunc < FO_MOVE || m_op.wFunc > FO_RENAME) {
        return FALSE;
    }
    if (m_sources.IsEmpty()) {
        return FALSE;
    }
    // A delete has no destinations; otherwise one destination serves every source, or each
    // source has its own.
    if (!bDelete && nTargets == 0) {
        return FALSE;
    }
    if (!bDelete && nTargets > 1 && nTargets != m_sources.GetCount()) {
        return FALSE;
    }

    std::unique_ptr<char[]> pFrom = AllocateListBuffer(m_sources);
    std::unique_ptr<char[]> pTo;
    if (!bDelete) {
        pTo = AllocateListBuffer(m_targets);
    }
    FillListBuffer(m_sources, pFrom.get());
    if (pTo) {
        FillListBuffer(m_targets, pTo.get());
    }

    m_op.pFrom = pFrom.get();
    m_op.pTo = pTo.get();
    m_op.lpszProgressTitle = m_strProgressTitle;
    if (nTargets > 1) {
        m_op.fFlags |= FOF_MULTIDESTFILES;
    }

    m_bStarted = TRUE;
    if (pbStarted != nullptr) {
        *pbStarted = TRUE;
    }
    const int nResult = SHFileOperationA(&m_op);
    if (pnShellResult != nullptr) {
        *pnShellResult = nResult;
    }
    if (pbAborted != nullptr) {
        *pbAborted = m_op.fAnyOperationsAborted;
    }

    // The buffers belong to this call alone; leave no pointer to them behind.
    m_op.pFrom = nullptr;
    m_op.pTo = nullptr;
    return nResult == 0;
}
