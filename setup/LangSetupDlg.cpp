/*
 * Drives the skinned wizard window. OnInitDialog binds the controls, then loads the pictures and
 * texts, shapes the window to its background and places the controls, in that order. The Install
 * or Remove button starts a worker thread running SetupThreadProc, which reads the settings, runs
 * the install or uninstall steps and posts WM_SETUP_PROGRESS at its start and its end.
 * OnSetupProgress then switches the controls from Ready to Running to Finished on the dialog's own
 * thread. While the worker runs, a timer moves the progress bar toward 95, and the finished
 * message sets it to 100. OnOK ends the dialog only once Finish is shown, and then records whether
 * to start the installed program.
 */
#include "setup/LangSetupDlg.h"

#include "setup/Resource.h"
#include "setup/SetupInfo.h"
#include "setup/SetupSteps.h"
#include "setup/SetupSystem.h"

#include <cstring>
#include <vector>

namespace
{

// Timer id shared by SetTimer, KillTimer and the check in OnTimer; a timer with any other id is
// passed on untouched.
const UINT_PTR kProgressTimer = 100;
// With a step of 5, the bar climbs from 0 to 95 in 19 ticks, about 3.8 seconds, and then waits at
// 95 for the worker to finish.
const UINT kProgressPeriodMs = 200;
// Background pixels of exactly this colour are left out of the window's region, which gives the
// window its shape; in the 32-bit rows that GetDIBits returns, this colour reads as 0xFF00FF.
const COLORREF kKeyColour = RGB(255, 0, 255);
const COLORREF kPanelColour = RGB(71, 93, 173); // shown where no background picture loaded
// The labels draw the language library's 8-bit texts; a font of the system's own character set
// decodes them in the system's code page, where the Western set would turn Chinese and Japanese
// into Latin letters.
const BYTE kLabelCharSet = DEFAULT_CHARSET;

// Static rather than on the caller's stack, because CreateThread returns before the worker has
// copied the block.
SetupThreadParams s_threadParams;

// A text of the language library; empty when the id is missing.
CString LanguageText(UINT id, int bufferSize)
{
    // The buffer holds 1024 bytes, and bufferSize caps the text at bufferSize - 1 characters: 127
    // for a button, 1023 for a message. With no language library loaded, every text is empty.
    char buffer[1024] = "";
    if (!g_hLangDll || !LoadStringA(g_hLangDll, id, buffer, bufferSize))
        buffer[0] = '\0';
    return CString(buffer);
}

const int kButtonTextSize = 128;
const int kMessageTextSize = 1024;

} // namespace

BEGIN_MESSAGE_MAP(CLangSetupDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BTN_INSTALL, &CLangSetupDlg::OnBnClickedInstall)
ON_MESSAGE(WM_SETUP_PROGRESS, &CLangSetupDlg::OnSetupProgress)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_BTN_CLOSE, &CLangSetupDlg::OnBnClickedClose)
END_MESSAGE_MAP()

CLangSetupDlg::CLangSetupDlg(const char* setupFolder, BOOL bUninstall, CWnd* pParent)
    : CDialog(IDD_LANGSETUP_DIALOG, pParent), m_bmBackground(), m_hBackground(nullptr),
      m_bUninstall(bUninstall), m_bInstallFinished(FALSE)
{
    // The icon comes from the resource module, not from the language library; OnPaint and
    // OnQueryDragIcon use it while the window is minimised.
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    // A folder longer than MAX_PATH - 1 characters is cut; both the settings lookup and the worker
    // use this copy.
    lstrcpynA(m_szSetupFolder, setupFolder, MAX_PATH);
    // The caption stays empty until InitTexts fills it.
    m_szCaption[0] = '\0';
}

CLangSetupDlg::~CLangSetupDlg()
{
    // The background belongs to the dialog once LoadSkinBitmaps has loaded it; if loading failed,
    // there is nothing to free.
    if (m_hBackground)
        DeleteObject(m_hBackground);
}

void CLangSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHK_LAUNCH, m_chkLaunch);
    DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_LBL_TITLE, m_lblTitle);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_LBL_MESSAGE, m_lblMessage);
    DDX_Control(pDX, IDOK, m_btnFinish);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_LBL_HEADING, m_lblHeading);
    DDX_Control(pDX, IDC_BTN_INSTALL, m_btnInstall);
}

BOOL CLangSetupDlg::OnInitDialog()
{
    // This call runs DoDataExchange, which attaches the member controls to the template's windows;
    // every step below works through those members, so it must come first.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // The window takes the background's size before the controls are placed in it.
    LoadSkinBitmaps();
    InitTexts();
    ShapeWindowFromBitmap();
    LayoutControls();
    return TRUE;
}

void CLangSetupDlg::LoadSkinBitmaps()
{
    m_hBackground = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_BACKGROUND));
    // A missing picture is reported but does not stop the dialog: the window keeps the template's
    // rectangle, and OnEraseBkgnd paints kPanelColour instead.
    if (!m_hBackground)
        AfxMessageBox("Error loading bitmap", MB_OK);

    m_btnClose.LoadBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, 0, IDB_CLOSE_DISABLED, 0);
    m_btnInstall.LoadBitmaps(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, 0, 0);
    m_btnFinish.LoadBitmaps(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, 0, 0);
    m_btnCancel.LoadBitmaps(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, 0, 0);
    m_chkLaunch.LoadBitmaps(IDB_CHECK_UNCHECKED, IDB_CHECK_UNCHECKED, IDB_CHECK_UNCHECKED, IDB_CHECK_CHECKED,
                            0, 0);
}

void CLangSetupDlg::InitTexts()
{
    char iniPath[MAX_PATH];
    // When the settings path does not fit, ComposePath refuses it and the fixed name is used;
    // GetPrivateProfileStringA also falls back to that name when the file or the key is missing.
    if (ComposePath(iniPath, m_szSetupFolder, kSetupIniFile))
        GetPrivateProfileStringA("Startup", "AppName", "Zorvik Brisko", m_szCaption, MAX_PATH, iniPath);
    else
        lstrcpynA(m_szCaption, "Zorvik Brisko", MAX_PATH); // no settings file can be named
    // An AppName key that is present but empty leaves the caption empty, and then no suffix is
    // added either.
    if (m_szCaption[0])
    {
        const char* suffix = m_bUninstall ? " - Uninstallation Wizard" : " - Installation Wizard";
        // strncat adds at most the room that is left: a 250-character name leaves 9 characters,
        // which gives " - Instal".
        strncat(m_szCaption, suffix, MAX_PATH - 1 - strlen(m_szCaption)); // a long name cuts the suffix
    }

    m_lblTitle.SetText(m_szCaption)
        .SetTextColor(RGB(85, 0, 0))
        .SetFontName("Arial", kLabelCharSet)
        .SetFontSize(11)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
    SetWindowText(m_szCaption);

    CString action, heading, message;
    if (!m_bUninstall)
    {
        action = LanguageText(IDS_INSTALL, kButtonTextSize);
        heading = LanguageText(IDS_INSTALL_READY_HEADING, kMessageTextSize);
        message = LanguageText(IDS_INSTALL_READY_MESSAGE, kMessageTextSize);
        // Only an install ever shows the launch box, so only then does the box get a text.
        m_chkLaunch.SetWindowText(LanguageText(IDS_LAUNCH, kMessageTextSize));
    }
    else
    {
        action = LanguageText(IDS_REMOVE, kButtonTextSize);
        heading = LanguageText(IDS_REMOVE_READY_HEADING, kMessageTextSize);
        message = LanguageText(IDS_REMOVE_READY_MESSAGE, kMessageTextSize);
    }
    CString finish = LanguageText(IDS_FINISH, kButtonTextSize);
    CString cancel = LanguageText(IDS_CANCEL, kButtonTextSize);

    m_btnInstall.SetWindowText(action);
    m_btnFinish.SetWindowText(finish);
    m_btnCancel.SetWindowText(cancel);

    m_lblHeading.SetText(heading)
        .SetTextColor(RGB(255, 255, 255))
        .SetFontName("Arial", kLabelCharSet)
        .SetFontSize(10)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
    m_lblMessage.SetText(message)
        .SetTextColor(RGB(255, 255, 255))
        .SetFontName("Arial", kLabelCharSet)
        .SetFontSize(9)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
}

