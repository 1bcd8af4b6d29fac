// GDI objects and device contexts; the thread's temporary objects of FromHandle.
#include "mfc/AfxApp.h"
#include "mfc/AfxInternal.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

namespace
{

// Temporary wrappers never own their handles: they are detached before they go.
thread_local std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> t_tempGdi;
// Both maps are per thread, so a FromHandle pointer is valid only on the thread that got it, and
// only until AfxDeleteTempGdiObjects clears the maps.
thread_local std::map<HDC, std::unique_ptr<CDC>> t_tempDC;

// Returns the thread's wrapper for h, reusing it only when it is exactly of type T; dynamic_cast
// alone would accept a derived type, so typeid rules that out. Otherwise the old wrapper is
// destroyed and a new T takes the slot, so a pointer got earlier for the same handle as another
// type no longer holds. A null h gives null, which is how a failed SelectObject reaches callers.
template <class T> T* TempGdiObject(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    std::unique_ptr<CGdiObject>& slot = t_tempGdi[h];
    T* typed = dynamic_cast<T*>(slot.get());
    if (!typed || typeid(*slot) != typeid(T))
    {
        // Detached first so that destroying the old wrapper doesn't delete the handle.
        if (slot)
            slot->Detach();
        auto made = std::make_unique<T>();
        made->m_hObject = h;
        typed = made.get();
        slot = std::move(made);
    }
    return typed;
}

} // namespace

void AfxDeleteTempGdiObjects()
{
    // Each wrapper gives up its handle before the map destroys it; otherwise the destructors would
    // delete handles owned elsewhere.
    for (auto& entry : t_tempGdi)
        entry.second->Detach();
    t_tempGdi.clear();
    for (auto& entry : t_tempDC)
        entry.second->Detach();
    t_tempDC.clear();
}

// ---------------------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // Deletes the handle unless it was detached or is a stock object.
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refuses a null handle, and refuses an object that already holds one. An attached handle is
    // then owned and deleted by this object.
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    m_bStock = false;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    // Ownership passes to the caller, and this object will not delete the handle.
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    m_bStock = false;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Stock objects are never passed to ::DeleteObject but still count as deleted; either way the
    // wrapper is left empty.
    BOOL ok = m_bStock ? TRUE : ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    m_bStock = false;
    return ok;
}

int CGdiObject::GetObject(int nCount, void* pObject) const
{
    // Without a handle, nothing is copied and 0 is returned.
    return m_hObject ? ::GetObjectA(m_hObject, nCount, pObject) : 0;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (!Attach(h))
        return FALSE;
    // Marked as stock so that neither DeleteObject nor the destructor frees it.
    m_bStock = true;
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return TempGdiObject<CGdiObject>(hObject);
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return TempGdiObject<CBitmap>(hBitmap);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // A missing resource gives a null handle, which Attach refuses, so the result is FALSE.
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(const char* lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // pDC must be non-null.
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    return GetObject(sizeof(BITMAP), pBitMap);
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return TempGdiObject<CBrush>(hBrush);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    // Creates a new solid brush in the colour of this moment. It is owned and deleted like any
    // other brush and doesn't follow later changes of the system colour.
    return Attach(::CreateSolidBrush(::GetSysColor(nIndex)));
}

CFont* CFont::FromHandle(HFONT hFont)
{
    return TempGdiObject<CFont>(hFont);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
    return Attach(::CreateFontIndirectA(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, const char* lpszFaceName, CDC* pDC)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf is zeroed, so copying at most LF_FACESIZE - 1 characters keeps the terminating zero.
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);

    // Without a context, the screen's context is used and released again below.
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    // Tenths of a point to device pixels, then to the context's logical units.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), nPointSize, 720)};
    // Example: 120 at 96 pixels per inch gives MulDiv(96, 120, 720) = 16 pixels. Converting the
    // origin too and subtracting removes the context's origins, leaving only the scaled distance.
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &ptOrg, 1);
    // A negative height asks for the character height rather than the cell height; abs keeps this
    // right in mapping modes whose y axis points up.
    lf.lfHeight = -std::abs(pt.y - ptOrg.y);
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA* pLogFont) const
{
    return GetObject(sizeof(LOGFONTA), pLogFont);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CRgn* CRgn::FromHandle(HRGN hRgn)
{
    return TempGdiObject<CRgn>(hRgn);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* lpRect)
{
    return Attach(::CreateRectRgnIndirect(lpRect));
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2);
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    // The destination region must already exist. pRgn2 may be null only for modes that use one
    // source, such as RGN_COPY. Returns the region type or ERROR.
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn1->m_hObject),
                        pRgn2 ? static_cast<HRGN>(pRgn2->m_hObject) : nullptr, nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    // RGN_COPY ignores the second source.
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgnSrc->m_hObject), nullptr,
                        RGN_COPY);
}

