// The wizard: a borderless skinned dialog that runs the install or the uninstall on a worker
// thread and shows its three states, Ready, Running and Finished.
#pragma once

#include "mfc/Afx.h"
#include "setup/BmpBtnCtrl.h"
#include "setup/Label.h"

// Posted by the worker to the dialog: wParam a SetupState, lParam 0 with a start state, 1 with a
// finished one.
const UINT WM_SETUP_PROGRESS = WM_USER + 100;

enum SetupState
{
    SetupInstallStarted = 1,
    SetupInstallFinished = 2,
    SetupRemovalStarted = 4,
    SetupRemovalFinished = 5,
};

struct SetupThreadParams
{
    char szFolder[MAX_PATH];
    HWND hDialog;
    BOOL bUninstall;
};

#ifndef _WIN64
static_assert(sizeof(SetupThreadParams) == 268, "a 260-byte folder, a window handle and a 32-bit flag");
#endif

DWORD WINAPI SetupThreadProc(LPVOID parameter);

class CLangSetupDlg : public CDialog
{
public:
    CLangSetupDlg(const char* setupFolder, BOOL bUninstall, CWnd* pParent = nullptr);
    ~CLangSetupDlg() override;

    HANDLE StartSetupThread(BOOL bUninstall);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void LoadSkinBitmaps();
    void InitTexts();
    void ShapeWindowFromBitmap();
    void LayoutControls();

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnBnClickedInstall();
    afx_msg LRESULT OnSetupProgress(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnBnClickedClose();
    DECLARE_MESSAGE_MAP()

    BITMAP m_bmBackground;
    HBITMAP m_hBackground;
    char m_szSetupFolder[MAX_PATH];
    char m_szCaption[MAX_PATH];
    BOOL m_bUninstall;
    BOOL m_bInstallFinished;
    CBmpBtnCtrl m_chkLaunch;
    CBmpBtnCtrl m_btnClose;
    CLabel m_lblTitle;
    CProgressCtrl m_progress;
    CLabel m_lblMessage;
    CBmpBtnCtrl m_btnFinish;
    CBmpBtnCtrl m_btnCancel;
    CLabel m_lblHeading;
    CBmpBtnCtrl m_btnInstall;
    HICON m_hIcon;
};
