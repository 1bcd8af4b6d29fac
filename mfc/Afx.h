// The setup program's window layer: application, dialogs, controls, GDI objects, 8-bit strings.
// All of it is 8-bit (the ...A functions of Windows), as the setup program is.
//
// Message maps. A class that handles messages declares DECLARE_MESSAGE_MAP() in its body and lists
// its handlers between BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP() in its source. A
// message is looked up in the class's own table first, then in its bases' tables; the first entry
// that matches calls its handler, and what no table takes goes to the window's own procedure.
// Handlers that want that default processing too call the base handler (CWnd::OnTimer(id), ...),
// which passes the message on. Control notifications reach the control's OnChildNotify first
// (owner drawing of CButton, for instance) and then the parent's table.
//
//     // MyDlg.h
//     class CMyDlg : public CDialog
//     {
//     public:
//         CMyDlg() : CDialog(IDD_MY) {}
//     protected:
//         void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_GO, m_btnGo); }
//         BOOL OnInitDialog() override;       // virtual, not in the map
//         void OnOK() override;               // IDOK and IDCANCEL come through CDialog's map
//         afx_msg void OnPaint();
//         afx_msg void OnTimer(UINT_PTR nIDEvent);
//         afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
//         afx_msg void OnBnClickedGo();
//         DECLARE_MESSAGE_MAP()
//         CButton m_btnGo;
//     };
//
//     // MyDlg.cpp
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_WM_TIMER()
//     ON_MESSAGE(WM_USER + 1, &CMyDlg::OnProgress)
//     ON_BN_CLICKED(IDC_GO, &CMyDlg::OnBnClickedGo)
//     END_MESSAGE_MAP()
//
//     void CMyDlg::OnTimer(UINT_PTR nIDEvent)
//     {
//         // ... then the default processing:
//         CDialog::OnTimer(nIDEvent);
//     }
//
// The entry macros are those of AfxWin.h (ON_WM_PAINT, ON_WM_QUERYDRAGICON, ON_WM_TIMER,
// ON_WM_ERASEBKGND, ON_WM_LBUTTONDOWN, ON_WM_LBUTTONUP, ON_WM_MOUSEMOVE, ON_WM_SETCURSOR,
// ON_WM_HELPINFO, ON_WM_SYSCOLORCHANGE, ON_WM_DESTROY, ON_MESSAGE, ON_CONTROL, ON_BN_CLICKED,
// ON_COMMAND), each with the handler signature listed there.
//
// Run-time class information: DECLARE_DYNAMIC(C) in the class, IMPLEMENT_DYNAMIC(C, Base) in its
// source, then p->IsKindOf(RUNTIME_CLASS(C)).
//
// Message boxes go through AfxShowMessageBox/AfxMessageBox, which a test answers with
// AfxSetMessageBoxHook.
#pragma once

#include "mfc/AfxCore.h"
#include "mfc/AfxGdi.h"
#include "mfc/AfxWin.h"
#include "mfc/AfxApp.h"
