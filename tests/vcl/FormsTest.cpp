// Forms and the application object: window classes, form creation, activation, the modal loop,
// timers, the application window and the error box.
#include "WindowTest.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using vcltest::MessageLog;
using vcltest::Pump;
using vcltest::PumpUntil;
using vcltest::TTestForm;

// Window class name of hwnd, cut at 63 characters.
std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// --- form creation ---

class TCreatedForm;
// Filled by CreateForm; the constructor compares it with this to tell whether the pointer was set
// before construction.
TCreatedForm* CreatedForm;
std::vector<std::string> creationSteps;

class TCreatedForm : public TTntForm
{
public:
    explicit TCreatedForm(TComponent* owner) : TTntForm(owner, "TCreatedForm")
    {
        creationSteps.push_back(CreatedForm == this ? "constructor sees its pointer"
                                                    : "constructor without pointer");
        // Assigned inside the constructor, yet the expected order shows it runs only after the
        // constructor ends.
        OnCreate = Closure(this, &TCreatedForm::FormCreate);
        creationSteps.push_back("constructor end");
    }
    void FormCreate(TObject* sender)
    {
        creationSteps.push_back(sender == this ? "OnCreate" : "OnCreate from elsewhere");
    }
};

TEST(Forms, CreateFormSetsThePointerFirstThenConstructsThenRunsOnCreate)
{
    creationSteps.clear();
    CreatedForm = nullptr;
    Application->CreateForm(CreatedForm);
    ASSERT_NE(CreatedForm, nullptr);
    EXPECT_EQ(creationSteps,
              (std::vector<std::string>{"constructor sees its pointer", "constructor end", "OnCreate"}));
    EXPECT_EQ(Application->MainForm(), CreatedForm) << "the first form created is the main form";
    EXPECT_EQ(ClassOf(CreatedForm->Handle()), "TCreatedForm");
    // GW_OWNER gives the owner window, which for forms must be the application window.
    EXPECT_EQ(GetWindow(CreatedForm->Handle(), GW_OWNER), Application->Handle())
        << "forms belong to the application window";
    EXPECT_FALSE(IsWindowVisible(CreatedForm->Handle())) << "created hidden";
    delete CreatedForm;
    // Deleting the main form clears MainForm.
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Forms, EachFormClassHasItsOwnWindowClassAndAUnicodeCaption)
{
    TTestForm a(Application, "TMainForm");
    TTestForm b(Application, "TCopyFileForm");
    EXPECT_EQ(ClassOf(a.Handle()), "TMainForm");
    EXPECT_EQ(ClassOf(b.Handle()), "TCopyFileForm");
    a.SetCaption(L"Zorvik Brisko \u4e2d\u6587");
    wchar_t text[64] = {};
    GetWindowTextW(a.Handle(), text, 64);
    EXPECT_STREQ(text, L"Zorvik Brisko \u4e2d\u6587");
    EXPECT_EQ(FindWindowA("TCopyFileForm", nullptr), b.Handle());
}

TEST(Forms, ApplicationWindowHasClassTApplicationAndTheTitleAsText)
{
    // Initialize is called before Handle so that the application window exists.
    Application->Initialize();
    HWND app = Application->Handle();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ClassOf(app), "TApplication");
    Application->SetTitle("Zorvik Brisko");
    EXPECT_EQ(FindWindowA("TApplication", "Zorvik Brisko"), app) << "another instance finds it by its title";
    // A new title renames the window, so the old title no longer finds it.
    Application->SetTitle("QX BRK Utility");
    EXPECT_EQ(FindWindowA("TApplication", "QX BRK Utility"), app);
    EXPECT_EQ(FindWindowA("TApplication", "Zorvik Brisko"), nullptr);
    EXPECT_EQ(Application->Title(), "QX BRK Utility");
    RECT r;
    GetWindowRect(app, &r);
    EXPECT_EQ(r.right - r.left, 0) << "it has no size of its own";
    std::string exe = Application->ExeName();
    // The last 12 characters are exactly "vcl_test.exe".
    EXPECT_EQ(exe.substr(exe.size() - 12), "vcl_test.exe");
}

