// The modal dialog: template from the resource module, our own modal loop (so that every window
// of the dialog sees its messages in PreTranslateMessage first), data exchange.
#include "mfc/AfxApp.h"
#include "mfc/AfxInternal.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace
{

// The dialog whose window is being created on this thread; its dialog procedure attaches the
// window to it at the first message.
thread_local CDialog* t_creating = nullptr;

void InitCommonControlClasses()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    done = true;
}

} // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND hWndCtrl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (hWndCtrl)
        rControl.SubclassWindow(hWndCtrl);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(const char* lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, MAKEINTRESOURCEA(5)); // RT_DIALOG
    HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const void* pTemplate = hTemplate ? ::LockResource(hTemplate) : nullptr;
    if (!pTemplate)
        return -1;
    InitCommonControlClasses();

    HWND hWndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    m_bModal = true;
    m_nModalResult = -1;

    t_creating = this;
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, static_cast<const DLGTEMPLATE*>(pTemplate), hWndOwner,
                                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    t_creating = nullptr;
    if (!hWnd || !m_hWnd)
    {
        m_bModal = false;
        if (hWnd)
            ::DestroyWindow(hWnd);
        return -1;
    }

    // The owner takes no input while the dialog runs.
    bool bOwnerDisabled = false;
    if (hWndOwner && ::IsWindowEnabled(hWndOwner))
    {
        ::EnableWindow(hWndOwner, FALSE);
        bOwnerDisabled = true;
    }

    if (m_bModal && !IsWindowVisible())
        ShowWindow(SW_SHOWNORMAL);
    while (m_bModal && m_hWnd)
    {
        MSG msg;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            AfxDeleteTempObjects(); // idle
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam)); // the loop above ours must see it too
            break;
        }
        if (got == -1)
            break;
        // From the target window up to the dialog; the first that takes the message ends its way.
        bool taken = false;
        for (HWND h = msg.hwnd; h && !taken; h = (h == m_hWnd) ? nullptr : ::GetParent(h))
        {
            CWnd* pWnd = FromHandlePermanent(h);
            taken = pWnd && pWnd->PreTranslateMessage(&msg);
        }
        if (!taken)
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_bModal = false;

    if (bOwnerDisabled)
        ::EnableWindow(hWndOwner, TRUE);
    if (m_hWnd)
    {
        // Hidden first, so that activation goes back to the owner and not to another program.
        if (hWndOwner)
        {
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
            if (::GetActiveWindow() == m_hWnd)
                ::SetActiveWindow(hWndOwner);
        }
        DestroyWindow();
    }
    AfxDeleteTempObjects();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bModal)
    {
        m_bModal = false;
        PostMessage(WM_NULL); // wake the modal loop when it waits
    }
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnCancelCommand()
{
    // Escape and the close command arrive as IDCANCEL as well; like the Windows dialog manager
    // (and unlike Wine's), a disabled Cancel button turns them into a beep.
    HWND hWndCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (hWndCancel && !::IsWindowEnabled(hWndCancel))
    {
        ::MessageBeep(0);
        return;
    }
    OnCancel();
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_INITDIALOG)
    {
        *pResult = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard navigation of the dialog (Tab, Enter, Escape, mnemonics).
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!FromHandlePermanent(hWnd) && t_creating)
    {
        CDialog* pDlg = t_creating;
        t_creating = nullptr;
        pDlg->SubclassWindow(hWnd);
        // Attached at WM_INITDIALOG itself (no message came before): answer it here.
        if (message == WM_INITDIALOG)
        {
            LRESULT result = 0;
            pDlg->OnWndMsg(message, wParam, lParam, &result);
            return result;
        }
    }
    return FALSE; // everything else went through the window procedure already
}
