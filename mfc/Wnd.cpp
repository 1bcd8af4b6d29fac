// Command targets, message-map lookup and the window object with its message routing.
#include "mfc/AfxApp.h"
#include "mfc/AfxInternal.h"

#include <map>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace
{

// The window property that ties a window to its attached object.
const char kWndProp[] = "AfxWnd";

// Wrapper objects that FromHandle hands out for windows with no attached object, one per handle on
// each thread. The map owns them until AfxDeleteTempWindows runs, so a caller must not keep such a
// pointer past that.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_tempWnd;

// The message being handled on this thread, for CWnd::Default.
struct CurrentMessage
{
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Read only by Default. It holds zeros outside a dispatch, so Default called then replays message
// 0 to a null window.
thread_local CurrentMessage t_current = {nullptr, 0, 0, 0};

} // namespace

// Each wrapper's handle is cleared before the map destroys it. ~CWnd then finds no handle and
// neither destroys nor detaches the window the wrapper only borrowed.
void AfxDeleteTempWindows()
{
    for (auto& entry : t_tempWnd)
        entry.second->m_hWnd = nullptr;
    t_tempWnd.clear();
}

void AfxDeleteTempObjects()
{
    AfxDeleteTempWindows();
    AfxDeleteTempGdiObjects();
}

// ---------------------------------------------------------------------------------------------

const AfxMsgMap* CCmdTarget::GetThisMessageMap()
{
    // The only entry is the zero terminator and the base is null, so this map ends the base-map
    // walk in FindMessageEntry.
    static const AfxMsgMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const AfxMsgMap messageMap = {nullptr, entries};
    return &messageMap;
}

const AfxMsgMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Walks from the most derived map through each base map and returns the first entry for the
// message, so a derived class's entry hides a base's entry for the same message. For WM_COMMAND
// the code must also match and id must lie in the entry's inclusive range: id 100 with lastId 105
// matches 103 but not 106. Returns null when no map has a match.
const AfxMsgMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const AfxMsgMap* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        // Each entry array ends with an entry whose message is 0.
        for (const AfxMsgMapEntry* e = map->lpEntries; e->message != 0; ++e)
        {
            if (e->message != message)
                continue;
            if (message == WM_COMMAND && (e->code != code || id < e->id || id > e->lastId))
                continue;
            return e;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // Only the object that the window property points at owns the window. A temporary wrapper or
    // an already detached object leaves the window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    // Without this step, the window property would keep pointing at this object after it is gone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        Detach(); // a window of another thread, or one that refused to go
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // The window property is the whole permanent map: a handle yields the object stored by Attach,
    // whichever thread asks.
    return hWnd ? static_cast<CWnd*>(::GetPropA(hWnd, kWndProp)) : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd))
        return permanent;
    // operator[] inserts an empty slot on first use. The wrapper is built once per handle and
    // returned again on later calls from this thread until the temporaries are deleted.
    std::unique_ptr<CWnd>& slot = t_tempWnd[hWnd];
    if (!slot)
    {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hWnd;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Fails for a null handle, when this object already holds a window, or when another object is
    // already attached to hWndNew. This keeps one object per window and one window per object.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    if (!::SetPropA(hWndNew, kWndProp, this))
        return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // Removes the property only when it points at this object, so detaching a temporary wrapper
    // does not unhook the permanent object of the same window.
    if (h && FromHandlePermanent(h) == this)
        ::RemovePropA(h, kWndProp);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Runs after the attach but before the procedure is replaced, so the hook sees the window with
    // its original behaviour.
    PreSubclassWindow();
    // SetWindowLongPtr returns the old procedure, which DefWindowProc later calls for unhandled
    // messages. A zero return counts as failure, and the attach is undone.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    if (!m_pfnSuper)
    {
        Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // pParent must be non-null. If the control is missing, the result is FALSE and this object is
    // left untouched.
    HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // Restores the saved procedure only if one was saved, then detaches and returns the handle,
    // which no longer refers to this object.
    if (m_pfnSuper && m_hWnd)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow()
{
    HWND h = m_hWnd;
    if (!h)
        return FALSE;
    // For a window routed through AfxWndProc, WM_NCDESTROY arrives during this call and detaches
    // the object before the call returns.
    BOOL ok = ::DestroyWindow(h);
    // A window that was only attached sends its WM_NCDESTROY past us.
    if (ok && m_hWnd == h)
        m_hWnd = nullptr;
    return ok;
}

void CWnd::SetWindowText(const char* lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(char* lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length sizes the buffer, and n + 1 lets GetWindowTextA write n characters plus its
    // terminator. The count actually copied, or 0 on failure, becomes the string's length.
    int n = ::GetWindowTextLengthA(m_hWnd);
    char* buf = rString.GetBuffer(n);
    int got = ::GetWindowTextA(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint)
{
    // Turns corners into width and height: left 10 and right 110 give a width of 100.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null insert-after object passes a null handle, which is HWND_TOP.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(RECT* lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(POINT* lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(RECT* lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(lpRect), 2);
}

void CWnd::ScreenToClient(POINT* lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(RECT* lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(lpRect), 2);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

CWnd* CWnd::GetParent() const
{
    // The result may be a temporary wrapper that lives only until the temporaries are deleted. It
    // is null when there is no parent.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    // Returns the window that had the focus before, wrapped the same way as GetParent, or null.
    return FromHandle(::SetFocus(m_hWnd));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // The message's result is the icon that was set before for that size.
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(hIcon)));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace
{

// Clears dwRemove first and then adds dwAdd, so a bit in both ends up set. Style 0x5 with 0x4
// removed and 0x4 added stays 0x5 and returns FALSE. An unchanged value is not written back.
BOOL ModifyWindowLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, nIndex));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongA(hWnd, nIndex, static_cast<LONG>(newStyle));
    // A nonzero nFlags makes SetWindowPos apply the new style without moving, sizing, reordering
    // or activating the window.
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate,
                          prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, flags);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Routing.

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window that carries no object gets only DefWindowProcA, never a saved superclass
    // procedure.
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);

    // Saved and restored around the dispatch, so a message sent from inside a handler does not
    // leave Default replaying the inner message for the outer one.
    CurrentMessage saved = t_current;
    t_current = {hWnd, message, wParam, lParam};
    LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    t_current = saved;

    if (message == WM_NCDESTROY)
    {
        // The window is gone: give back its procedure and let go of it.
        WNDPROC super = pWnd->m_pfnSuper;
        // Puts the old procedure back only if ours is still installed, so a procedure set on top
        // of ours afterwards is not overwritten.
        if (super && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &CWnd::AfxWndProc)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        pWnd->m_pfnSuper = nullptr;
        pWnd->Detach();
        // Runs last, with the object already detached, and pWnd is not used after it.
        pWnd->PostNcDestroy();
    }
    return result;
}

