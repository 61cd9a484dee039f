/*
 * Implements CString over a std::string, which holds the bytes and keeps the terminator the
 * LPCTSTR conversion relies on. Every operation that may allocate runs inside Guarded, so standard
 * allocation errors come out as the framework's memory exception. Indexes and counts from callers
 * are first clamped to the string with Clamp, and null pointer arguments count as an empty string
 * or leave the string unchanged. The free operators build on the members, and comparisons against
 * LPCTSTR go through Compare.
 */
#include "afx/core/String.h"

#include "afx/core/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Allocation failures surface as the framework's memory exception, as on the platform.
template <class F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const std::bad_alloc&) {
        // Both bad_alloc and length_error (a size past max_size) become the same exception, so
        // callers see one kind of failure for any size request.
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
}

int Clamp(int value, int low, int high)
{
    // Clamp(7, 0, 5) gives 5 and Clamp(-2, 0, 5) gives 0. It needs low <= high, which the callers
    // keep because lengths are never negative.
    return std::max(low, std::min(value, high));
}

}  // namespace

CString::CString(LPCTSTR psz)
{
    if (psz != nullptr) {
        Guarded([&] { m_str = psz; });
    }
}

CString::CString(LPCTSTR pch, int nLength)
{
    if (pch != nullptr && nLength > 0) {
        Guarded([&] { m_str.assign(pch, static_cast<std::size_t>(nLength)); });
    }
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0) {
        Guarded([&] { m_str.assign(static_cast<std::size_t>(nRepeat), ch); });
    }
}

CString::CString(std::string_view sv)
{
    Guarded([&] { m_str.assign(sv); });
}

CString& CString::operator=(LPCTSTR psz)
{
    Guarded([&] {
        if (psz == nullptr) {
            m_str.clear();
        } else {
            m_str = std::string(psz);  // psz may point into this string
        }
    });
    return *this;
}

CString& CString::operator=(char ch)
{
    Guarded([&] { m_str.assign(1, ch); });
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // An index equal to the length reads the terminator, so it also yields '\0'. SetAt below
    // accepts only indexes below the length.
    if (nIndex < 0 || nIndex > GetLength()) {
        return '\0';
    }
    return m_str.c_str()[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength()) {
        m_str[static_cast<std::size_t>(nIndex)] = ch;
    }
}

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    Guarded([&] {
        // The buffer only grows. A 3-byte string asked for 10 becomes 10 bytes, the last 7 of them
        // zero, while a request smaller than the length leaves the string as it is.
        const std::size_t want = std::max<std::size_t>(m_str.size(), nMinBufLength > 0 ? static_cast<std::size_t>(nMinBufLength) : 0);
        m_str.resize(want, '\0');
    });
    return m_str.data();
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    Guarded([&] { m_str.resize(nNewLength > 0 ? static_cast<std::size_t>(nNewLength) : 0); });
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    std::size_t length = 0;
    if (nNewLength < 0) {
        // Stops at the first zero byte the caller wrote. strlen never runs past the size, because
        // std::string keeps a terminator there.
        length = std::strlen(m_str.c_str());
    } else {
        // A length above the current size is cut down to the size, so ReleaseBuffer never grows
        // the string.
        length = std::min<std::size_t>(static_cast<std::size_t>(nNewLength), m_str.size());
    }
    m_str.resize(length);
}

CString& CString::operator+=(const CString& str)
{
    Guarded([&] { m_str += str.m_str; });
    return *this;
}

CString& CString::operator+=(LPCTSTR psz)
{
    if (psz != nullptr) {
        Guarded([&] { m_str += std::string(psz); });
    }
    return *this;
}

CString& CString::operator+=(char ch)
{
    Guarded([&] { m_str += ch; });
    return *this;
}

void CString::Append(LPCTSTR psz)
{
    *this += psz;
}

int CString::Compare(LPCTSTR psz) const
{
    const int r = std::strcmp(m_str.c_str(), psz != nullptr ? psz : "");
    // Folds strcmp's result so that only -1, 0 or 1 comes back.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCTSTR psz) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz != nullptr ? psz : "");
    for (;; ++a, ++b) {
        // Only A to Z are folded, by adding 32 to reach the lowercase letter, and bytes from 128
        // up are compared as unsigned values. The loop ends at the first difference or when both
        // strings end together.
        const int ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
        const int cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
        if (ca != cb || ca == 0) {
            return ca < cb ? -1 : ca > cb ? 1 : 0;
        }
    }
}

