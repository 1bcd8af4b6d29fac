// The skinned button.
#include "setup/BmpBtnCtrl.h"

IMPLEMENT_DYNAMIC(CBmpBtnCtrl, CButton)

BEGIN_MESSAGE_MAP(CBmpBtnCtrl, CButton)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_ERASEBKGND()
ON_WM_HELPINFO()
ON_MESSAGE(WM_MOUSELEAVE, &CBmpBtnCtrl::OnMouseLeave)
ON_MESSAGE(WM_MOUSEHOVER, &CBmpBtnCtrl::OnMouseHover)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{

// Captured button styles.
const int kPush = 0;         // BS_PUSHBUTTON
const int kDefPush = 1;      // BS_DEFPUSHBUTTON
const int kCheckBox = 2;     // BS_CHECKBOX
const int kAutoCheckBox = 3; // BS_AUTOCHECKBOX
const int kRadio = 4;        // BS_RADIOBUTTON
const int kAutoRadio = 9;    // BS_AUTORADIOBUTTON

// The auto and plain variants share drawing and click handling.
bool IsCheckStyle(int style)
{
    return style == kCheckBox || style == kAutoCheckBox;
}

bool IsRadioStyle(int style)
{
    return style == kRadio || style == kAutoRadio;
}

// Fill drawn behind check boxes and radio buttons before their box bitmap.
const COLORREF kCheckBackground = RGB(71, 93, 173);
const COLORREF kCaptionColour = RGB(255, 255, 255);
// Corner size kept 1:1 when a push bitmap is stretched to a client size that differs from it.
const SIZE kPushBorder = {5, 5};

// Loads from the module returned by AfxGetResourceHandle. The caller takes Attach's result as
// whether the load worked.
BOOL LoadInto(CBitmapEx& bitmap, UINT nID)
{
    return bitmap.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(LOWORD(nID))));
}

} // namespace

CBmpBtnCtrl::~CBmpBtnCtrl() = default;

BOOL CBmpBtnCtrl::LoadBitmaps(UINT nIDNormal, UINT nIDPressed, UINT nIDHover, UINT nIDChecked,
                              UINT nIDDisabled, UINT nIDCheckedDisabled)
{
    // The style is captured only on the first call, before it is changed to owner-draw below, so
    // later calls still know the original type.
    if (m_nButtonStyle == -1)
        m_nButtonStyle = static_cast<int>(GetStyle() & 0xFFFF);
    // The type bits are a number, not flags: radio and other types or-ed with BS_OWNERDRAW would
    // become a type that sends no WM_DRAWITEM.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);

    // Each bitmap is emptied first, which also drops its cached region, so images from an earlier
    // call do not survive under ids left 0 now.
    for (CBitmapEx* bitmap :
         {&m_bmpNormal, &m_bmpPressed, &m_bmpChecked, &m_bmpHover, &m_bmpDisabled, &m_bmpCheckedDisabled})
        bitmap->DeleteObject();
    m_crRegionKey = CLR_INVALID;
    m_rcRegion = RECT{0, 0, 0, 0};

    // Only the normal bitmap is required. Without it the call fails before any other bitmap is
    // loaded.
    if (!LoadInto(m_bmpNormal, nIDNormal))
        return FALSE;
    BOOL result = TRUE;
    const struct
    {
        CBitmapEx* bitmap;
        UINT nID;
    } optional[] = {{&m_bmpPressed, nIDPressed},
                    {&m_bmpHover, nIDHover},
                    {&m_bmpChecked, nIDChecked},
                    {&m_bmpDisabled, nIDDisabled},
                    {&m_bmpCheckedDisabled, nIDCheckedDisabled}};
    for (const auto& entry : optional)
    {
        // Id 0 means the image is not wanted. A nonzero id that fails to load makes the result
        // FALSE, but the rest still load, and drawing falls back to the normal bitmap.
        if (entry.nID != 0 && !LoadInto(*entry.bitmap, entry.nID))
            result = FALSE;
    }
    return result;
}

SIZE CBmpBtnCtrl::GetBitmapSize() const
{
    return m_bmpNormal.GetSize();
}