// Starts from result 0. OnWndMsg reports whether a handler took the message; if none did, the
// default or superclass procedure gets it.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

namespace
{

// The control that a parent's message is about, when the message is one that controls get a
// share of first.
HWND ChildOfNotification(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    // Names the control whose object gets OnChildNotify before the parent's own map. wParam plays
    // no part.
    switch (message)
    {
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM:
    {
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Owner-drawn menu items have no control window, so menus yield null.
        return dis && dis->CtlType != ODT_MENU ? dis->hwndItem : nullptr;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORDLG:
        // For these messages lParam is the handle of the control, or of the dialog for
        // WM_CTLCOLORDLG.
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

} // namespace

// Order of routing: commands go through OnCommand. Any other message about a control first goes to
// that control's object. Only after that is this class's map searched.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND)
    {
        // An unhandled command returns FALSE, so WindowProc passes it to the default procedure. A
        // handled command yields 0.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }

    if (HWND hWndChild = ChildOfNotification(message, wParam, lParam))
    {
        CWnd* pChild = FromHandlePermanent(hWndChild);
        if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult))
            return TRUE;
    }

    // Passes 0 for code and id, which FindMessageEntry ignores for messages other than WM_COMMAND.
    if (const AfxMsgMapEntry* entry = FindMessageEntry(message, 0, 0))
    {
        *pResult = entry->handler(this, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // wParam packs the id in its low word and the notification code in its high word: 0x00010064
    // is code 1 for id 100.
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl)
    {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        LRESULT ignored = 0;
        // The control's own object sees its command first. If it claims the command, the parent's
        // map is not searched, and the control's result is dropped.
        if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    else
        code = 0; // menus and accelerators are plain commands

    // The handler's return value is ignored, and the command counts as handled.
    if (const AfxMsgMapEntry* entry = FindMessageEntry(WM_COMMAND, code, id))
    {
        entry->handler(this, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

// The base claims nothing, so the parent's routing carries on.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA&)
{
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// A subclassed window hands the message to the procedure it had before. Any other window gets
// DefWindowProcA.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message that AfxWndProc is dispatching on this thread. The handlers below use it to
// keep the window's usual behaviour.
LRESULT CWnd::Default()
{
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

void CWnd::OnPaint()
{
    Default();
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // A nonzero result from the default procedure means the background was erased.
    return static_cast<BOOL>(Default());
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnSysColorChange()
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}
