// Command targets, message maps, windows, the modal dialog and the common controls.
#pragma once

#include "mfc/AfxGdi.h"

#include <commctrl.h>

class CCmdTarget;
class CWnd;

// ---------------------------------------------------------------------------------------------
// Message maps. An entry matches a message (and for WM_COMMAND a notification code and a control
// id range); its handler is a small function that unpacks wParam/lParam and calls the member.

struct AfxMsgMapEntry
{
    UINT message; // a zero message ends the table
    UINT code;    // WM_COMMAND: notification code (0 for BN_CLICKED and menu commands)
    UINT id;      // WM_COMMAND: first control id
    UINT lastId;  // WM_COMMAND: last control id
    LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AfxMsgMap
{
    const AfxMsgMap* (*pfnGetBaseMap)(); // none for CCmdTarget
    const AfxMsgMapEntry* lpEntries;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AfxMsgMap* GetThisMessageMap();                                                             \
    const AfxMsgMap* GetMessageMap() const override;

// The handlers of the table run as members of theClass (ThisClass in the entry macros).
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AfxMsgMap* theClass::GetMessageMap() const                                                         \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AfxMsgMap* theClass::GetThisMessageMap()                                                           \
    {                                                                                                        \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        (void)sizeof(ThisClass*);                                                                            \
        static const AfxMsgMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AfxMsgMap messageMap = {&TheBaseClass::GetThisMessageMap, entries};                         \
    return &messageMap;                                                                                      \
    }

#define AFX_MSG_ENTRY(msg, body)                                                                             \
    {msg, 0, 0, 0,                                                                                           \
     [](CCmdTarget* target_, WPARAM wParam_, LPARAM lParam_) -> LRESULT                                      \
     {                                                                                                       \
         ThisClass* self_ = static_cast<ThisClass*>(target_);                                                \
         (void)wParam_;                                                                                      \
         (void)lParam_;                                                                                      \
         body                                                                                                \
     }},

// Handler signatures: void OnPaint(); HCURSOR OnQueryDragIcon(); void OnTimer(UINT_PTR nIDEvent);
// BOOL OnEraseBkgnd(CDC* pDC); void OnLButtonDown(UINT nFlags, CPoint point);
// void OnLButtonUp(UINT nFlags, CPoint point); void OnMouseMove(UINT nFlags, CPoint point);
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message); BOOL OnHelpInfo(HELPINFO* pHelpInfo);
// void OnSysColorChange(); void OnDestroy(); LRESULT OnXxx(WPARAM, LPARAM) for ON_MESSAGE;
// void OnXxx() for ON_BN_CLICKED and ON_COMMAND.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, self_->OnPaint(); return 0;)
#define ON_WM_QUERYDRAGICON()                                                                                \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON, return reinterpret_cast<LRESULT>(self_->OnQueryDragIcon());)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, self_->OnTimer(static_cast<UINT_PTR>(wParam_)); return 0;)
#define ON_WM_ERASEBKGND()                                                                                   \
    AFX_MSG_ENTRY(WM_ERASEBKGND, return self_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam_)));)
#define ON_WM_LBUTTONDOWN()                                                                                  \
    AFX_MSG_ENTRY(WM_LBUTTONDOWN,                                                                            \
                  self_->OnLButtonDown(static_cast<UINT>(wParam_), AfxPointFromLParam(lParam_));             \
                  return 0;)
#define ON_WM_LBUTTONUP()                                                                                    \
    AFX_MSG_ENTRY(WM_LBUTTONUP, self_->OnLButtonUp(static_cast<UINT>(wParam_), AfxPointFromLParam(lParam_)); \
                  return 0;)
#define ON_WM_MOUSEMOVE()                                                                                    \
    AFX_MSG_ENTRY(WM_MOUSEMOVE, self_->OnMouseMove(static_cast<UINT>(wParam_), AfxPointFromLParam(lParam_)); \
                  return 0;)
#define ON_WM_SETCURSOR()                                                                                    \
    AFX_MSG_ENTRY(WM_SETCURSOR, return self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)), \
                                                          LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_HELPINFO()                                                                                     \
    AFX_MSG_ENTRY(WM_HELP, return self_->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam_));)
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, self_->OnSysColorChange(); return 0;)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, self_->OnDestroy(); return 0;)
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, return (self_->*(memberFxn))(wParam_, lParam_);)