void CLangSetupDlg::ShapeWindowFromBitmap()
{
    int width = 0;
    int height = 0;
    // GetObjectA also stores the picture's size in m_bmBackground, and OnEraseBkgnd uses that size
    // for its copy.
    if (m_hBackground && GetObjectA(m_hBackground, sizeof m_bmBackground, &m_bmBackground))
    {
        width = m_bmBackground.bmWidth;
        height = m_bmBackground.bmHeight;

        // The pixels, read once as 32-bit rows from the top.
        CClientDC dc(this);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        HGDIOBJ previous = memory.SelectObject(m_hBackground);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height asks for the rows top-down, so row y of the vector is row y of the
        // window.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The size_t cast keeps width * height from overflowing int before the vector is sized.
        std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
        memory.SelectObject(previous); // GetDIBits wants the bitmap selected nowhere
        GetDIBits(dc, m_hBackground, 0, height, pixels.data(), &info, DIB_RGB_COLORS);

        // One rectangle per run of pixels that are not the key colour; the key colour makes holes.
        const DWORD key =
            (GetRValue(kKeyColour) << 16) | (GetGValue(kKeyColour) << 8) | GetBValue(kKeyColour);
        // The region starts empty and each run is ORed into it. For example, a row of width 10
        // whose pixels 0 to 2 are the key colour and 3 to 9 are not adds the rectangle from (3, y)
        // to (10, y + 1).
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (int y = 0; y < height; ++y)
        {
            const DWORD* row = &pixels[static_cast<size_t>(y) * width];
            int x = 0;
            while (x < width)
            {
                // Masking drops the top byte of each 32-bit pixel, so only the colour is compared.
                while (x < width && (row[x] & 0xFFFFFF) == key)
                    ++x;
                int x0 = x;
                while (x < width && (row[x] & 0xFFFFFF) != key)
                    ++x;
                // When a row ends in the key colour, x0 equals x and no empty rectangle is added.
                if (x > x0)
                {
                    HRGN run = CreateRectRgn(x0, y, x, y + 1);
                    CombineRgn(region, region, run, RGN_OR);
                    DeleteObject(run);
                }
            }
        }
        SetWindowRgn(region, TRUE); // the window owns the region from here on
    }
    else
    {
        // No picture: the template's own size and a plain rectangle.
        CRect window;
        GetWindowRect(&window);
        width = window.Width();
        height = window.Height();
    }

    // Centres the window on the primary screen: a screen 1024 pixels wide and a window 600 wide
    // give left = 512 - 300 = 212.
    int left = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    int top = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    ::SetWindowPos(m_hWnd, HWND_TOP, left, top, width, height, 0);
}