TEST(Forms, FormsCentreOnTheDesktopWithTheirFrameFromTheBorderIcons)
{
    TTestForm form(Application);
    form.SetBounds(0, 0, 608, 454);
    form.SetPosition(poDesktopCenter);
    RECT r;
    GetWindowRect(form.Handle(), &r);
    // Centred on the virtual screen: left = (virtual width - 608) / 2 + virtual left, so 656 for a
    // single 1920-pixel screen at 0.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 608) / 2 + GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 454) / 2 + GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(r.right - r.left, 608);

    // Each case lists the style bits that must all be set and those that must all be clear;
    // minimize without a system menu shows no boxes at all.
    const struct
    {
        TBorderIcons icons;
        LONG present, absent;
    } cases[] = {
        {biSystemMenu | biMinimize, WS_SYSMENU | WS_MINIMIZEBOX, WS_MAXIMIZEBOX},
        {0, 0, WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
        {biMinimize, 0, WS_SYSMENU | WS_MINIMIZEBOX}, // no boxes without a system menu
    };
    for (const auto& c : cases)
    {
        form.SetBorderIcons(c.icons);
        LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
        EXPECT_EQ(style & c.present, c.present) << "icons " << c.icons;
        EXPECT_EQ(style & c.absent, 0) << "icons " << c.icons;
        GetWindowRect(form.Handle(), &r);
        EXPECT_EQ(r.right - r.left, 608) << "the outer size stays";
    }
}

TEST(Forms, OnCanResizeDecidesResizesFromOutsideButNotTheFormsOwnBounds)
{
    TTestForm form(Application);
    form.SetBounds(10, 10, 300, 200);
    bool allow = false;
    int asked = 0;
    // The handler may change the proposed width and decides whether the resize goes ahead; asked
    // counts each call.
    form.OnCanResize = [&](TObject*, int& width, int&, bool& resize)
    {
        ++asked;
        if (allow)
            width = 350;
        resize = allow;
    };
    form.Show();
    // The user drags the frame: refused.
    SetWindowPos(form.Handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(asked, 1);
    // A handler that allows it may change the size.
    allow = true;
    SetWindowPos(form.Handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 350);
    EXPECT_EQ(form.Width(), 350);
    // The program's own sizing is not asked.
    allow = false;
    asked = 0;
    // Sizing from code bypasses the handler, so asked stays 0 and the new size holds.
    form.SetBounds(10, 10, 320, 240);
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(asked, 0);
}

TEST(Forms, OnActivateRunsOnEveryActivation)
{
    TTestForm main(Application, "TActivateMain");
    TTestForm other(Application, "TActivateOther");
    int activations = 0;
    main.OnActivate = [&](TObject*) { ++activations; };
    main.Show();
    EXPECT_TRUE(PumpUntil([&] { return activations == 1; })) << "the first showing: " << activations;
    other.Show();
    PumpUntil([&] { return GetForegroundWindow() == other.Handle(); });
    // Each round moves the activation away and back, which must add exactly one activation, so the
    // count equals the round number.
    for (int round = 2; round <= 4; ++round)
    {
        SetForegroundWindow(other.Handle());
        PumpUntil([&] { return GetForegroundWindow() == other.Handle(); });
        SetForegroundWindow(main.Handle());
        EXPECT_TRUE(PumpUntil([&] { return activations == round; }))
            << "coming back from another window, round " << round << ": " << activations << " activations";
    }
    Pump(20);
    // Extra pumping must bring no activation the test did not cause.
    EXPECT_EQ(activations, 4) << "no activation without a return";
}

TEST(Forms, OverriddenWndProcSeesCloseFirst)
{
    // As the main window does for close-to-tray: a WM_CLOSE that WndProc keeps never closes.
    class TKeepOpen : public TTestForm
    {
    public:
        TKeepOpen() : TTestForm(Application, "TKeepOpen") {}
        bool keep = true;
        int kept = 0;
        // Returning early on WM_CLOSE swallows the message before the form handles it, so OnClose
        // does not run and the form stays visible.
        void WndProc(TMessage& m) override
        {
            if (m.Msg == WM_CLOSE && keep)
            {
                ++kept;
                return;
            }
            TTestForm::WndProc(m);
        }
    } form;
    int closes = 0;
    form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form.Show();
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.kept, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    form.keep = false;
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(IsWindowVisible(form.Handle())) << "a form other than the main form hides";
    // The form that is not the main form closes by hiding; its window still exists.
    EXPECT_TRUE(IsWindow(form.Handle()));
}

TEST(Forms, OnCloseWithCaNoneKeepsTheFormOpen)
{
    TTestForm form(Application);
    form.OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

// --- the modal loop ---

class TDeviceForm : public TTestForm
{
public:
    TDeviceForm() : TTestForm(Application, "TDeviceForm") {}
    int deviceChanges = 0;
    // Swallows WM_DEVICECHANGE with result 0 and counts it; every other message goes on to the
    // normal dispatch.
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_DEVICECHANGE)
        {
            ++deviceChanges;
            m.Result = 0;
            return;
        }
        TTestForm::Dispatch(m);
    }
};

TEST(ModalForms, NestedShowModalKeepsTheMainTimerTickingAndDeviceMessagesArriving)
{
    TDeviceForm main;
    // A 10 ms timer owned by main, which must keep ticking inside both nested modal loops.
    TTimer* timer = new TTimer(&main);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(10);
    main.Show();
    Pump(20);

    TTestForm outer(Application, "TOuterModal");
    TTestForm inner(Application, "TInnerModal");
    std::vector<std::string> log;
    int outerActivations = 0, innerActivations = 0;
    inner.OnActivate = [&](TObject*)
    {
        ++innerActivations;
        log.push_back(std::string("inner: main ") +
                      (IsWindowEnabled(main.Handle()) ? "enabled" : "disabled") + ", outer " +
                      (IsWindowEnabled(outer.Handle()) ? "enabled" : "disabled"));
        int before = ticks;
        log.push_back(PumpUntil([&] { return ticks > before; }) ? "inner: timer ticked"
                                                                : "inner: timer stopped");
        // Posted, not sent, so the close is handled by the modal loop once this handler has
        // returned.
        PostMessageW(inner.Handle(), WM_CLOSE, 0, 0);
    };
    outer.OnActivate = [&](TObject*)
    {
        ++outerActivations;
        log.push_back(std::string("outer: main ") +
                      (IsWindowEnabled(main.Handle()) ? "enabled" : "disabled"));
        int before = ticks;
        log.push_back(PumpUntil([&] { return ticks > before; }) ? "outer: timer ticked"
                                                                : "outer: timer stopped");
        // Sent while main is disabled by the outer showing; a disabled window still gets sent
        // messages, so the count reaches 1.
        SendMessageW(main.Handle(), WM_DEVICECHANGE, 7, 0);
        int result = inner.ShowModal();
        log.push_back("inner returned " + std::to_string(result));
        log.push_back(std::string("outer: main ") +
                      (IsWindowEnabled(main.Handle()) ? "enabled" : "disabled") + ", outer " +
                      (IsWindowEnabled(outer.Handle()) ? "enabled" : "disabled"));
        PostMessageW(outer.Handle(), WM_CLOSE, 0, 0);
    };
    int result = outer.ShowModal();
    // A showing ended by WM_CLOSE returns mrCancel, which is 2, as the "inner returned 2" entry
    // shows.
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"outer: main disabled", "outer: timer ticked",
                                             "inner: main disabled, outer disabled", "inner: timer ticked",
                                             "inner returned 2", "outer: main disabled, outer enabled"}));
    EXPECT_EQ(main.deviceChanges, 1);
    EXPECT_EQ(outerActivations, 1);
    EXPECT_EQ(innerActivations, 1);
    EXPECT_TRUE(IsWindowEnabled(main.Handle())) << "enabled again after the showing";
    EXPECT_FALSE(IsWindowVisible(outer.Handle()));
    EXPECT_FALSE(outer.Showing());
}