#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),               \
     [](CCmdTarget* target_, WPARAM, LPARAM) -> LRESULT                                                      \
     {                                                                                                       \
         (static_cast<ThisClass*>(target_)->*(memberFxn))();                                                 \
         return 0;                                                                                           \
     }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)

inline CPoint AfxPointFromLParam(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// ---------------------------------------------------------------------------------------------

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // The first entry of the class chain's maps, most derived first, that matches.
    const AfxMsgMapEntry* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    static const AfxMsgMap* GetThisMessageMap();
    virtual const AfxMsgMap* GetMessageMap() const;
};

// ---------------------------------------------------------------------------------------------
// A window object holds the window handle. Subclassing routes the window's messages through
// WindowProc -> OnWndMsg (the one routing place: reflection to child controls, then the message
// map); what no handler takes goes to the window's previous procedure (Default).

class CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override; // destroys a window that is still attached

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The attached object, or a temporary one valid until the next idle time (AfxDeleteTempObjects).
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd); // attached object or none

    BOOL Attach(HWND hWndNew); // binds without subclassing
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd); // PreSubclassWindow, then our procedure in place of the window's
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    virtual BOOL DestroyWindow();

    // Window text, state, placement.
    void SetWindowText(const char* lpszString);
    int GetWindowText(char* lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const;
    void ClientToScreen(POINT* lpPoint) const;
    void ClientToScreen(RECT* lpRect) const;
    void ScreenToClient(POINT* lpPoint) const;
    void ScreenToClient(RECT* lpRect) const;
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw); // the window owns the region afterwards
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* SetFocus();
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    // Styles.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // nFlags non-zero: SetWindowPos with SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CFont* GetFont() const; // WM_GETFONT; a temporary object, none when the window has no font
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);

    // Timers and messages.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Routing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A control's own share of a message its parent received about it (WM_COMMAND, WM_NOTIFY,
    // WM_DRAWITEM, WM_CTLCOLOR...): TRUE when the control handled it, with the result in *pResult.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called by the modal loop for each message, from the target window up to the dialog.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void PreSubclassWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual void PostNcDestroy();
    // The window's previous procedure (or DefWindowProc) with the given message.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled, passed on to DefWindowProc.
    LRESULT Default();

    // Default handlers (each passes the message on with Default).
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnSysColorChange();
    afx_msg void OnDestroy();

    static LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

    WNDPROC m_pfnSuper = nullptr; // the window's procedure before subclassing
};

// ---------------------------------------------------------------------------------------------
// Dialog data exchange: DDX_Control binds a member to the dialog's control of that id by
// subclassing the control window with the member's class (once; later exchanges keep it).

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// A modal dialog from a dialog template of the resource module (AfxGetResourceHandle).
// DoModal answers what EndDialog was given (IDOK from OnOK, IDCANCEL from OnCancel; the close
// command and Escape reach OnCancel, except while the dialog's Cancel button is disabled), or -1
// when the template cannot be found or created.
class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(const char* lpszTemplateName, CWnd* pParentWnd = nullptr);

    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog(); // runs UpdateData(FALSE); TRUE: the dialog manager sets the focus
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual void OnOK();     // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* pDX);
    afx_msg void OnCancelCommand(); // IDCANCEL: OnCancel unless the Cancel button is disabled
    DECLARE_MESSAGE_MAP()

    const char* m_lpszTemplateName;
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_bModal = false;
    int m_nModalResult = -1;
};

// ---------------------------------------------------------------------------------------------
// Controls: thin wrappers over the control messages.

class CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    int GetCheck() const; // BM_GETCHECK
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const; // low byte of the window style
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct); // owner drawing; nothing by default
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
};

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    int SetStep(int nStep); // answers the previous step
    int SetPos(int nPos);   // answers the previous position
    int GetPos() const;
    int StepIt();
    int OffsetPos(int nPos);
};

class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    ~CToolTipCtrl() override;
    // A tooltip window owned by pParentWnd.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, const char* lpszText, const RECT* lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void UpdateTipText(const char* lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void RelayEvent(MSG* pMsg);
    void Activate(BOOL bActivate);
};
