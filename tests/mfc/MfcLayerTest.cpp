// The window layer: strings, command line, run-time classes, message boxes, message maps and the
// modal dialog, with real windows under Wine.
#include "mfc/Afx.h"
#include "setup/BmpBtnCtrl.h"
#include "setup/Label.h"
#include "tests/mfc/SkinIds.h"
#include "tests/mfc/SkinModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using mfctest::MessageBoxAnswers;
using mfctest::ParentWindow;
using mfctest::PumpMessages;
using mfctest::SkinModule;

namespace
{

TEST(CStringTest, ComparesFindsFormatsAndLoads)
{
    // Compare is case-sensitive and CompareNoCase is not. Find gives a zero-based index: '.' in
    // "Setup.EXE" is at 5, and "exe" is found only in a lowered copy, at 6.
    CString s("Setup.EXE");
    EXPECT_EQ(0, s.CompareNoCase("setup.exe"));
    EXPECT_NE(0, s.Compare("setup.exe"));
    EXPECT_EQ(5, s.Find('.'));
    EXPECT_EQ(-1, s.Find("exe"));
    // The copy matters because MakeLower changes the string it is called on. Without the copy, s
    // would become "setup.exe" and the Mid/Right checks for "EXE" would fail.
    EXPECT_EQ(6, CString(s).MakeLower().Find("exe"));
    EXPECT_STREQ("Setup", s.Left(5));
    EXPECT_STREQ("EXE", s.Mid(6));
    EXPECT_STREQ("EXE", s.Right(3));

    CString f;
    // "%03d" pads 7 with zeros to three digits, giving "007".
    f.Format("%s-%03d", "id", 7);
    EXPECT_STREQ("id-007", f);
    EXPECT_STREQ("a-b", CString("a") + "-" + CString("b"));

    // Load makes the copied test library the resource handle, so LoadString reads that library's
    // string table. It holds id 7 but not id 8.
    SkinModule skin;
    skin.Load();
    CString loaded;
    EXPECT_TRUE(loaded.LoadString(7));
    EXPECT_STREQ("Text from the table", loaded);
    EXPECT_FALSE(loaded.LoadString(8));
    // A failed LoadString leaves the string empty, not holding the text of the earlier load.
    EXPECT_TRUE(loaded.IsEmpty());
}

// ---------------------------------------------------------------------------------------------

struct ParamCall
{
    // The argument as ParseParam receives it, after at most one leading '-' or '/' is removed.
    std::string param;
    // TRUE when a leading '-' or '/' was removed.
    BOOL flag;
    // TRUE only for the final argument.
    BOOL last;
    // Needed so EXPECT_EQ can compare whole vectors of recorded calls.
    bool operator==(const ParamCall& o) const { return param == o.param && flag == o.flag && last == o.last; }
};

// Lets gtest print a call readably when a vector comparison fails.
void PrintTo(const ParamCall& c, std::ostream* os)
{
    *os << "{\"" << c.param << "\", " << c.flag << ", " << c.last << "}";
}

// Records every ParseParam call instead of acting on it, so a test can check what the parser
// passed on and in what order.
class RecordingCommandLine : public CCommandLineInfo
{
public:
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        calls.push_back({pszParam, bFlag, bLast});
    }
    std::vector<ParamCall> calls;
};