CString CString::Left(int nCount) const
{
    return CString(std::string_view(m_str).substr(0, static_cast<std::size_t>(Clamp(nCount, 0, GetLength()))));
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    const int first = Clamp(nFirst, 0, GetLength());
    // For "abcdef".Mid(4, 10), first is 4 and the count is clamped to the 2 bytes left, giving
    // "ef". A first past the end gives an empty string.
    const int count = Clamp(nCount, 0, GetLength() - first);
    return CString(std::string_view(m_str).substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int nCount) const
{
    const int count = Clamp(nCount, 0, GetLength());
    // Right(5) on "abc" clamps the count to 3 and starts at 0, returning the whole string.
    return CString(std::string_view(m_str).substr(static_cast<std::size_t>(GetLength() - count)));
}

int CString::Find(char ch, int nStart) const
{
    // A start equal to the length finds nothing here. The substring search below accepts that
    // start, so an empty substring is found at the end.
    if (nStart < 0 || nStart >= GetLength()) {
        return -1;
    }
    const std::size_t at = m_str.find(ch, static_cast<std::size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    if (pszSub == nullptr || nStart < 0 || nStart > GetLength()) {
        return -1;
    }
    const std::size_t at = m_str.find(pszSub, static_cast<std::size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    const std::size_t at = m_str.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR pszCharSet) const
{
    if (pszCharSet == nullptr || *pszCharSet == '\0') {
        return -1;
    }
    const std::size_t at = m_str.find_first_of(pszCharSet);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && IsSpace(m_str.back())) {
        m_str.pop_back();
    }
    return *this;
}

CString& CString::TrimRight(char chTarget)
{
    while (!m_str.empty() && m_str.back() == chTarget) {
        m_str.pop_back();
    }
    return *this;
}

CString& CString::TrimRight(LPCTSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == '\0') {
        return *this;
    }
    const std::size_t keep = m_str.find_last_not_of(pszTargets);
    // When every byte is a target, find_last_not_of gives npos and the whole string is erased.
    m_str.erase(keep == std::string::npos ? 0 : keep + 1);
    return *this;
}

CString& CString::TrimLeft()
{
    std::size_t n = 0;
    while (n < m_str.size() && IsSpace(m_str[n])) {
        ++n;
    }
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char chTarget)
{
    std::size_t n = 0;
    while (n < m_str.size() && m_str[n] == chTarget) {
        ++n;
    }
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(LPCTSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == '\0') {
        return *this;
    }
    const std::size_t first = m_str.find_first_not_of(pszTargets);
    m_str.erase(0, first == std::string::npos ? m_str.size() : first);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCTSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
    if (pszOld == nullptr || *pszOld == '\0') {
        return 0;
    }
    const std::string from(pszOld);
    const std::string to(pszNew != nullptr ? pszNew : "");
    int n = 0;
    Guarded([&] {
        std::string result;
        std::size_t pos = 0;
        // Matches are found left to right and never overlap, because the search resumes after each
        // match. Replacing "aa" with "b" in "aaa" gives "ba" and returns 1. Because the search
        // always runs on the old string, replacement text is never matched again.
        for (std::size_t at; (at = m_str.find(from, pos)) != std::string::npos; pos = at + from.size()) {
            result.append(m_str, pos, at - pos).append(to);
            ++n;
        }
        result.append(m_str, pos);
        // m_str is replaced only after the whole result is built, so on a memory exception the
        // string stays as it was.
        m_str = std::move(result);
    });
    return n;
}

int CString::Remove(char chRemove)
{
    const std::size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), chRemove), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    const int at = Clamp(nIndex, 0, GetLength());
    Guarded([&] { m_str.insert(static_cast<std::size_t>(at), 1, ch); });
    // Returns the new length. An index past the end appends, and a negative one inserts at the
    // front.
    return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR psz)
{
    const int at = Clamp(nIndex, 0, GetLength());
    if (psz != nullptr) {
        Guarded([&] { m_str.insert(static_cast<std::size_t>(at), std::string(psz)); });
    }
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    const int at = Clamp(nIndex, 0, GetLength());
    // The count is clamped to the bytes after the index, so Delete(2, 100) on "abcdef" leaves
    // "ab".
    const int count = Clamp(nCount, 0, GetLength() - at);
    m_str.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    return GetLength();
}

void CString::MakeUpper()
{
    for (char& c : m_str) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
}

void CString::MakeLower()
{
    for (char& c : m_str) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
}

void CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
}

void CString::Format(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr) {
        m_str.clear();
        return;
    }
    va_list copy;
    va_copy(copy, args);
    // This first pass, with a null buffer, only measures the output. It walks a copy of the list
    // because a va_list cannot be reused once walked, and the second call needs the original.
    const int needed = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (needed < 0) {
        m_str.clear();
        return;
    }
    std::string result;
    // The extra byte takes the terminator vsnprintf writes, and it is cut off again after
    // formatting.
    Guarded([&] { result.resize(static_cast<std::size_t>(needed) + 1); });
    std::vsnprintf(result.data(), result.size(), pszFormat, args);
    result.resize(static_cast<std::size_t>(needed));
    m_str = std::move(result);
}

void CString::AppendFormat(LPCTSTR pszFormat, ...)
{
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    // Formats into a separate string and then appends it. A format that yields an empty string
    // therefore leaves this string unchanged.
    tail.FormatV(pszFormat, args);
    va_end(args);
    *this += tail;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCTSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCTSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

bool operator==(const CString& a, const CString& b)
{
    // Compares the whole std::string, so zero bytes inside the strings count. The LPCTSTR forms go
    // through Compare, which stops at the first zero byte.
    return a.str() == b.str();
}

bool operator==(const CString& a, LPCTSTR b)
{
    return a.Compare(b) == 0;
}

bool operator==(LPCTSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}

bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}

bool operator!=(const CString& a, LPCTSTR b)
{
    return !(a == b);
}

bool operator!=(LPCTSTR a, const CString& b)
{
    return !(a == b);
}

bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}

bool operator<(const CString& a, LPCTSTR b)
{
    return a.Compare(b) < 0;
}

bool operator>(const CString& a, const CString& b)
{
    return a.Compare(b) > 0;
}

bool operator<=(const CString& a, const CString& b)
{
    return a.Compare(b) <= 0;
}

bool operator>=(const CString& a, const CString& b)
{
    return a.Compare(b) >= 0;
}