int CBmpBtnCtrl::GetButtonStyle()
{
    return m_nButtonStyle;
}

int CBmpBtnCtrl::GetCheck()
{
    return m_nCheck;
}

void CBmpBtnCtrl::SetCheck(int nCheck)
{
    // A disabled button keeps its state, and setting the same value causes no repaint. FALSE skips
    // erasing, since DrawItem paints from its own buffer.
    if (!IsWindowEnabled() || nCheck == m_nCheck)
        return;
    m_nCheck = nCheck;
    Invalidate(FALSE);
}

void CBmpBtnCtrl::MoveAndSizeToBitmap(int x, int y)
{
    const SIZE bitmap = m_bmpNormal.GetSize();
    int width = bitmap.cx;
    int height = bitmap.cy;
    // Check and radio buttons get the bitmap width plus the part of the client width beyond the
    // system check-mark width, plus 2. A 13-pixel bitmap in a 100-pixel client with a 13-pixel
    // check mark gives 13 + 100 - 13 + 2 = 102.
    if (IsCheckStyle(m_nButtonStyle) || IsRadioStyle(m_nButtonStyle))
    {
        CRect client;
        GetClientRect(&client);
        width = bitmap.cx + client.right - ::GetSystemMetrics(SM_CXMENUCHECK) + 2;
        height = bitmap.cy + 4;
    }
    // Only plain push buttons get a shaped window, and only when the key's top byte is clear, so
    // CLR_INVALID skips it.
    if (m_nButtonStyle == kPush && (m_crRegionKey & 0xFF000000) == 0)
    {
        // The window frees the region it is given; the bitmap keeps its own.
        if (HRGN hRgn = m_bmpNormal.GetTransparentRegion(m_crRegionKey, m_rcRegion))
        {
            HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
            ::CombineRgn(hCopy, hRgn, nullptr, RGN_COPY);
            SetWindowRgn(hCopy, TRUE);
        }
    }
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    // Position 0, 0 keeps the current position and changes only the size.
    if (x == 0 && y == 0)
        flags |= SWP_NOMOVE;
    SetWindowPos(nullptr, x, y, width, height, flags);
}

BOOL CBmpBtnCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Mouse messages reach the tooltip before normal handling.
    if (m_ToolTip.m_hWnd)
        m_ToolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

BOOL CBmpBtnCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A click on this button is seen here before the parent's map. Check styles toggle, and radio
    // styles set themselves. CButton's answer then decides whether routing stops at this button.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    {
        if (IsCheckStyle(m_nButtonStyle))
            SetCheck(GetCheck() == 0 ? 1 : 0);
        else if (IsRadioStyle(m_nButtonStyle))
            SetCheck(1);
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------------------------
// Drawing: every frame into a bitmap of the client size, then one copy to the window.

void CBmpBtnCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CRect rc;
    GetClientRect(&rc);

    CDC dcItem;
    // The item DC is only borrowed: each exit path detaches it before dcItem goes out of scope.
    dcItem.Attach(lpDrawItemStruct->hDC);
    CDC dcMem;
    CBitmap buffer;
    if (!dcMem.CreateCompatibleDC(&dcItem) ||
        !buffer.CreateCompatibleBitmap(&dcItem, rc.Width(), rc.Height()))
    {
        dcItem.Detach();
        return;
    }

    // RestoreDC undoes the buffer and font selections, so the buffer is no longer selected when it
    // is deleted.
    const int saved = dcMem.SaveDC();
    dcMem.SelectObject(buffer.m_hObject);
    // Uses the parent's font so captions match the parent. If the parent answers 0, the memory DC
    // keeps its default font.
    HGDIOBJ hParentFont = reinterpret_cast<HGDIOBJ>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    if (hParentFont)
        dcMem.SelectObject(hParentFont);

    const UINT state = lpDrawItemStruct->itemState;
    if (m_nButtonStyle == kPush || m_nButtonStyle == kDefPush)
        DrawPushButton(&dcMem, rc, state);
    else if (IsCheckStyle(m_nButtonStyle))
        DrawCheckBox(&dcMem, rc, state);
    else if (IsRadioStyle(m_nButtonStyle))
        DrawRadioButton(&dcMem, rc, state);

    dcItem.BitBlt(0, 0, rc.Width(), rc.Height(), &dcMem, 0, 0, SRCCOPY);
    dcMem.RestoreDC(saved);
    dcMem.DeleteDC();
    buffer.DeleteObject();
    dcItem.Detach();
}