// In these cases only the first character is stripped: "--s" gives "-s", "//x" gives "/x", and "-"
// gives an empty flagged parameter. An empty list makes no calls at all.
TEST(CommandLineTest, EachArgumentLosesOneLeadingDashOrSlash)
{
    const struct
    {
        std::vector<const char*> args;
        std::vector<ParamCall> expected;
    } cases[] = {
        {{}, {}},
        {{"delpkg"}, {{"delpkg", FALSE, TRUE}}},
        {{"/DELPKG"}, {{"DELPKG", TRUE, TRUE}}},
        {{"-S"}, {{"S", TRUE, TRUE}}},
        {{"--s"}, {{"-s", TRUE, TRUE}}},
        {{"//x"}, {{"/x", TRUE, TRUE}}},
        {{"-"}, {{"", TRUE, TRUE}}},
        {{"s", "/delpkg", "other"}, {{"s", FALSE, FALSE}, {"delpkg", TRUE, FALSE}, {"other", FALSE, TRUE}}},
    };
    for (const auto& c : cases)
    {
        // argv[0] stands for the program itself and never shows up among the recorded calls.
        std::vector<char*> argv = {const_cast<char*>("setup.exe")};
        std::string joined;
        for (const char* a : c.args)
        {
            argv.push_back(const_cast<char*>(a));
            // Kept only for the failure message.
            joined += std::string(a) + " ";
        }
        RecordingCommandLine info;
        CWinApp::ParseArguments(info, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(c.expected, info.calls) << "arguments: " << joined;
    }
}

TEST(CommandLineTest, ParseCommandLineReadsTheProgramsOwnArguments)
{
    // __argc and __argv are the C runtime's copies of the process arguments, which
    // ParseCommandLine is expected to parse the same way ParseArguments parses an explicit list.
    CWinApp app("Parse test");
    RecordingCommandLine info;
    app.ParseCommandLine(info);
    ASSERT_EQ(static_cast<size_t>(__argc - 1), info.calls.size());
    for (int i = 1; i < __argc; ++i)
    {
        std::string arg = __argv[i];
        bool flag = arg[0] == '-' || arg[0] == '/';
        EXPECT_EQ((ParamCall{flag ? arg.substr(1) : arg, flag, i == __argc - 1}), info.calls[i - 1]) << arg;
    }
}

// ---------------------------------------------------------------------------------------------

class EntryApp : public CWinApp
{
public:
    // Returning FALSE ends startup early, yet AfxWinMain is still expected to call ExitInstance
    // and return its 42.
    BOOL InitInstance() override
    {
        ranInit = true;
        return FALSE;
    }
    int ExitInstance() override { return 42; }
    bool ranInit = false;
};

TEST(WinAppTest, EntryRunsInitInstanceThenExitInstanceForItsResult)
{
    EntryApp app;
    // Constructing a CWinApp makes it the object AfxGetApp returns.
    EXPECT_EQ(&app, AfxGetApp());
    HINSTANCE self = ::GetModuleHandleA(nullptr);
    EXPECT_EQ(42, AfxWinMain(self, nullptr, const_cast<char*>(""), SW_SHOWNORMAL));
    EXPECT_TRUE(app.ranInit);
    EXPECT_EQ(self, app.m_hInstance);
    EXPECT_EQ(self, AfxGetResourceHandle()) << "the program's own file unless chosen otherwise";
    // With no name passed to the constructor, the name is the executable's file name without its
    // extension.
    EXPECT_STREQ("mfc_layer_test", app.m_pszAppName) << "no name given: the program's file name";
}

// IsKindOf succeeds for the object's own class and every class up its base chain, and fails for
// sibling classes such as CStatic for a button.
TEST(RuntimeClassTest, IsKindOfFollowsTheClassChain)
{
    CBmpBtnCtrl button;
    CLabel label;
    CDialog dialog(IDD_TEST);
    const struct
    {
        const char* name;
        const CObject* object;
        const CRuntimeClass* cls;
        bool expected;
    } cases[] = {
        {"button is CBmpBtnCtrl", &button, RUNTIME_CLASS(CBmpBtnCtrl), true},
        {"button is CButton", &button, RUNTIME_CLASS(CButton), true},
        {"button is CWnd", &button, RUNTIME_CLASS(CWnd), true},
        {"button is CObject", &button, RUNTIME_CLASS(CObject), true},
        {"button is not CStatic", &button, RUNTIME_CLASS(CStatic), false},
        {"label is CStatic", &label, RUNTIME_CLASS(CStatic), true},
        {"label is not CButton", &label, RUNTIME_CLASS(CButton), false},
        {"dialog is CWnd", &dialog, RUNTIME_CLASS(CWnd), true},
        {"dialog is not CBmpBtnCtrl", &dialog, RUNTIME_CLASS(CBmpBtnCtrl), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.object->IsKindOf(c.cls) != FALSE) << c.name;
    EXPECT_STREQ("CBmpBtnCtrl", button.GetRuntimeClass()->m_lpszClassName);
}

// ---------------------------------------------------------------------------------------------

TEST(MessageBoxTest, TheHookAnswersBoxesOfEveryThread)
{
    // The hook covers the whole process and records each box in call order. The worker is joined
    // before the third box, so the order of the three records is fixed.
    MessageBoxAnswers answers(IDYES);
    EXPECT_EQ(IDYES,
              AfxShowMessageBox(nullptr, "Fail to write the Run registry key!", "Fail", MB_ICONWARNING));
    std::thread worker([] { AfxShowMessageBox(nullptr, "from the worker", "Fail", MB_OK); });
    worker.join();
    {
        // The app lives in its own scope so that AfxMessageBox has an application name to use as
        // the caption.
        CWinApp app("Brisko Test");
        EXPECT_EQ(IDYES, AfxMessageBox("Error loading bitmap", MB_OK));
    }
    ASSERT_EQ(3u, answers.Seen().size());
    EXPECT_EQ("Fail to write the Run registry key!", answers.Seen()[0].text);
    EXPECT_EQ("Fail", answers.Seen()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), answers.Seen()[0].type);
    EXPECT_EQ("from the worker", answers.Seen()[1].text);
    EXPECT_EQ("Error loading bitmap", answers.Seen()[2].text);
    EXPECT_EQ("Brisko Test", answers.Seen()[2].caption)
        << "AfxMessageBox is titled with the application name";
}

// ---------------------------------------------------------------------------------------------
// Message maps on a real window whose own procedure counts what reaches it.

int g_reachedTimer = 0;
// Together with g_reachedTimer, counts messages that the subclassing object let through to the
// window's original procedure.
int g_reachedApp = 0;

LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
        ++g_reachedTimer;
    if (message == WM_APP + 1)
        ++g_reachedApp;
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

// Registers the class once per process, then creates a new small popup window on each call.
HWND MakeCountingWindow()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CountingProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "MfcCounting";
        ::RegisterClassA(&wc);
        registered = true;
    }
    return ::CreateWindowExA(0, "MfcCounting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

class BaseHandlers : public CWnd
{
public:
    std::vector<std::string> log;

protected:
    // Logs and then calls the default processing, which is how the timer reaches CountingProc.
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        log.push_back("base timer " + std::to_string(nIDEvent));
        CWnd::OnTimer(nIDEvent);
    }
    // The sum becomes SendMessage's result through ON_MESSAGE: 10 + 2 gives 12.
    afx_msg LRESULT OnApp(WPARAM wParam, LPARAM lParam)
    {
        log.push_back("base app");
        return wParam + lParam;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseHandlers, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 1, &BaseHandlers::OnApp)
END_MESSAGE_MAP()

class DerivedHandlers : public BaseHandlers
{
protected:
    // Takes the timer itself, without the default processing.
    afx_msg void OnTimer(UINT_PTR nIDEvent) { log.push_back("derived timer " + std::to_string(nIDEvent)); }
    DECLARE_MESSAGE_MAP()
};

// Only WM_TIMER is mapped here, so WM_APP + 1 is looked up in and served by BaseHandlers' map.
BEGIN_MESSAGE_MAP(DerivedHandlers, BaseHandlers)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageMapTest, HandlersOfTheMostDerivedMapWinAndDefaultPassesOn)
{
    // The counters are globals, so they are reset before each window is checked.
    g_reachedTimer = g_reachedApp = 0;
    BaseHandlers base;
    // Subclassing routes the window's messages through the object's message map before the
    // original procedure.
    ASSERT_TRUE(base.SubclassWindow(MakeCountingWindow()));
    base.SendMessage(WM_TIMER, 5);
    EXPECT_EQ(1, g_reachedTimer) << "the base handler called the default processing";
    EXPECT_EQ(12, base.SendMessage(WM_APP + 1, 10, 2)) << "ON_MESSAGE answers the handler's result";
    EXPECT_EQ(0, g_reachedApp) << "a handled message does not reach the window's own procedure";

    g_reachedTimer = 0;
    DerivedHandlers derived;
    ASSERT_TRUE(derived.SubclassWindow(MakeCountingWindow()));
    derived.SendMessage(WM_TIMER, 6);
    // The derived handler skips the default processing, so nothing reaches CountingProc.
    EXPECT_EQ(0, g_reachedTimer);
    EXPECT_EQ(30, derived.SendMessage(WM_APP + 1, 10, 20)) << "the base map still serves the derived class";
    // WM_APP + 2 appears in neither map, so nothing is logged for it.
    derived.SendMessage(WM_APP + 2);
    EXPECT_THAT(base.log, ::testing::ElementsAre("base timer 5", "base app"));
    EXPECT_THAT(derived.log, ::testing::ElementsAre("derived timer 6", "base app"));
}