TEST(ModalForms, ACloseThatArrivesDuringOnActivateEndsTheShowingWhenTheHandlerReturns)
{
    // The close is posted during OnActivate and either waits in the queue or is pumped inside the
    // handler; in both cases the showing must end only after the handler returns, with result 2
    // and one OnClose.
    const struct
    {
        const char* name;
        bool pumpAfterPosting;
    } cases[] = {{"close waits in the queue", false}, {"close handled inside the handler", true}};
    for (const auto& c : cases)
    {
        TTestForm form(Application, "TJobForm");
        std::vector<std::string> log;
        int closes = 0;
        form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
        form.OnActivate = [&](TObject*)
        {
            log.push_back(std::string("job: showing ") + (form.Showing() ? "yes" : "no"));
            PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
            if (c.pumpAfterPosting)
                PumpUntil([&] { return form.ModalResult() != mrNone; });
            log.push_back("job ends");
        };
        int result = form.ShowModal();
        log.push_back("returned " + std::to_string(result));
        EXPECT_EQ(log, (std::vector<std::string>{"job: showing yes", "job ends", "returned 2"})) << c.name;
        EXPECT_EQ(closes, 1) << c.name;
        EXPECT_FALSE(form.Showing()) << c.name;
    }
}

TEST(ModalForms, AnActivationInsideOnActivateDoesNotRunTheJobAgain)
{
    TTestForm form(Application, "TJobForm");
    int activations = 0;
    form.OnActivate = [&](TObject*)
    {
        ++activations;
        // Another window takes the activation and gives it back, as a closing message box does.
        TTestForm box(Application, "TBoxLike");
        box.Show();
        Pump(10);
        SetActiveWindow(form.Handle());
        Pump(10);
        box.Hide();
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    };
    form.ShowModal();
    EXPECT_EQ(activations, 1);
}

