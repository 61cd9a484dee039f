// CStringList: a doubly linked list of CStrings, with MFC's POSITION iteration:
//
//     for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
//         CString& s = list.GetNext(pos);
//     }
//
// Nodes are allocated nBlockSize at a time; running out of memory throws CMemoryException*.
#pragma once

#include "afx/core/Object.h"
#include "afx/core/String.h"

#include <memory>
#include <vector>

struct AFX_POSITION_TAG;
using POSITION = AFX_POSITION_TAG*;

class CStringList : public CObject {
public:
    explicit CStringList(INT_PTR nBlockSize = 10);
    ~CStringList() override;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }

    CString& GetHead();
    const CString& GetHead() const;
    CString& GetTail();
    const CString& GetTail() const;

    POSITION AddHead(LPCTSTR newElement);
    POSITION AddTail(LPCTSTR newElement);
    POSITION AddHead(const CString& newElement) { return AddHead(newElement.GetString()); }
    POSITION AddTail(const CString& newElement) { return AddTail(newElement.GetString()); }
    CString RemoveHead();
    CString RemoveTail();
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // Returns the element at pos and moves pos on (null after the last).
    CString& GetNext(POSITION& rPosition);
    const CString& GetNext(POSITION& rPosition) const;
    CString& GetPrev(POSITION& rPosition);
    const CString& GetPrev(POSITION& rPosition) const;
    CString& GetAt(POSITION position);
    const CString& GetAt(POSITION position) const;
    void SetAt(POSITION pos, LPCTSTR newElement);
    void RemoveAt(POSITION position);
    POSITION InsertBefore(POSITION position, LPCTSTR newElement);
    POSITION InsertAfter(POSITION position, LPCTSTR newElement);
    POSITION Find(LPCTSTR searchValue, POSITION startAfter = nullptr) const;
    POSITION FindIndex(INT_PTR nIndex) const;

private:
    struct Node;
    Node* NewNode(Node* pPrev, Node* pNext, LPCTSTR value);
    void FreeNode(Node* pNode);

    Node* m_pHead = nullptr;  // nodes live in m_blocks; these links do not own
    Node* m_pTail = nullptr;
    Node* m_pFree = nullptr;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
};
