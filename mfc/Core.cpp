// CObject, run-time class information and the 8-bit string.
#include "mfc/AfxApp.h"

#include <mbstring.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// The root of the run-time class chain: its base pointer is null, which ends the walk in
// IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr};

// Walks from this class through its bases. A class counts as derived from itself, and a null
// pBaseClass gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    // Uses the virtual GetRuntimeClass, so the walk starts at the most derived class's record.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// ---------------------------------------------------------------------------------------------

CString& CString::operator=(const char* psz)
{
    // A null pointer is stored as the empty string; the appending, comparison and search methods
    // treat null the same way.
    s_ = psz ? psz : "";
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    if (psz)
        s_ += psz;
    return *this;
}

CString& CString::operator+=(char ch)
{
    s_ += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

bool operator==(const CString& a, const char* b)
{
    return a.s_ == (b ? b : "");
}

int CString::Compare(const char* psz) const
{
    return std::strcmp(s_.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(const char* psz) const
{
    // The multibyte routine ignores case under the current multibyte code page without splitting
    // double-byte characters.
    return _mbsicmp(reinterpret_cast<const unsigned char*>(s_.c_str()),
                    reinterpret_cast<const unsigned char*>(psz ? psz : ""));
}

int CString::Find(char ch, int nStart) const
{
    // nStart and the result are byte offsets. nStart must lie inside the string, so an empty
    // string always gives -1.
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* hit = _mbschr(base + nStart, static_cast<unsigned char>(ch));
    return hit ? static_cast<int>(hit - base) : -1;
}

int CString::Find(const char* pszSub, int nStart) const
{
    // Unlike the character search, nStart may equal the length, which searches the empty tail.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* hit = _mbsstr(base + nStart, reinterpret_cast<const unsigned char*>(pszSub));
    return hit ? static_cast<int>(hit - base) : -1;
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    // Counts are bytes; a count beyond the length returns the whole string because substr clamps
    // it.
    return CString(s_.substr(0, static_cast<size_t>(nCount)).c_str());
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= GetLength() || nCount <= 0)
        return CString();
    // "abcdef".Mid(2, 3) gives "cde"; a count running past the end stops at the end.
    return CString(s_.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)).c_str());
}

CString CString::Right(int nCount) const
{
    if (nCount <= 0)
        return CString();
    if (nCount >= GetLength())
        return *this;
    // "abcdef".Right(2) takes from offset 4, giving "ef".
    return CString(s_.substr(s_.size() - static_cast<size_t>(nCount)).c_str());
}

CString& CString::MakeLower()
{
    // The case routine rewrites a writable, zero-terminated buffer in place, so the text is copied
    // out with a terminator and then copied back. The copy back stops at the first embedded zero.
    std::vector<unsigned char> buf(s_.begin(), s_.end());
    buf.push_back(0);
    _mbslwr(buf.data());
    s_ = reinterpret_cast<const char*>(buf.data());
    return *this;
}

CString& CString::MakeUpper()
{
    std::vector<unsigned char> buf(s_.begin(), s_.end());
    buf.push_back(0);
    _mbsupr(buf.data());
    s_ = reinterpret_cast<const char*>(buf.data());
    return *this;
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures the length. It uses its own copy of the argument list because a
    // list can be read only once. A format error (negative n) leaves the string empty.
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0)
        s_.clear();
    else
    {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
        s_.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
}

BOOL CString::LoadString(UINT nID)
{
    return LoadString(AfxGetResourceHandle(), nID);
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID)
{
    // A string-table entry holds at most 65535 characters; grow until it fits.
    for (int size = 256; size <= 65536; size *= 4)
    {
        std::vector<char> buf(static_cast<size_t>(size));
        int n = ::LoadStringA(hInstance, nID, buf.data(), size);
        // A missing or empty entry clears the string and returns FALSE.
        if (n <= 0)
        {
            s_.clear();
            return FALSE;
        }
        // LoadStringA truncates to size - 1 characters, so a result of that length may be cut off
        // and a buffer four times larger is tried. A 300-character string gives 255 in 256 bytes,
        // then 300 in 1024 bytes, and is kept.
        if (n < size - 1)
        {
            s_.assign(buf.data(), static_cast<size_t>(n));
            return TRUE;
        }
    }
    // Reached only when the string fills even the 65536-byte buffer; the string is then left as it
    // was.
    return FALSE;
}

char* CString::GetBuffer(int nMinBufLength)
{
    // The buffer never shrinks below the current length. The caller writes through the returned
    // pointer and must call ReleaseBuffer afterwards.
    if (nMinBufLength < GetLength())
        nMinBufLength = GetLength();
    s_.resize(static_cast<size_t>(nMinBufLength));
    return &s_[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // With -1, the length becomes the position of the first zero written into the buffer.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(s_.c_str()));
    s_.resize(static_cast<size_t>(nNewLength));
}
