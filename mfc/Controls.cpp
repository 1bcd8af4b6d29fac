// Button, static, progress bar and tooltip: the control messages.
#include "mfc/AfxApp.h"

#include <cstddef>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

int CButton::GetCheck() const
{
    // Returns the check state the control reports, for example BST_CHECKED or BST_UNCHECKED.
    return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
}

void CButton::SetCheck(int nCheck)
{
    ::SendMessageA(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

UINT CButton::GetButtonStyle() const
{
    // Keeps only the low eight bits of the window style.
    return static_cast<UINT>(::GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFF;
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
}

// Does nothing here; OnChildNotify routes owner-draw requests to it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A WM_DRAWITEM reflected to this button goes to DrawItem and is answered TRUE as handled;
    // every other message takes the CWnd path.
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------------------------

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    ::SendMessageA(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}

// Unlike SetRange, which packs both limits into the two 16-bit halves of lParam, the full 32-bit
// limits travel in separate parameters.
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    ::SendMessageA(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
}

int CProgressCtrl::SetStep(int nStep)
{
    return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}

int CProgressCtrl::SetPos(int nPos)
{
    // Returns the previous position, as StepIt and OffsetPos also do.
    return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
}

int CProgressCtrl::GetPos() const
{
    return static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0));
}

// Advances by the increment last set with SetStep.
int CProgressCtrl::StepIt()
{
    return static_cast<int>(::SendMessageA(m_hWnd, PBM_STEPIT, 0, 0));
}

int CProgressCtrl::OffsetPos(int nPos)
{
    // Moves relative to the current position, so nPos may be negative.
    return static_cast<int>(::SendMessageA(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(nPos), 0));
}

// ---------------------------------------------------------------------------------------------

namespace
{

// The comctl32 of Windows without a version-6 manifest refuses the longer record.
// (TTTOOLINFOA_V2_SIZE: the record up to its lParam.)
const UINT kToolInfoSize = offsetof(TOOLINFOA, lpReserved);
#ifndef _WIN64
// These checks run only in 32-bit builds.
static_assert(offsetof(TOOLINFOA, lpReserved) == 44, "the 32-bit tool record of comctl32 5.8");
static_assert(sizeof(DRAWITEMSTRUCT) == 48, "the 32-bit owner-draw record");
static_assert(sizeof(TRACKMOUSEEVENT) == 16, "the 32-bit mouse-tracking record");
#endif

// A tool is the whole window (by its handle) for id 0, else an id within the window.
TOOLINFOA ToolInfo(CWnd* pWnd, UINT_PTR nIDTool)
{
    // pWnd must be non-null and hold a window. For id 0 the tool is registered on the parent and
    // identified by the control's own handle under TTF_IDISHWND; otherwise the id names a tool
    // inside pWnd.
    TOOLINFOA ti{};
    ti.cbSize = kToolInfoSize;
    if (nIDTool == 0)
    {
        ti.hwnd = ::GetParent(pWnd->m_hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(pWnd->m_hWnd);
    }
    else
    {
        ti.hwnd = pWnd->m_hWnd;
        ti.uId = nIDTool;
    }
    return ti;
}

} // namespace

// Destroys the tooltip window only while this object is still attached to one.
CToolTipCtrl::~CToolTipCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // The common-control classes are registered once per process, before the first tooltip window
    // is created.
    static bool registered = false;
    if (!registered)
    {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        registered = true;
    }
    // A popup owned by the parent's window so it stays above it; dwStyle is added to WS_POPUP.
    HWND hWnd = ::CreateWindowExA(
        0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, AfxGetInstanceHandle(), nullptr);
    // Subclassed, so that the object lets go of the window when its owner destroys it.
    return hWnd ? SubclassWindow(hWnd) : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const char* lpszText, const RECT* lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOA ti = ToolInfo(pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // Without text, the tooltip asks its owner for the text at display time through
    // LPSTR_TEXTCALLBACKA. Without a rectangle, the tool's rect stays zero.
    ti.lpszText = const_cast<char*>(lpszText ? lpszText : LPSTR_TEXTCALLBACKA);
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::UpdateTipText(const char* lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOA ti = ToolInfo(pWnd, nIDTool);
    // The tool is found by the same window and id as in AddTool, so both calls must pass matching
    // values; null text becomes an empty tip.
    ti.lpszText = const_cast<char*>(lpszText ? lpszText : "");
    ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// Mouse messages must be forwarded here for the tooltip to notice hovering over its tools.
void CToolTipCtrl::RelayEvent(MSG* pMsg)
{
    ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

// FALSE suppresses the tips without removing the tools.
void CToolTipCtrl::Activate(BOOL bActivate)
{
    ::SendMessageA(m_hWnd, TTM_ACTIVATE, static_cast<WPARAM>(bActivate), 0);
}