TEST(ModalForms, ShowModalOfAVisibleFormIsRefused)
{
    TTestForm form(Application);
    form.Show();
    // ShowModal of a form already visible throws Exception.
    EXPECT_THROW(form.ShowModal(), Exception);
}

// --- timers ---

TEST(Timers, TickOnlyWhileEnabledWithAnIntervalAboveZero)
{
    // The name, enabled flag and interval of each case; ticks tells whether at least one tick is
    // expected.
    const struct
    {
        const char* name;
        bool enabled;
        unsigned interval;
        bool ticks;
    } cases[] = {{"enabled, 10 ms", true, 10, true},
                 {"interval 0 never ticks", true, 0, false},
                 {"disabled", false, 10, false}};
    for (const auto& c : cases)
    {
        TTimer timer(nullptr);
        int count = 0;
        timer.OnTimer = [&](TObject* sender)
        {
            EXPECT_EQ(sender, &timer);
            ++count;
        };
        timer.SetEnabled(c.enabled);
        timer.SetInterval(c.interval);
        if (c.ticks)
            EXPECT_TRUE(PumpUntil([&] { return count > 0; })) << c.name << ": no tick";
        else
        {
            // For the cases that must not tick, 150 ms of pumping with no tick is the proof.
            Pump(150);
            EXPECT_EQ(count, 0) << c.name;
        }
    }
}

TEST(Timers, DefaultIsEnabledAtOneSecondAndStopsWhenDisabled)
{
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    timer.SetInterval(10);
    ASSERT_TRUE(PumpUntil([&] { return count > 0; }));
    timer.SetEnabled(false);
    // The short pump lets a tick already queued arrive before the count is noted.
    Pump(20);
    int stopped = count;
    Pump(100);
    EXPECT_EQ(count, stopped);
}

// --- errors ---

TEST(Errors, ShowExceptionShowsTheMessageWithAFinalPointUnderTheTitle)
{
    Application->SetTitle("Zorvik BRK Tray");
    const struct
    {
        // A message without an ending point gets one; text already ending in '.' or '?' stays as
        // it is, and an empty text stays empty.
        std::wstring message, shown;
    } cases[] = {{L"Disk full", L"Disk full."}, {L"Done.", L"Done."}, {L"Really?", L"Really?"}, {L"", L""}};
    for (const auto& c : cases)
    {
        MessageLog prompts;
        Application->ShowException(Exception(c.message));
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, c.shown);
        EXPECT_EQ(prompts.boxes[0].caption, L"Zorvik BRK Tray");
        EXPECT_TRUE(prompts.boxes[0].flags & MB_ICONERROR);
    }
    // The narrow-string constructor yields the same wide message.
    EXPECT_EQ(Exception(std::string("ansi text")).Message(), L"ansi text");
}