// Priority is disabled, then pressed, then hover, then normal. A state whose bitmap was not loaded
// falls back to the normal one.
CBitmapEx* CBmpBtnCtrl::ChoosePushBitmap(UINT nState)
{
    CBitmapEx* chosen = &m_bmpNormal;
    if (nState & ODS_DISABLED)
        chosen = &m_bmpDisabled;
    else if (nState & ODS_SELECTED)
        chosen = &m_bmpPressed;
    else if (m_bHover)
        chosen = &m_bmpHover;
    return chosen->m_hObject ? chosen : &m_bmpNormal;
}

// Disabled comes first, then checked, and hover is tested before pressed, so a pressed unchecked
// box under the mouse shows the hover image.
CBitmapEx* CBmpBtnCtrl::ChooseCheckBitmap(UINT nState)
{
    const bool disabled = (nState & ODS_DISABLED) != 0;
    CBitmapEx* chosen = &m_bmpNormal;
    if (disabled && m_nCheck == 1)
        chosen = &m_bmpCheckedDisabled;
    else if (disabled)
        chosen = &m_bmpDisabled;
    else if (m_nCheck == 1)
        chosen = &m_bmpChecked;
    else if (m_bHover)
        chosen = &m_bmpHover;
    else if (nState & ODS_SELECTED)
        chosen = &m_bmpPressed;
    return chosen->m_hObject ? chosen : &m_bmpNormal;
}