TEST(MessageMapTest, ADestroyedWindowLetsGoOfItsObject)
{
    BaseHandlers wnd;
    HWND h = MakeCountingWindow();
    // Subclassing also registers the object as the permanent owner of the handle, which
    // FromHandlePermanent looks up.
    ASSERT_TRUE(wnd.SubclassWindow(h));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(h));
    EXPECT_FALSE(BaseHandlers().SubclassWindow(h)) << "a window belongs to one object";
    ::DestroyWindow(h);
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

// ---------------------------------------------------------------------------------------------
// The modal dialog, driven by a script that runs once the dialog's loop is up.

const UINT WM_RUN_SCRIPT = WM_APP + 20;

// Counts how often WM_APP + 30 passes through its PreTranslateMessage.
class RecordingButton : public CButton
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_APP + 30)
            ++preTranslated;
        return CButton::PreTranslateMessage(pMsg);
    }
    int preTranslated = 0;
};

// OnInitDialog posts WM_RUN_SCRIPT, so the script runs from inside DoModal's loop and decides how
// the dialog ends.
class ScriptDialog : public CDialog
{
public:
    // The IDD_TEST template comes from the skin library, which the fixture loads in SetUp.
    ScriptDialog() : CDialog(IDD_TEST) {}
    std::function<void(ScriptDialog&)> script;
    std::vector<std::string> log;
    RecordingButton m_push;
    CStatic m_label;
    CProgressCtrl m_progress;
    // Set in OnInitDialog when all three members are already attached to their controls.
    bool boundAtInit = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        // Each DDX_Control attaches a member to the child with that id. The test expects this done
        // by the time CDialog::OnInitDialog returns.
        DDX_Control(pDX, IDC_PUSH, m_push);
        DDX_Control(pDX, IDC_LABEL, m_label);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        boundAtInit = m_push.m_hWnd == ::GetDlgItem(m_hWnd, IDC_PUSH) &&
                      CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_LABEL)) == &m_label &&
                      m_progress.m_hWnd;
        log.push_back("init");
        // The message is posted rather than the script being called directly. That way the script
        // runs only once the modal loop dispatches it; called directly, it would run before the
        // loop started.
        PostMessage(WM_RUN_SCRIPT);
        return TRUE;
    }
    void OnOK() override
    {
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    afx_msg void OnPush() { log.push_back("push clicked"); }
    afx_msg LRESULT OnRunScript(WPARAM, LPARAM)
    {
        if (script)
            script(*this);
        return 0;
    }
    // The timer id doubles as the result: EndLater(d, 77) sets timer 77, which ends the dialog
    // with 77. Killing the timer first keeps it from firing again.
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        KillTimer(nIDEvent);
        EndDialog(static_cast<int>(nIDEvent));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptDialog, CDialog)
