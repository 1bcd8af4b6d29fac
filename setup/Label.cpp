// The self-painting text label.
#include "setup/Label.h"

#include <shellapi.h>

#include <cstring>

BEGIN_MESSAGE_MAP(CLabel, CStatic)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

const int kMaxGradientBands = 100;
const UINT kFlashPeriodMs = 500;

// Reads the solid colour of a brush; a null brush or a failed query gives 0, which is black.
COLORREF BrushColour(HBRUSH hBrush)
{
    LOGBRUSH lb{};
    if (!hBrush || !::GetObjectA(hBrush, sizeof(lb), &lb))
        return 0;
    return lb.lbColor;
}

} // namespace

// Starts with the system window-text colour and a brush of the system button-face colour;
// OnSysColorChange rebuilds that brush when the system colours change.
CLabel::CLabel()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_hFaceBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)))
{
}

CLabel::~CLabel()
{
    m_font.DeleteObject();
    ::DeleteObject(m_hFaceBrush);
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
}

// Copies the control's own font into m_lf, or the stock system font's when the control has none.
// Every font setter edits m_lf and calls RebuildFont, so the label always draws with its own CFont
// built from m_lf.
void CLabel::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    HGDIOBJ hFont = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    if (!hFont)
        hFont = ::GetStockObject(SYSTEM_FONT);
    ::GetObjectA(hFont, sizeof(m_lf), &m_lf);
    RebuildFont();
}

BOOL CLabel::PreCreateWindow(CREATESTRUCTA& cs)
{
    return CStatic::PreCreateWindow(cs);
}

void CLabel::RebuildFont()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
}

