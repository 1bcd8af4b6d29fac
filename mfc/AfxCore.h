// Base object with run-time class information, the 8-bit string and the small geometry types.
#pragma once

#include <windows.h>

#include <string>

// ---------------------------------------------------------------------------------------------
// Run-time class information: a class that writes DECLARE_DYNAMIC(C) in its body and
// IMPLEMENT_DYNAMIC(C, Base) in its source can be recognised with IsKindOf(RUNTIME_CLASS(C)).
// Objects are never created from the record.

struct CRuntimeClass
{
    // Filled by IMPLEMENT_DYNAMIC by stringizing the macro argument, so it holds the class name
    // exactly as written there.
    const char* m_lpszClassName;
    // sizeof the class, cast to int by IMPLEMENT_DYNAMIC.
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass; // none for CObject

    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

// Token-pastes "class" in front of the name, so RUNTIME_CLASS(CWnd) yields &CWnd::classCWnd, the
// static record that DECLARE_DYNAMIC declares.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so class members written after it are public until another access
// specifier appears. GetRuntimeClass is declared override, so the class must derive from CObject.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

// sizeof needs the complete class, so this must come after the class definition. The base argument
// must itself have a record that RUNTIME_CLASS can reach, such as CObject's classCObject, which
// links each record to its base's.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),  \
                                                         RUNTIME_CLASS(base_class_name)};                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                 \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

class CObject
{
public:
    // Declared by hand rather than with DECLARE_DYNAMIC, because CObject has no base and its
    // GetRuntimeClass cannot be an override.
    static const CRuntimeClass classCObject;

    CObject() = default;
    virtual ~CObject() = default;
    // Copying and assignment are deleted for every derived class, so an object holding a handle
    // cannot be duplicated into a second owner.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
};

// ---------------------------------------------------------------------------------------------
// 8-bit string in the system's ANSI code page.

class CString
{
public:
    CString() = default;
    // A null pointer becomes the empty string rather than reaching the std::string constructor.
    CString(const char* psz) : s_(psz ? psz : "") {}
    // Takes exactly nLength bytes, embedded nulls included. A negative length counts as 0, and a
    // null pch gives an empty string whatever the length.
    CString(const char* pch, int nLength) : s_(pch ? std::string(pch, nLength > 0 ? nLength : 0) : "") {}
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString& operator=(const char* psz);

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const char* GetString() const { return s_.c_str(); }
    // The pointer stays valid only until the string is next changed or destroyed.
    operator const char*() const { return s_.c_str(); }
    // nIndex is converted to size_t and not checked, so it must lie in 0..GetLength()-1.
    char GetAt(int nIndex) const { return s_[static_cast<size_t>(nIndex)]; }
    char operator[](int nIndex) const { return GetAt(nIndex); }

    CString& operator+=(const char* psz);
    CString& operator+=(const CString& str) { return *this += str.GetString(); }
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend bool operator==(const CString& a, const char* b);
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

    int Compare(const char* psz) const;       // strcmp order
    int CompareNoCase(const char* psz) const; // multibyte-aware, ignoring case
    int Find(char ch, int nStart = 0) const;  // index, or -1
    int Find(const char* pszSub, int nStart = 0) const;
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    CString& MakeLower(); // multibyte-aware
    CString& MakeUpper();

    void Format(const char* pszFormat, ...);
    // The string nID of the resource module (AfxGetResourceHandle), or of hInstance; FALSE (and an
    // empty string) when it is missing.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // A writable buffer of at least nMinBufLength characters and a terminator; ReleaseBuffer takes
    // the new length (-1: up to the terminator) and must come before any other use of the string.
    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    // Holds the characters without the terminator, and GetLength reports its size.
    std::string s_;
};

// ---------------------------------------------------------------------------------------------
// Geometry.

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT pt) : POINT(pt) {}
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE size) : SIZE(size) {}
    // Takes any SIZE and compares only cx and cy.
    bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const { return !(*this == other); }
};

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}
    // The size is added to the corner: (10,20) with size (30,40) gives left 10, top 20, right 40,
    // bottom 60.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // No normalisation is done, so right less than left gives a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // The Win32 test is TRUE for zero or negative width or height, while IsRectNull needs all four
    // coordinates at zero. CRect(5,5,5,9) is empty but not null.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != FALSE; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    // Each side moves outward by its own amount, and negative values move it inward: (10,10,20,20)
    // with (1,2,3,4) becomes (9,8,23,24).
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Shrinks both sides on each axis: (10,10,20,20) with (2,3) becomes (12,13,18,17).
    void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }

    // These conversions let a CRect be passed directly where Win32 expects RECT* or const RECT*.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