void CLangSetupDlg::LayoutControls()
{
    CRect client;
    GetClientRect(&client);
    // Positions are fixed pixel offsets from the left edge and from the client width. With cw =
    // 600, the title is 540 wide, Install and Finish share x = 328, and Cancel sits at x = 467.
    const int cw = client.right;
    m_lblTitle.SetWindowPos(nullptr, 14, 7, cw - 60, 15, SWP_NOZORDER);
    m_lblHeading.SetWindowPos(nullptr, 35, 55, cw - 70, 35, SWP_NOZORDER);
    m_lblMessage.SetWindowPos(nullptr, 200, 170, cw - 230, 60, SWP_NOZORDER);
    m_btnClose.MoveAndSizeToBitmap(cw - 32, 11);
    m_btnInstall.MoveAndSizeToBitmap(cw - 272, 380);
    m_btnFinish.MoveAndSizeToBitmap(cw - 272, 380);
    // Finish sits in Install's place and stays hidden until the worker reports the end; OnOK tests
    // its visibility.
    m_btnFinish.ShowWindow(SW_HIDE);
    m_btnCancel.MoveAndSizeToBitmap(cw - 133, 380);
    m_chkLaunch.MoveAndSizeToBitmap(200, 235);
    // The launch box and the progress bar share the area under the message and both start hidden;
    // OnSetupProgress shows one or the other.
    m_chkLaunch.ShowWindow(SW_HIDE);
    m_progress.SetWindowPos(nullptr, 205, 235, cw - 245, 30, SWP_NOZORDER | SWP_HIDEWINDOW);
}

void CLangSetupDlg::OnPaint()
{
    // Only the minimised window draws its icon here; otherwise the dialog paints normally, and its
    // background comes from OnEraseBkgnd.
    if (IsIconic())
    {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect client;
        GetClientRect(&client);
        // The + 1 rounds odd leftovers up, so a 32-pixel icon in a 37-pixel area gets x = 3.
        int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    }
    else
        CDialog::OnPaint();
}

HCURSOR CLangSetupDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CLangSetupDlg::OnEraseBkgnd(CDC* pDC)
{
    if (!m_hBackground)
    {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, kPanelColour);
        // Returning TRUE marks the background as erased, so the default erase never paints over
        // the panel or the picture.
        return TRUE;
    }
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    HGDIOBJ previous = memory.SelectObject(m_hBackground);
    // The picture is copied at its own size from the top-left corner; the window region has
    // already cut away the key-colour pixels.
    pDC->BitBlt(0, 0, m_bmBackground.bmWidth, m_bmBackground.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return TRUE;
}

void CLangSetupDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A press on the background (or a label, which lets it through) moves the borderless window.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(nFlags, point);
}

void CLangSetupDlg::OnBnClickedInstall()
{
    // The flag the dialog was built with decides between install and removal; after this, the
    // dialog learns of the worker only through WM_SETUP_PROGRESS.
    HANDLE thread = StartSetupThread(m_bUninstall);
    if (thread)
        CloseHandle(thread); // the worker runs on its own; nothing waits for it
}

HANDLE CLangSetupDlg::StartSetupThread(BOOL bUninstall)
{
    // The folder is cut at MAX_PATH - 1 characters, like the dialog's own copy.
    lstrcpynA(s_threadParams.szFolder, m_szSetupFolder, MAX_PATH);
    // The worker only posts to this handle and never touches the controls, so every control change
    // happens on the dialog's thread.
    s_threadParams.hDialog = m_hWnd;
    s_threadParams.bUninstall = bUninstall;
    // Answers nullptr when the thread cannot be created; then no progress message ever arrives and
    // the dialog stays Ready.
    return CreateThread(nullptr, 0, SetupThreadProc, &s_threadParams, 0, nullptr);
}

DWORD WINAPI SetupThreadProc(LPVOID parameter)
{
    // Copied on entry, so from then on the worker works on its own block.
    const SetupThreadParams params = *static_cast<const SetupThreadParams*>(parameter);
    SetupInfo info;
    ReadSetupIni(params.szFolder, &info);
    if (params.bUninstall)
    {
        // Posted, not sent, so the worker never waits for the dialog; posted messages keep their
        // order, so the start is handled before the end.
        PostMessageA(params.hDialog, WM_SETUP_PROGRESS, SetupRemovalStarted, 0);
        DoUninstall(&info);
        // The end is posted whatever the steps did, since they report nothing back.
        PostMessageA(params.hDialog, WM_SETUP_PROGRESS, SetupRemovalFinished, 1);
    }
    else
    {
        PostMessageA(params.hDialog, WM_SETUP_PROGRESS, SetupInstallStarted, 0);
        DoInstall(params.szFolder, &info);
        PostMessageA(params.hDialog, WM_SETUP_PROGRESS, SetupInstallFinished, 1);
    }
    return 1;
}