void CBmpBtnCtrl::DrawPushButton(CDC* pDC, const CRect& rc, UINT nState)
{
    const bool pressed = (nState & ODS_SELECTED) != 0;
    const bool disabled = (nState & ODS_DISABLED) != 0;

    CBitmapEx* bitmap = ChoosePushBitmap(nState);
    // An exact size match is drawn 1:1. Otherwise the kPushBorder corners are kept, and if the
    // stretch is refused as too small, no bitmap is drawn.
    if (CSize(bitmap->GetSize()) == rc.Size())
        bitmap->Draw(pDC, 0, 0);
    else
        bitmap->StretchDrawKeepBorders(pDC, rc, kPushBorder);

    // When hover has no bitmap of its own, the normal picture stands in, and the focus rectangle
    // is left off in that case.
    const bool hoverShownByNormal = m_bHover && !pressed && !disabled && !m_bmpHover.m_hObject;
    if ((nState & ODS_FOCUS) && (GetStyle() & WS_TABSTOP) && IsWindowEnabled() && !hoverShownByNormal)
    {
        CRect focus = rc;
        focus.DeflateRect(1, 1);
        pDC->DrawFocusRect(&focus);
    }

    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CString caption;
    GetWindowText(caption);
    if (!caption.IsEmpty())
    {
        CRect text = rc;
        // The caption moves one pixel right and down while pressed.
        if (pressed)
            text.OffsetRect(1, 1);
        pDC->SetTextColor(IsWindowEnabled() ? kCaptionColour : ::GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    pDC->SetBkMode(oldMode);
}

void CBmpBtnCtrl::DrawCheckBox(CDC* pDC, const CRect& rc, UINT nState)
{
    DrawCheckOrRadio(pDC, rc, nState, false);
}

void CBmpBtnCtrl::DrawRadioButton(CDC* pDC, const CRect& rc, UINT nState)
{
    DrawCheckOrRadio(pDC, rc, nState, true);
}

void CBmpBtnCtrl::DrawCheckOrRadio(CDC* pDC, const CRect& rc, UINT nState, bool bRadio)
{
    CBrush background(kCheckBackground);
    pDC->FillRect(&rc, &background);

    CBitmapEx* bitmap = ChooseCheckBitmap(nState);
    const SIZE size = bitmap->GetSize();
    CRect box(0, 0, size.cx, size.cy);
    // Centres the box vertically: a client of 0 to 20 and a 13-pixel bitmap give a top of 10 - 6 =
    // 4.
    box.OffsetRect(0, (rc.top + rc.bottom) / 2 - size.cy / 2);
    bitmap->StretchDraw(pDC, box);

    const bool focused = (nState & ODS_FOCUS) && IsWindowEnabled();
    CString caption;
    GetWindowText(caption);
    if (caption.IsEmpty())
    {
        // Without a caption, only a radio button shows focus, drawn around its box.
        if (bRadio && focused)
            pDC->DrawFocusRect(&box);
        return;
    }

    CFont radioFont;
    HGDIOBJ hOldFont = nullptr;
    // Radio captions get their own font. It is selected for the drawing and put back at the end
    // while radioFont still exists.
    if (bRadio)
    {
        radioFont.CreatePointFont(90, "Arial");
        hOldFont = pDC->SelectObject(radioFont.m_hObject);
    }

    const COLORREF oldColour =
        pDC->SetTextColor(IsWindowEnabled() ? kCaptionColour : ::GetSysColor(COLOR_GRAYTEXT));
    CRect text = box;
    text.left = box.right + 4;
    // The DT_CALCRECT pass only measures: it fits text's right and bottom to the caption and
    // returns the height, after which the bottom is set to that height plus 1.
    const int height = pDC->DrawText(caption, &text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    text.bottom = text.top + height + 1;
    if (!bRadio)
        text.OffsetRect(0, -1);

    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);

    // Radio buttons show focus whenever they are focused and enabled. Check boxes show it only
    // with WS_TABSTOP.
    if (focused && (bRadio || (GetStyle() & WS_TABSTOP)))
    {
        text.InflateRect(2, 1);
        pDC->DrawFocusRect(&text);
    }
    if (bRadio)
        pDC->SelectObject(hOldFont);
}

// ---------------------------------------------------------------------------------------------
// Mouse.

void CBmpBtnCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Tracking is requested once per entry. The hover time of 1 ms makes WM_MOUSEHOVER follow
    // almost at once.
    if (!m_bTracking)
    {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::_TrackMouseEvent(&tme);
    }
    CButton::OnMouseMove(nFlags, point);
}

BOOL CBmpBtnCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The custom cursor applies only when the cursor message is about this button itself. The
    // previous cursor is kept for OnMouseLeave to restore.
    if (m_hCustomCursor && pWnd && pWnd->m_hWnd == m_hWnd)
    {
        m_hSavedCursor = ::SetCursor(m_hCustomCursor);
        return TRUE;
    }
    m_hSavedCursor = nullptr;
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CBmpBtnCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased without painting it, leaving all painting to DrawItem.
    return TRUE;
}

BOOL CBmpBtnCtrl::OnHelpInfo(HELPINFO* pHelpInfo)
{
    return CButton::OnHelpInfo(pHelpInfo);
}

LRESULT CBmpBtnCtrl::OnMouseLeave(WPARAM, LPARAM)
{
    // Clearing m_bTracking lets the next OnMouseMove request tracking again.
    m_bHover = FALSE;
    m_bTracking = FALSE;
    if (m_hSavedCursor)
        ::SetCursor(m_hSavedCursor);
    if (IsWindowEnabled())
        Invalidate(FALSE);
    return 0;
}

LRESULT CBmpBtnCtrl::OnMouseHover(WPARAM, LPARAM)
{
    m_bHover = TRUE;
    // The text is loaded on each hover, first by the plain LoadString lookup and then from the
    // instance module if that fails.
    if (m_ToolTip.m_hWnd && m_nToolTipTextId != 0)
    {
        CString text;
        if (!text.LoadString(m_nToolTipTextId))
            text.LoadString(AfxGetInstanceHandle(), m_nToolTipTextId);
        m_ToolTip.UpdateTipText(text, this, 0);
    }
    if (IsWindowEnabled())
        Invalidate(FALSE);
    return 0;
}

void CBmpBtnCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    CButton::OnLButtonDown(nFlags, point);
}
