// The start-up of the main window: the configured caption, the single-instance rule, the button
// timer, the fonts, the language, close-to-tray and the device-change routing.
#include "tests/app/MainFormFixture.h"

#include <gtest/gtest.h>

using namespace apptest;

// Start builds the form from the fixture's data folder, so kTestCaption from the device
// configuration reaches both the form caption (widened to UTF-16) and the narrow application
// title, and ExeDir is the folder of the running test program.
TEST_F(MainFormTest, CaptionAndTitleComeFromTheDeviceConfiguration)
{
    TMainForm* f = Start();
    EXPECT_EQ(testsupport::Widen(kTestCaption), f->Caption());
    EXPECT_EQ(kTestCaption, Application->Title());
    EXPECT_EQ(ExeFolder(), f->ExeDir);
    // The test program carries no version block.
    EXPECT_EQ(" 0.0.0.0", f->VersionText);
    // The label adds "Version" in front of VersionText, whose leading blank gives the space
    // between them.
    EXPECT_EQ(L"Version 0.0.0.0", f->LabelVersion->Caption());
    EXPECT_EQ(L"Disk is not found.", f->LabelDiskStatus->Caption());
}

// An empty configuration leaves the interval at 300; an explicit 0 still leaves the timer enabled
// but with no interval it does not fire.
TEST_F(MainFormTest, TheButtonTimerTakesTheConfiguredInterval)
{
    struct Case
    {
        const char* name;
        std::string config;
        unsigned interval;
    };
    const Case cases[] = {
        {"the default", "", 300},
        {"configured", "BtnGpioVisitGapMilSec=1000\r\n", 1000},
        {"zero never ticks", "BtnGpioVisitGapMilSec=0\r\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The caption line is appended after the case's own line, so each scrambled qconfig.inis
        // keeps kTestCaption and only the interval key differs between cases.
        WriteData(L"qconfig.inis", ScrambledConfig(c.config + "MainFormCaption=" + kTestCaption + "\r\n"));
        TMainForm* f = Start();
        EXPECT_TRUE(f->TimerGpioBtn->Enabled());
        EXPECT_EQ(c.interval, f->TimerGpioBtn->Interval());
    }
}

// The first instance has stored files and the Run value; they are removed before the second start,
// so any of them found afterwards could only have been written by the second instance.
TEST_F(MainFormTest, ASecondInstanceReadsAndWritesNothing)
{
    CreateRunKey();
    TSettingValues stored;
    stored.StartupWithWindows = 1;
    stored.PictureExt = 1, stored.AllExt = 0;
    WriteData(L"Setting.txt", SettingFileBytes(stored));
    WriteData(L"Host.txt", PathListBytes({{true, L"C:\\a\\"}}));
    TMainForm* first = Start();
    ASSERT_FALSE(first->IsSecondInstance());
    // Clearing Form detaches the first form from the fixture, so the next Start leaves it alive
    // and the test deletes it itself at the end.
    Form = nullptr; // kept running beside the second

    testsupport::RemoveTree(DataPath(L"Setting.txt"));
    testsupport::RemoveTree(DataPath(L"Host.txt"));
    testsupport::RemoveTree(DataPath(L"Device.txt"));
    DeleteRunValue();

    // Although the stored settings asked for start with Windows, the second instance loads no host
    // entries, starts no timer, shows no tray icon and recreates none of the removed files or the
    // Run value.
    TMainForm* second = Start();
    EXPECT_TRUE(second->IsSecondInstance());
    EXPECT_EQ(0, second->ListViewHost->Items()->Count());
    EXPECT_FALSE(second->TimerGpioBtn->Enabled());
    EXPECT_FALSE(second->TrayIcon1->Visible());
    EXPECT_FALSE(testsupport::FileExists(DataPath(L"Setting.txt")));
    EXPECT_FALSE(testsupport::FileExists(DataPath(L"Host.txt")));
    EXPECT_FALSE(testsupport::FileExists(DataPath(L"Device.txt")));
    EXPECT_FALSE(ReadRunValue().Found);
    // The second form is stopped before the first is deleted, so the third start sees no other
    // instance.
    Stop();
    delete first;

    // Once the first has gone, a new start is a first instance again.
    Application->SetTitle(kTestCaption);
    EXPECT_FALSE(Start()->IsSecondInstance());
}

// Language index 5 selects Language\German.ini, read as UTF-16 with its byte-order mark; only the
// keys it lists change, so GroupBox4 and the first list column keep their built-in English texts.
TEST_F(MainFormTest, TheCreationHandlerSetsFontsAndAppliesTheStoredLanguage)
{
    TSettingValues german;
    german.Language = 5;
    WriteData(L"Setting.txt", SettingFileBytes(german));
    WriteData(
        L"Language\\German.ini",
        Utf16Bytes(
            L"\xFEFF\r\nbtnBackup.Caption=Sichern\r\nErrTitle=Fehler\r\nGroupBox3.Caption=Rechner\r\n"));
    TMainForm* f = Start();

    EXPECT_EQ(L"Sichern", f->btnBackup->Caption());
    EXPECT_EQ(L"Fehler", f->Texts.ErrTitle);
    EXPECT_EQ(L"Rechner", f->GroupBox3->Caption());
    EXPECT_EQ(L"USB Device", f->GroupBox4->Caption()) << "built-in text without the blanks of the form";
    EXPECT_EQ(L"Path", f->ListViewHost->Columns()->Items(0)->Caption());

    // These controls get Times New Roman while the form itself keeps MS Sans Serif, so the font is
    // set on each control rather than taken from the form.
    for (TWinControl* c :
         std::vector<TWinControl*>{f->ComboBoxLanguage, f->PageControl1, f->GroupBox1, f->ListViewHost,
                                   f->btnHostDel, f->LabelVersion, f->CheckBoxOthersExt})
        EXPECT_EQ(L"Times New Roman", c->Font()->Name());
    EXPECT_EQ(9, f->PageControl1->Font()->Size());
    EXPECT_EQ(L"MS Sans Serif", f->Font()->Name());
}

// Index 3 has no language file in the data folder, so the texts stay English, yet the change
// handler saves Setting.txt at once with Language=3 and every other value at its default.
TEST_F(MainFormTest, ChoosingALanguageWithoutFileKeepsTheTextsAndStoresTheIndex)
{
    TMainForm* f = Start();
    ASSERT_EQ(L"Error", f->Texts.ErrTitle);
    f->ComboBoxLanguage->SetItemIndex(3);
    f->ComboBoxLanguageChange(f->ComboBoxLanguage);
    EXPECT_EQ(L"Error", f->Texts.ErrTitle);
    TSettingValues japanese;
    japanese.Language = 3;
    EXPECT_EQ(SettingFileBytes(japanese), ReadData(L"Setting.txt"));
}

// The outer size is 608 by 454; the frame offers minimise and the system menu but no maximise, and
// a resize request through SetWindowPos is held at that size.
TEST_F(MainFormTest, TheWindowHasAFixedSize)
{
    TMainForm* f = Start();
    EXPECT_EQ(608, f->Width());
    EXPECT_EQ(454, f->Height());
    LONG style = GetWindowLongW(f->Handle(), GWL_STYLE);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    // As a drag of the frame would.
    SetWindowPos(f->Handle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(f->Handle(), &r);
    EXPECT_EQ(608, r.right - r.left);
    EXPECT_EQ(454, r.bottom - r.top);
}

// Setting.txt is removed before the close so that any save would show as a new file.
TEST_F(MainFormTest, CloseToTrayKeepsTheWindowAndSavesNothing)
{
    TMainForm* f = Start();
    f->CheckBoxClsToSysTray->SetChecked(true);
    testsupport::RemoveTree(DataPath(L"Setting.txt"));
    // Shown as the message loop shows it.
    ShowWindow(Application->Handle(), SW_SHOWNOACTIVATE);
    f->Show();

    // With the option on, WM_CLOSE minimises and hides the application window and hides the form,
    // but the form stays alive and the tray icon visible.
    SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(f->Handle())) << "the window is not closed";
    EXPECT_TRUE(IsIconic(Application->Handle())) << "the program is minimised";
    EXPECT_FALSE(IsWindowVisible(Application->Handle())) << "without its taskbar button";
    EXPECT_FALSE(IsWindowVisible(f->Handle())) << "the window goes with it";
    EXPECT_TRUE(f->TrayIcon1->Visible()) << "the icon stays";
    EXPECT_FALSE(testsupport::FileExists(DataPath(L"Setting.txt")));
    // Restoring from the tray icon un-minimises the application and shows the form again.
    f->TrayIcon1->Restore();
    EXPECT_FALSE(IsIconic(Application->Handle()));
    EXPECT_TRUE(IsWindowVisible(f->Handle())) << "the icon brings it back";

    // Without the option a close saves everything.
    f->CheckBoxClsToSysTray->SetChecked(false);
    testsupport::RemoveTree(DataPath(L"Setting.txt"));
    SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
    // With the option off the close saves all controls; the unchecked box is stored too, so the
    // file equals the defaults.
    EXPECT_EQ(SettingFileBytes(TSettingValues()), ReadData(L"Setting.txt"));
    ShowWindow(Application->Handle(), SW_HIDE);
}

// Whichever page was active, FormActivate returns the page control to page 0.
TEST_F(MainFormTest, ActivationShowsTheFirstPage)
{
    TMainForm* f = Start();
    f->PageControl1->SetActivePageIndex(2);
    f->FormActivate(f);
    EXPECT_EQ(0, f->PageControl1->ActivePageIndex());
}

// The window procedure returns 0 for each device-change event code in the list.
TEST_F(MainFormTest, DeviceChangeMessagesAreAnsweredWithZero)
{
    TMainForm* f = Start();
    for (WPARAM event : {WPARAM(0x8004), WPARAM(0x0007), WPARAM(0x8000), WPARAM(0x8001)})
        EXPECT_EQ(0, SendMessageW(f->Handle(), WM_DEVICECHANGE, event, 0)) << "event " << event;
}

// EXPECT_EXIT runs the block in a child process that must end with exit code 0; that child writes
// Setting.txt in the shared data folder, which the parent then reads.
TEST_F(MainFormTest, TheTrayMenusCloseSavesAndEndsTheProcessWhateverTheOption)
{
    // The process ends inside CloseClick, so it runs in a child process of the test.
    EXPECT_EXIT(
        {
            TMainForm* f = Start();
            f->CheckBoxClsToSysTray->SetChecked(true);
            f->CheckBoxOthersExt->SetChecked(true);
            f->edtOthersExt->SetText(L"saved on close"); // no handler: only a save stores it
            f->CloseClick(f->Close);
        },
        ::testing::ExitedWithCode(0), "");
    // The file holds the edit text that no handler had stored and ClsToSysTray=1, so the tray
    // menu's close saved every control and ended the process even with close-to-tray on.
    TSettingValues expected;
    expected.AllExt = 0, expected.OthersExt = 1, expected.OthersExtString = "saved on close";
    expected.ClsToSysTray = 1;
    EXPECT_EQ(SettingFileBytes(expected), ReadData(L"Setting.txt"));
}
