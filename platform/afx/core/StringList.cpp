/*
 * Keeps a doubly linked list of CString values whose nodes come from blocks of m_nBlockSize nodes
 * owned by m_blocks. Unused nodes sit on a free list chained through pNext. NewNode takes nodes
 * from it and allocates a new block when it is empty, and FreeNode puts nodes back. A POSITION is
 * the address of a node, valid until that node is removed or the list is emptied, and a null
 * POSITION means none.
 */
#include "afx/core/StringList.h"

#include "afx/core/Exceptions.h"

#include <new>

struct CStringList::Node {
    Node* pNext = nullptr;
    Node* pPrev = nullptr;
    CString data;
};

namespace {

POSITION ToPosition(const void* node)
{
    return reinterpret_cast<POSITION>(const_cast<void*>(node));
}

}  // namespace

// A block size of zero or less falls back to 10 nodes per block.
CStringList::CStringList(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CStringList::~CStringList() = default;

CStringList::Node* CStringList::NewNode(Node* pPrev, Node* pNext, LPCTSTR value)
{
    if (m_pFree == nullptr) {
        // A new block of nodes, chained into the free list.
        try {
            // Reserving first means push_back cannot throw once the block exists. Any bad_alloc
            // here becomes the memory exception before the free list is touched.
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(std::make_unique<Node[]>(static_cast<std::size_t>(m_nBlockSize)));
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        Node* block = m_blocks.back().get();
        // Chains the block back to front, so m_pFree ends at block[0] and nodes are handed out in
        // address order.
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
            block[i].pNext = m_pFree;
            m_pFree = &block[i];
        }
    }
    Node* node = m_pFree;
    node->data = value;  // may throw CMemoryException*; the node stays free then
    m_pFree = m_pFree->pNext;
    node->pPrev = pPrev;
    node->pNext = pNext;
    ++m_nCount;
    return node;
}

void CStringList::FreeNode(Node* pNode)
{
    pNode->data.Empty();
    pNode->pPrev = nullptr;
    pNode->pNext = m_pFree;
    m_pFree = pNode;
    --m_nCount;
    // When the last element goes, RemoveAll releases every block. Memory is returned as soon as
    // the list is empty, and any old POSITION becomes void.
    if (m_nCount == 0) {
        RemoveAll();
    }
}

CString& CStringList::GetHead()
{
    return m_pHead->data;
}

const CString& CStringList::GetHead() const
{
    return m_pHead->data;
}

CString& CStringList::GetTail()
{
    return m_pTail->data;
}

const CString& CStringList::GetTail() const
{
    return m_pTail->data;
}

POSITION CStringList::AddHead(LPCTSTR newElement)
{
    Node* node = NewNode(nullptr, m_pHead, newElement);
    if (m_pHead != nullptr) {
        m_pHead->pPrev = node;
    } else {
        m_pTail = node;
    }
    m_pHead = node;
    return ToPosition(node);
}

POSITION CStringList::AddTail(LPCTSTR newElement)
{
    Node* node = NewNode(m_pTail, nullptr, newElement);
    if (m_pTail != nullptr) {
        m_pTail->pNext = node;
    } else {
        m_pHead = node;
    }
    m_pTail = node;
    return ToPosition(node);
}

CString CStringList::RemoveHead()
{
    Node* node = m_pHead;
    // The value is copied out first because FreeNode empties the node's string.
    CString value = node->data;
    m_pHead = node->pNext;
    if (m_pHead != nullptr) {
        m_pHead->pPrev = nullptr;
    } else {
        m_pTail = nullptr;
    }
    FreeNode(node);
    return value;
}

CString CStringList::RemoveTail()
{
    Node* node = m_pTail;
    CString value = node->data;
    m_pTail = node->pPrev;
    if (m_pTail != nullptr) {
        m_pTail->pNext = nullptr;
    } else {
        m_pHead = nullptr;
    }
    FreeNode(node);
    return value;
}

void CStringList::RemoveAll()
{
    m_pHead = m_pTail = m_pFree = nullptr;
    m_nCount = 0;
    m_blocks.clear();
}

POSITION CStringList::GetHeadPosition() const
{
    return ToPosition(m_pHead);
}

POSITION CStringList::GetTailPosition() const
{
    return ToPosition(m_pTail);
}

// Returns the element at rPosition and moves rPosition to the next node, which is null after the
// tail. The usual loop sets pos = GetHeadPosition() and then calls GetNext(pos) while pos is not
// null.
CString& CStringList::GetNext(POSITION& rPosition)
{
    Node* node = reinterpret_cast<Node*>(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
}

const CString& CStringList::GetNext(POSITION& rPosition) const
{
    const Node* node = reinterpret_cast<const Node*>(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
}

CString& CStringList::GetPrev(POSITION& rPosition)
{
    Node* node = reinterpret_cast<Node*>(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
}

const CString& CStringList::GetPrev(POSITION& rPosition) const
{
    const Node* node = reinterpret_cast<const Node*>(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
}

CString& CStringList::GetAt(POSITION position)
{
    return reinterpret_cast<Node*>(position)->data;
}

const CString& CStringList::GetAt(POSITION position) const
{
    return reinterpret_cast<const Node*>(position)->data;
}

void CStringList::SetAt(POSITION pos, LPCTSTR newElement)
{
    reinterpret_cast<Node*>(pos)->data = newElement;
}

void CStringList::RemoveAt(POSITION position)
{
    Node* node = reinterpret_cast<Node*>(position);
    // Head and tail go through RemoveHead and RemoveTail, which also update m_pHead and m_pTail. A
    // node that reaches the lines below has neighbours on both sides.
    if (node == m_pHead) {
        RemoveHead();
        return;
    }
    if (node == m_pTail) {
        RemoveTail();
        return;
    }
    node->pPrev->pNext = node->pNext;
    node->pNext->pPrev = node->pPrev;
    FreeNode(node);
}

POSITION CStringList::InsertBefore(POSITION position, LPCTSTR newElement)
{
    // A null position inserts at the head, just as InsertAfter with null appends at the tail.
    if (position == nullptr) {
        return AddHead(newElement);
    }
    Node* old = reinterpret_cast<Node*>(position);
    Node* node = NewNode(old->pPrev, old, newElement);
    if (old->pPrev != nullptr) {
        old->pPrev->pNext = node;
    } else {
        m_pHead = node;
    }
    old->pPrev = node;
    return ToPosition(node);
}

POSITION CStringList::InsertAfter(POSITION position, LPCTSTR newElement)
{
    if (position == nullptr) {
        return AddTail(newElement);
    }
    Node* old = reinterpret_cast<Node*>(position);
    Node* node = NewNode(old, old->pNext, newElement);
    if (old->pNext != nullptr) {
        old->pNext->pPrev = node;
    } else {
        m_pTail = node;
    }
    old->pNext = node;
    return ToPosition(node);
}

POSITION CStringList::Find(LPCTSTR searchValue, POSITION startAfter) const
{
    const Node* node = startAfter != nullptr ? reinterpret_cast<const Node*>(startAfter)->pNext : m_pHead;
    for (; node != nullptr; node = node->pNext) {
        // Starts after startAfter, or at the head when it is null. A null search value matches
        // empty strings, and the comparison stops at each string's first zero byte.
        if (node->data == (searchValue != nullptr ? searchValue : "")) {
            return ToPosition(node);
        }
    }
    return nullptr;
}

POSITION CStringList::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount) {
        return nullptr;
    }
    const Node* node = m_pHead;
    // Walks from the head, so the cost grows with the index. Index 0 gives the head.
    while (nIndex-- > 0) {
        node = node->pNext;
    }
    return ToPosition(node);
}