TEST(Errors, AnExceptionInAnEventHandlerShowsTheErrorBoxAndTheProgramGoesOn)
{
    TTestForm form(Application);
    TTntButton* button = new TTntButton(&form);
    button->Place(&form, 8, 8, 80, 25);
    button->OnClick = [](TObject*) { throw Exception(L"Cannot open the file"); };
    TTntButton* foreign = new TTntButton(&form);
    foreign->Place(&form, 8, 40, 80, 25);
    // A thrown value that is not an Exception still ends in the error box, shown with an empty
    // text.
    foreign->OnClick = [](TObject*) { throw 42; };
    MessageLog prompts;
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    SendMessageW(foreign->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[0].text, L"Cannot open the file.");
    EXPECT_EQ(prompts.boxes[1].text, L"") << "a foreign exception shows with an empty message";
}

TEST(Prompts, HooksAnswerMessageBoxesAndTheFolderBrowser)
{
    std::vector<std::string> asked;
    // The hooks answer the prompts and record what they were asked, so no real box or folder
    // browser opens.
    UserPrompts().MessageA = [&](HWND, const std::string& text, const std::string& caption, UINT flags)
    {
        asked.push_back(caption + ": " + text + " " + std::to_string(flags));
        return IDOK;
    };
    UserPrompts().SelectDirectory =
        [&](const std::wstring& caption, const std::wstring& root, std::wstring& dir)
    {
        asked.push_back(testsupport::Narrow(caption) + " root '" + testsupport::Narrow(root) + "' from '" +
                        testsupport::Narrow(dir) + "'");
        dir = L"D:\\Photos";
        return true;
    };
    EXPECT_EQ(UserMessageBoxA(nullptr, "Get chip information fail !", "Error", MB_ICONERROR), IDOK);
    std::wstring dir;
    EXPECT_TRUE(WideSelectDirectory(L"Select a new folder for Backup", L"", dir));
    EXPECT_EQ(dir, L"D:\\Photos");
    // The 16 is MB_ICONERROR passed through unchanged; root and start folder both arrive empty.
    EXPECT_EQ(asked, (std::vector<std::string>{"Error: Get chip information fail ! 16",
                                               "Select a new folder for Backup root '' from ''"}));
    // The hooks are reset so later tests get the default prompts.
    UserPrompts() = {};
}

} // namespace

namespace
{

TEST(Forms, TabMovesTheFocusToTheNextControlAndEnterPressesAButton)
{
    TTestForm form(Application, "TKeyboardForm");
    TTntButton* first = new TTntButton(&form);
    first->Place(&form, 8, 8, 80, 25);
    TTntButton* second = new TTntButton(&form);
    second->Place(&form, 8, 40, 80, 25);
    int pressed = 0;
    second->OnClick = [&](TObject*) { ++pressed; };
    form.Show();
    Pump(20);
    first->SetFocus();
    // Posted, not sent, so the keys go through the queue like real key presses; the test waits
    // until the focus has moved.
    PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(first->Handle(), WM_KEYUP, VK_TAB, 0);
    EXPECT_TRUE(PumpUntil([&] { return second->Focused(); }));
    PostMessageW(second->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(second->Handle(), WM_KEYUP, VK_RETURN, 0);
    EXPECT_TRUE(PumpUntil([&] { return pressed > 0; }));
    Pump(20);
    // The extra pump must not press the button a second time: one Enter press gives exactly one
    // click.
    EXPECT_EQ(pressed, 1);
}

TEST(Errors, AnExceptionInATimerHandlerShowsTheErrorBox)
{
    MessageLog prompts;
    TTimer timer(nullptr);
    timer.OnTimer = [&](TObject*)
    {
        // The timer is disabled before throwing so it raises the error only once.
        timer.SetEnabled(false);
        throw Exception(L"Tick failed");
    };
    timer.SetInterval(10);
    ASSERT_TRUE(PumpUntil([&] { return !prompts.boxes.empty(); }));
    EXPECT_EQ(prompts.boxes[0].text, L"Tick failed.");
}

} // namespace