int CRgn::GetRgnBox(RECT* lpRect) const
{
    return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y);
}

BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->m_hObject));
}

// ---------------------------------------------------------------------------------------------

CDC::~CDC()
{
    // Deletes the context only when CreateCompatibleDC made it; attached or temporary contexts are
    // only forgotten.
    DeleteDC();
}

BOOL CDC::Attach(HDC hDC)
{
    // Attached contexts are not owned, so the destructor leaves them to whoever created them.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    m_bOwned = false;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_bOwned = false;
    return h;
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    // Unlike TempGdiObject there is no type check: every temporary context is a plain CDC.
    std::unique_ptr<CDC>& slot = t_tempDC[hDC];
    if (!slot)
    {
        slot = std::make_unique<CDC>();
        slot->m_hDC = hDC;
    }
    return slot.get();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    if (m_hDC)
        return FALSE;
    // A null pDC makes a memory context compatible with the screen.
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    m_bOwned = m_hDC != nullptr;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    BOOL ok = m_bOwned ? ::DeleteDC(m_hDC) : TRUE;
    m_hDC = nullptr;
    m_bOwned = false;
    return ok;
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}

int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hDC, nIndex);
}

// Returns the previously selected handle without a wrapper, so nothing is added to the temporary
// maps.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    return ::SelectObject(m_hDC, hObject);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    // Returns a temporary wrapper for the previously selected object, valid until idle cleanup, or
    // null if selection fails. Selecting that wrapper again restores the old state.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // The typed overloads wrap the previous object as their own type, which replaces any wrapper
    // of another type held for that handle.
    return TempGdiObject<CBitmap>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return TempGdiObject<CBrush>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return TempGdiObject<CFont>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return TempGdiObject<CPen>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // Lets a stock object be selected without creating or owning a wrapper for it.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}

int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}

COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return ::SetTextAlign(m_hDC, nFlags);
}

UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hDC);
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    return ::SetStretchBltMode(m_hDC, nStretchMode);
}

int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hDC);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    // Returns the previous origin.
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT pt = {0, 0};
    ::GetViewportOrgEx(m_hDC, &pt);
    return CPoint(pt);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // A null source suits raster operations that don't read one.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}

void CDC::FillRect(const RECT* lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject));
}

void CDC::FillSolidRect(const RECT* lpRect, COLORREF clr)
{
    // ExtTextOutA with ETO_OPAQUE and no text just fills the rectangle with the background colour.
    // That colour is set for this call only and then restored.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(const RECT* lpRect)
{
    // Drawn with the current pen and filled with the current brush.
    return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

void CDC::DrawFocusRect(const RECT* lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

int CDC::DrawText(const char* lpszString, int nCount, RECT* lpRect, UINT nFormat)
{
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, RECT* lpRect, UINT nFormat)
{
    // The length comes from the string, so no terminator search is needed.
    return ::DrawTextA(m_hDC, str.GetString(), str.GetLength(), lpRect, nFormat);
}

BOOL CDC::TextOut(int x, int y, const char* lpszString, int nCount)
{
    return ::TextOutA(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ::TextOutA(m_hDC, x, y, str.GetString(), str.GetLength());
}

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
{
    // BeginPaint fills m_ps with the area to repaint and validates it; the destructor must pair it
    // with EndPaint.
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
    // Cleared so that the base destructor's DeleteDC finds no handle and leaves the context alone.
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // A null pWnd gives the screen's context; the destructor releases it with the same window
    // handle.
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}