ON_BN_CLICKED(IDC_PUSH, &ScriptDialog::OnPush)
ON_MESSAGE(WM_RUN_SCRIPT, &ScriptDialog::OnRunScript)
ON_WM_TIMER()
END_MESSAGE_MAP()

// Ends the dialog with `result` after a while, when nothing else did.
void EndLater(ScriptDialog& dlg, int result)
{
    // 300 ms gives messages queued by the script time to be handled before this fallback ends the
    // dialog.
    dlg.SetTimer(static_cast<UINT_PTR>(result), 300);
}

class DialogTest : public ::testing::Test
{
protected:
    // Loading in SetUp lets each dialog find its template. The skin is unloaded when the fixture
    // is destroyed.
    void SetUp() override { skin_.Load(); }
    SkinModule skin_;
};

TEST_F(DialogTest, EachWayOutEndsWithItsResult)
{
    const struct
    {
        const char* name;
        std::function<void(ScriptDialog&)> script;
        INT_PTR result;
        std::vector<std::string> log;
    } cases[] = {
        {"OK button",
         [](ScriptDialog& d) { ::SendMessageA(::GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0); },
         IDOK,
         {"init", "ok"}},
        {"Cancel button",
         [](ScriptDialog& d) { ::SendMessageA(::GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0); },
         IDCANCEL,
         {"init", "cancel"}},
        {"close command",
         [](ScriptDialog& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); },
         IDCANCEL,
         {"init", "cancel"}},
        {"Escape key",
         [](ScriptDialog& d) { d.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); },
         IDCANCEL,
         {"init", "cancel"}},
        {"close command while Cancel is disabled",
         [](ScriptDialog& d)
         {
             ::EnableWindow(::GetDlgItem(d.m_hWnd, IDCANCEL), FALSE);
             // With Cancel disabled, neither the close command nor Escape is expected to end the
             // dialog. The log stays at "init" until the timer ends it with 77.
             d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
             d.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
             EndLater(d, 77);
         },
         77,
         {"init"}},
        {"a control's click reaches the map",
         [](ScriptDialog& d)
         {
             ::SendMessageA(::GetDlgItem(d.m_hWnd, IDC_PUSH), BM_CLICK, 0, 0);
             // The click is sent synchronously, so "push clicked" is logged before the dialog ends
             // with 5.
             d.EndDialog(5);
         },
         5,
         {"init", "push clicked"}},
    };
    for (const auto& c : cases)
    {
        // Each case uses a fresh dialog, so logs and bindings never carry over.
        ScriptDialog dlg;
        dlg.script = c.script;
        EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
        EXPECT_EQ(c.log, dlg.log) << c.name;
        EXPECT_TRUE(dlg.boundAtInit) << c.name << ": controls bound before OnInitDialog's own work";
        // After DoModal returns, the dialog and its bound controls must have let go of their
        // destroyed windows.
        EXPECT_EQ(nullptr, dlg.m_hWnd) << c.name << ": the window is gone";
        EXPECT_EQ(nullptr, dlg.m_push.m_hWnd) << c.name;
    }
}