LRESULT CLangSetupDlg::OnSetupProgress(WPARAM wParam, LPARAM /*lParam*/)
{
    switch (wParam)
    {
    case SetupInstallStarted:
    case SetupRemovalStarted:
    {
        bool install = wParam == SetupInstallStarted;
        m_progress.SetRange(0, 100);
        m_progress.SetStep(5);
        m_progress.SetPos(0);
        m_progress.ShowWindow(SW_SHOW);
        // Install, Cancel and the close box stay disabled for the whole run, so none of them can
        // end the wizard while the worker works.
        m_btnInstall.EnableWindow(FALSE);
        m_btnCancel.EnableWindow(FALSE);
        m_btnClose.EnableWindow(FALSE);
        m_lblHeading.SetText(LanguageText(install ? IDS_INSTALL_RUNNING_HEADING : IDS_REMOVE_RUNNING_HEADING,
                                          kMessageTextSize));
        m_lblMessage.SetText(LanguageText(install ? IDS_INSTALL_RUNNING_MESSAGE : IDS_REMOVE_RUNNING_MESSAGE,
                                          kMessageTextSize));
        SetTimer(kProgressTimer, kProgressPeriodMs);
        break;
    }
    case SetupInstallFinished:
    case SetupRemovalFinished:
    {
        bool install = wParam == SetupInstallFinished;
        // The timer stops first, so no step can land after the bar is set to 100.
        KillTimer(kProgressTimer);
        m_progress.SetPos(100);
        // Only an install swaps the bar for the launch box; after a removal, the full bar stays on
        // screen.
        if (install)
        {
            // OnOK reads this to decide whether the launch box counts.
            m_bInstallFinished = TRUE;
            m_progress.ShowWindow(SW_HIDE);
            m_chkLaunch.ShowWindow(SW_SHOW);
            m_chkLaunch.SetCheck(1);
        }
        m_lblHeading.SetText(
            LanguageText(install ? IDS_INSTALL_DONE_HEADING : IDS_REMOVE_DONE_HEADING, kMessageTextSize));
        m_lblMessage.SetText(LanguageText(IDS_DONE_MESSAGE, kMessageTextSize));
        // Cancel stays disabled; from here, Finish and the close box are the only ways out.
        m_btnInstall.ShowWindow(SW_HIDE);
        m_btnCancel.EnableWindow(FALSE);
        m_btnClose.EnableWindow(TRUE);
        m_btnFinish.ShowWindow(SW_SHOW);
        break;
    }
    // Any other state value is ignored.
    default:
        break;
    }
    return 0;
}

void CLangSetupDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The bar stops at 95: from 90, one more step reaches 95, and after that only the finished
    // message moves it to 100.
    if (nIDEvent == kProgressTimer && m_progress.GetPos() < 95)
        m_progress.StepIt();
    CDialog::OnTimer(nIDEvent);
}

void CLangSetupDlg::OnBnClickedClose()
{
    // Goes through the system close command, the same path a title-bar close box takes.
    SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CLangSetupDlg::OnOK()
{
    // Enter reaches here as IDOK in every state; only Finish, shown at the end, ends the wizard, so
    // that a running install or removal is never cut off.
    if (!m_btnFinish.IsWindowVisible())
        return;
    // After a removal, g_bLaunchApp keeps its earlier value; after an install, it becomes 1 or 0
    // from the check box.
    if (m_bInstallFinished)
        g_bLaunchApp = m_chkLaunch.GetCheck() ? 1 : 0;
    CDialog::OnOK();
}