// Takes the window rectangle in screen coordinates before anything else, because the parent needs
// it in its own client coordinates. RDW_UPDATENOW paints the label at once rather than at the next
// idle moment.
void CLabel::RefreshArea()
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetWindowRect(&rc);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The parent paints its own background under the label again: for a transparent label this
    // is what takes the old text away.
    if (HWND hParent = ::GetParent(m_hWnd))
    {
        CWnd* pParent = CWnd::FromHandle(hParent);
        pParent->ScreenToClient(&rc);
        pParent->InvalidateRect(&rc, TRUE);
        pParent->UpdateWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// Setters.

CLabel& CLabel::SetBackground(COLORREF crBkgnd, COLORREF crGradientEnd, BOOL bGradient)
{
    m_crBkgnd = crBkgnd;
    m_crGradientEnd = crGradientEnd;
    m_bGradient = bGradient;
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
    m_hBackBrush = bGradient ? nullptr : ::CreateSolidBrush(crBkgnd);
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetText(const CString& strText)
{
    if (!m_hWnd)
        return *this;
    SetWindowText(strText);
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetFontBold(BOOL bBold)
{
    m_lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetFontName(const CString& strFont, BYTE byCharSet)
{
    m_lf.lfCharSet = byCharSet;
    // Copies at most LF_FACESIZE - 1 (31) characters and terminates by hand, since strncpy leaves
    // a longer name unterminated.
    std::strncpy(m_lf.lfFaceName, strFont.GetString(), LF_FACESIZE - 1);
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetFontUnderline(BOOL bSet)
{
    m_lf.lfUnderline = static_cast<BYTE>(bSet);
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetFontItalic(BOOL bSet)
{
    m_lf.lfItalic = static_cast<BYTE>(bSet);
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetFontSize(int nSize)
{
    // The point-font creation computes the height for the screen; only height and width are taken.
    CFont measured;
    // CreatePointFont takes tenths of a point, so 12 points becomes 120.
    measured.CreatePointFont(nSize * 10, m_lf.lfFaceName);
    LOGFONTA lf{};
    measured.GetLogFont(&lf);
    m_lf.lfHeight = lf.lfHeight;
    m_lf.lfWidth = lf.lfWidth;
    measured.DeleteObject();
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetSunkenEdge(BOOL bSet)
{
    if (m_hWnd)
        ModifyStyleEx(bSet ? 0 : WS_EX_STATICEDGE, bSet ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetBorder(BOOL bSet)
{
    if (m_hWnd)
        ModifyStyle(bSet ? 0 : WS_BORDER, bSet ? WS_BORDER : 0, SWP_FRAMECHANGED);
    return *this;
}

// The transparent flag decides in OnPaint whether the label draws its own background or straight
// over the parent's pixels.
CLabel& CLabel::SetTransparent(BOOL bSet)
{
    m_bTransparent = bSet;
    if (m_hWnd)
        ModifyStyleEx(0, WS_EX_TRANSPARENT);
    RefreshArea();
    return *this;
}

// Each period of 500 ms toggles the flash phase in OnTimer, so text flashing shows and hides the
// text once per second. The phase restarts at FALSE, the hidden half.
void CLabel::RestartFlashTimer(BOOL bActivate, int nFlashKind)
{
    if (m_bFlashTimerStarted)
        KillTimer(FLASH_TIMER_ID);
    if (bActivate)
    {
        m_bFlashPhase = FALSE;
        m_bFlashTimerStarted = TRUE;
        SetTimer(FLASH_TIMER_ID, kFlashPeriodMs);
        m_nFlashKind = nFlashKind;
    }
}

CLabel& CLabel::SetFlashText(BOOL bActivate)
{
    RestartFlashTimer(bActivate, 1);
    if (!bActivate)
        m_nFlashKind = 0;
    return *this;
}

CLabel& CLabel::SetFlashBackground(BOOL bActivate)
{
    RestartFlashTimer(bActivate, 2);
    return *this;
}

void CLabel::SetLinkMode(int nLinkMode, BOOL bNotifyParent)
{
    m_nLinkMode = nLinkMode;
    m_bNotifyParent = bNotifyParent;
    // A static control hears of clicks only with SS_NOTIFY.
    if (m_hWnd)
        ModifyStyle(m_nLinkMode ? 0 : SS_NOTIFY, m_nLinkMode ? SS_NOTIFY : 0);
}

CLabel& CLabel::SetOpenLink(BOOL bLink, BOOL bNotifyParent)
{
    SetLinkMode(bLink ? 1 : 0, bNotifyParent);
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR hCursor)
{
    m_hLinkCursor = hCursor;
    return *this;
}

CLabel& CLabel::SetText3D(BOOL bSet, BOOL bDownRight)
{
    m_bText3D = bSet;
    m_b3DDownRight = bDownRight;
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetRotation(int nAngle, BOOL bRotation)
{
    // LOGFONT angles are in tenths of a degree: 90 becomes 900, and escapement and orientation are
    // kept equal so the characters turn with the line.
    m_lf.lfEscapement = nAngle * 10;
    m_lf.lfOrientation = nAngle * 10;
    m_bRotation = bRotation;
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetText3DColor(COLORREF cr3DColor)
{
    m_cr3DColor = cr3DColor;
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetLogFont(LOGFONTA lf)
{
    m_lf = lf;
    RebuildFont();
    RefreshArea();
    return *this;
}

CLabel& CLabel::SetMailLink(BOOL bLink, BOOL bNotifyParent)
{
    SetLinkMode(bLink ? 2 : 0, bNotifyParent);
    return *this;
}

CLabel& CLabel::SetLinkTarget(const CString& strTarget)
{
    m_strLinkTarget = strTarget;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Painting.

void CLabel::FillGradientBands(CDC* pDC, const CRect& rc, COLORREF crStart, COLORREF crEnd, int nMaxBands)
{
    const int width = rc.right - rc.left;
    const int n = nMaxBands < width ? nMaxBands : width;
    if (n <= 0)
        return;
    const int d = n > 1 ? n : 1;

    // Fixed point with eight fraction bits per component.
    int red = GetRValue(crStart) * 256;
    int green = GetGValue(crStart) * 256;
    int blue = GetBValue(crStart) * 256;
    // Steps are whole 1/256 units, so rounding loss builds up over the bands. Going from red 0 to
    // 255 over 100 bands gives a step of 65280 / 100 = 652, and the last band gets 99 * 652 / 256
    // = 252, not 255.
    const int stepRed = ((GetRValue(crEnd) - GetRValue(crStart)) * 256) / d;
    const int stepGreen = ((GetGValue(crEnd) - GetGValue(crStart)) * 256) / d;
    const int stepBlue = ((GetBValue(crEnd) - GetBValue(crStart)) * 256) / d;
    const int bandWidth = width / d;

    pDC->SelectStockObject(NULL_PEN);
    int left = rc.left;
    for (int i = 0; i < n; ++i)
    {
        // The last band runs to rc.right and takes the remainder of the division. For a width of
        // 250 and 100 bands, each band is 2 pixels wide, so the last band covers 198 to 250.
        const int right = (i == n - 1) ? rc.right : left + bandWidth;
        CBrush band(RGB(red / 256, green / 256, blue / 256));
        HGDIOBJ hOld = pDC->SelectObject(band.m_hObject);
        // Without a pen Rectangle leaves out its right and bottom edges: one more each way.
        pDC->Rectangle(left, rc.top, right + 1, rc.bottom + 1);
        pDC->SelectObject(hOld);
        red += stepRed;
        green += stepGreen;
        blue += stepBlue;
        left = right;
    }
}

void CLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CString text;
    GetWindowText(text);

    // An opaque label is drawn off screen and copied once; a transparent one straight over the
    // parent's pixels.
    CDC dcMem;
    CBitmap buffer;
    HGDIOBJ hOldBitmap = nullptr;
    CDC* target = &dc;
    if (!m_bTransparent)
    {
        dcMem.CreateCompatibleDC(&dc);
        buffer.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
        hOldBitmap = dcMem.SelectObject(buffer.m_hObject);
        target = &dcMem;
    }

    // Transparent background mode keeps DrawText from filling the text cells over the background
    // just painted.
    const int oldMode = target->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = target->SetTextColor(m_crText);
    HGDIOBJ hOldFont = target->SelectObject(m_font.m_hObject);

    if (!m_bTransparent)
    {
        if (m_bGradient)
            FillGradientBands(target, rc, m_crBkgnd, m_crGradientEnd, kMaxGradientBands);
        else
            ::FillRect(target->m_hDC, &rc, m_hBackBrush ? m_hBackBrush : m_hFaceBrush);
    }

    // In the hidden phase of text flashing, the text is drawn in the solid background brush's
    // colour so that it vanishes into the fill.
    if (m_nFlashKind == 1 && !m_bFlashPhase)
        target->SetTextColor(BrushColour(m_hBackBrush));

    const DWORD style = GetStyle();
    UINT format;
    // SS_LEFT falls to the default case, and DrawText's default alignment is left. Only
    // SS_LEFTNOWORDWRAP turns off word wrapping.
    switch (style & SS_TYPEMASK)
    {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT;
        break;
    default:
        format = DT_WORDBREAK;
        break;
    }
    if (text.Find('\t') >= 0)
        format |= DT_EXPANDTABS;
    // Centre-image replaces the whole format, including DT_EXPANDTABS. Single-line vertical
    // centring is used only when the text has no CRLF, because DT_SINGLELINE would join the lines.
    if (style & SS_CENTERIMAGE)
        format = text.Find("\r\n") >= 0 ? DT_CENTER : (DT_SINGLELINE | DT_VCENTER | DT_CENTER);

    if (m_bRotation)
    {
        // With the viewport origin moved to the client centre and baseline alignment, the rotated
        // text starts on its baseline at the middle of the label. Format flags do not apply here.
        const UINT oldAlign = target->SetTextAlign(TA_BASELINE);
        const CPoint oldOrigin = target->SetViewportOrg(rc.Width() / 2, rc.Height() / 2);
        target->TextOut(0, 0, text);
        target->SetViewportOrg(oldOrigin.x, oldOrigin.y);
        target->SetTextAlign(oldAlign);
    }
    else
    {
        target->DrawText(text, &rc, format);
        // The 3-D effect draws the text a second time in the 3-D colour, one pixel down-right or
        // up-left, on top of the first pass.
        if (m_bText3D)
        {
            target->SetTextColor(m_cr3DColor);
            if (m_b3DDownRight)
                rc.OffsetRect(1, 1);
            else
                rc.OffsetRect(-1, -1);
            target->DrawText(text, &rc, format);
        }
    }

    target->SetBkMode(oldMode);
    target->SelectObject(hOldFont);
    target->SetTextColor(oldColour);

    if (!m_bTransparent)
    {
        // The rectangle may have been moved by the 3-D offset, so the full client area is read
        // again before copying the off-screen buffer.
        GetClientRect(&rc);
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &dcMem, 0, 0, SRCCOPY);
        dcMem.SelectObject(hOldBitmap);
        dcMem.DeleteDC();
    }
}

// Nothing is erased here: OnPaint covers the whole client area itself, or for a transparent label
// leaves the parent's pixels showing. This avoids flicker.
BOOL CLabel::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Timer, mouse, system colours.

void CLabel::OnTimer(UINT_PTR nIDEvent)
{
    // Each tick flips the phase and repaints; the label and its parent are both redrawn so that
    // the old text is removed under a transparent label.
    m_bFlashPhase = !m_bFlashPhase;
    RefreshArea();
    CStatic::OnTimer(nIDEvent);
}

void CLabel::OnLButtonDown(UINT nFlags, CPoint point)
{
    // In notify mode the click goes only to the parent, as WM_NOTIFY with code NM_LINKCLICK and
    // the control id, and no shell action runs. Without notify mode, link mode 0 does nothing.
    if (m_bNotifyParent)
    {
        NMHDR nm = {m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), NM_LINKCLICK};
        ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, static_cast<WPARAM>(nm.idFrom),
                       reinterpret_cast<LPARAM>(&nm));
    }
    else
    {
        CString text;
        GetWindowText(text);
        // Mode 1 opens the link target, or the label's own text when no target is set. Mode 2
        // prefixes the text with "mailto:" and lets the shell run its default verb.
        if (m_nLinkMode == 1)
            ::ShellExecuteA(nullptr, "open",
                            m_strLinkTarget.IsEmpty() ? text.GetString() : m_strLinkTarget.GetString(),
                            nullptr, nullptr, SW_SHOWNORMAL);
        else if (m_nLinkMode == 2)
            ::ShellExecuteA(nullptr, nullptr, (CString("mailto:") + text).GetString(), nullptr, nullptr,
                            SW_SHOWNORMAL);
    }
    CStatic::OnLButtonDown(nFlags, point);
}

BOOL CLabel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The link cursor shows whenever one is set, whether or not a link mode is on.
    if (m_hLinkCursor)
    {
        ::SetCursor(m_hLinkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CLabel::OnSysColorChange()
{
    ::DeleteObject(m_hFaceBrush);
    m_hFaceBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    RefreshArea();
}