TEST_F(DialogTest, ControlsOfTheDialogWorkThroughTheirClasses)
{
    ScriptDialog dlg;
    int position = -1;
    dlg.script = [&](ScriptDialog& d)
    {
        // Range 0 to 100 with step 5, starting at 0: two StepIt calls give 10.
        d.m_progress.SetRange(0, 100);
        d.m_progress.SetStep(5);
        d.m_progress.SetPos(0);
        d.m_progress.StepIt();
        d.m_progress.StepIt();
        position = d.m_progress.GetPos();
        d.m_label.SetWindowText("changed");
        // A message posted to a control passes the control's PreTranslateMessage in the modal loop.
        d.m_push.PostMessage(WM_APP + 30);
        // Nothing else ends this dialog. The 300 ms delay lets the posted WM_APP + 30 pass through
        // the loop first.
        EndLater(d, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(10, position);
    // Exactly once: the posted message passed the control's PreTranslateMessage a single time.
    EXPECT_EQ(1, dlg.m_push.preTranslated);
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRuns)
{
    ParentWindow owner;
    class OwnedDialog : public ScriptDialog
    {
    public:
        // Setting m_pParentWnd makes this window the owner that DoModal disables while it runs.
        explicit OwnedDialog(CWnd* pOwner) { m_pParentWnd = pOwner; }
    };
    OwnedDialog dlg(owner.Wnd());
    bool ownerEnabledDuring = true;
    HWND ownerOfDialog = nullptr;
    dlg.script = [&](ScriptDialog& d)
    {
        // Read inside the script, which means while the modal loop is running.
        ownerEnabledDuring = ::IsWindowEnabled(owner.Hwnd()) != FALSE;
        ownerOfDialog = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(owner.Hwnd(), ownerOfDialog);
    EXPECT_TRUE(::IsWindowEnabled(owner.Hwnd())) << "enabled again afterwards";
}

TEST_F(DialogTest, AMissingTemplateGivesMinusOne)
{
    // 4242 names no template in the skin library, so DoModal fails with -1.
    CDialog dlg(4242);
    EXPECT_EQ(-1, dlg.DoModal());
}

// ---------------------------------------------------------------------------------------------

TEST(GdiTest, PointFontHeightIsTheScreenHeightOfThosePoints)
{
    HDC screen = ::GetDC(nullptr);
    // LOGPIXELSY is the screen's vertical pixels per logical inch.
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    for (int points : {8, 9, 10, 11, 24})
    {
        CFont font;
        // CreatePointFont takes tenths of a point. The expected height is negative, meaning
        // character height: 10 points at 96 dpi gives -MulDiv(10, 96, 72), which is -13.
        ASSERT_TRUE(font.CreatePointFont(points * 10, "Arial")) << points;
        LOGFONTA lf{};
        font.GetLogFont(&lf);
        EXPECT_EQ(-::MulDiv(points, dpi, 72), lf.lfHeight) << points << " points";
        EXPECT_STREQ("Arial", lf.lfFaceName);
    }
}

TEST(ToolTipTest, TheToolOfAWindowTakesItsText)
{
    ParentWindow parent;
    CWnd button;
    // A real push button, id 11, that the tool tip describes.
    button.SubclassWindow(parent.AddChild("BUTTON", "b", BS_PUSHBUTTON, 5, 5, 60, 20, 11));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(parent.Wnd()));
    ASSERT_TRUE(tip.AddTool(&button, "first"));
    // Replaces the text given to AddTool; ToolTipText reads it back from the control.
    tip.UpdateTipText("second", &button);

    EXPECT_EQ("second", mfctest::ToolTipText(tip, button));
}

} // namespace
