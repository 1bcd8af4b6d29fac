// The notification-area icon: minimising to it and restoring from it, its mouse actions and menu.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vcltest::Pump;
using vcltest::PumpUntil;

// The forward declaration lets the global pointer exist before the class, and CreateForm in SetUp
// fills it.
class TTrayForm;
TTrayForm* TrayForm;

class TTrayForm : public TTntForm
{
public:
    explicit TTrayForm(TComponent* owner) : TTntForm(owner, "TTrayForm")
    {
        SetBounds(0, 0, 300, 200);
        SetBorderIcons(biSystemMenu | biMinimize);
        // Counting activations lets a test tell whether a restore really activated the form.
        OnActivate = [this](TObject*) { ++activations; };
        TrayIcon1 = new TTrayIcon(this);
        TntPopupMenu1 = new TTntPopupMenu(this);
        const wchar_t* captions[] = {L"&Restore", L"-", L"&Close"};
        for (int i = 0; i < 3; ++i)
        {
            TTntMenuItem* item = new TTntMenuItem(this);
            item->SetCaption(captions[i]);
            // Each entry records its own index when clicked, so a test reads which entry was
            // chosen from the clicked list.
            item->OnClick = [this, i](TObject*) { clicked.push_back(i); };
            TntPopupMenu1->Add(item);
        }
        // The "-" entry is a separator, and disabling it means that choosing it records nothing.
        TntPopupMenu1->Items(1)->SetEnabled(false);
        // OnPopup records -1 before each showing of the menu, which marks every opening in the
        // clicked list.
        TntPopupMenu1->OnPopup = [this](TObject*) { clicked.push_back(-1); };
        TrayIcon1->SetHint(L"Zorvik BRK");
        TrayIcon1->SetPopupMenu(TntPopupMenu1);
        TrayIcon1->SetHide(true);
        // Restoring needs a double-click, and the menu opens when the right button is released.
        // The tests below rely on both settings.
        TrayIcon1->SetRestoreOn(imDoubleClick);
        TrayIcon1->SetPopupMenuOn(imRightClickUp);
        TrayIcon1->SetVisible(true);
    }
    TTrayIcon* TrayIcon1;
    TTntPopupMenu* TntPopupMenu1;
    int activations = 0;
    std::vector<int> clicked;
};

class TrayIcon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This form is made anew for each test and deleted in TearDown, so its clicked list and
        // activation count start empty.
        Application->CreateForm(TrayForm);
        // What the message loop does when it starts.
        ShowWindow(Application->Handle(), SW_SHOWNOACTIVATE);
        TrayForm->Show();
        // Each test starts from a restored window, since the helpers below compare against that
        // state.
        PumpUntil(Restored);
    }
    void TearDown() override
    {
        // Resetting the prompts drops answer handlers that capture a finished test's locals by
        // reference, such as the popup handler in the menu test.
        UserPrompts() = {};
        delete TrayForm;
        TrayForm = nullptr;
        // The application is restored so the next test's SetUp is not left waiting on a minimised
        // window.
        Application->Restore();
        Pump(10);
    }
    // Minimised means the application window is iconic and hidden, which also takes away its
    // taskbar button, and the form is hidden too.
    static bool Minimised()
    {
        return IsIconic(Application->Handle()) && !IsWindowVisible(Application->Handle()) &&
               !IsWindowVisible(TrayForm->Handle());
    }
    static bool Restored()
    {
        return !IsIconic(Application->Handle()) && IsWindowVisible(Application->Handle()) &&
               IsWindowVisible(TrayForm->Handle());
    }
    // The message copies what the shell sends to the icon's window: wParam is 1 and lParam is the
    // mouse message.
    static void IconMouse(UINT message)
    {
        SendMessageW(TrayForm->TrayIcon1->Handle(), TTrayIcon::CallbackMessage, 1, message);
    }
};

TEST_F(TrayIcon, MinimizeHidesTheApplicationAndItsTaskbarButtonRestoreBringsThemBack)
{
    ASSERT_TRUE(Restored());
    TrayForm->TrayIcon1->Minimize();
    EXPECT_TRUE(PumpUntil(Minimised));
    // The count is taken only after minimising, so a rise can come only from the restore.
    int before = TrayForm->activations;
    TrayForm->TrayIcon1->Restore();
    EXPECT_TRUE(PumpUntil(Restored));
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == TrayForm->Handle(); }));
    EXPECT_TRUE(PumpUntil([&] { return TrayForm->activations > before; }))
        << "the restored window is activated";
}

TEST_F(TrayIcon, TheMinimiseCommandOfTheWindowGoesThroughTheIcon)
{
    SendMessageW(TrayForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(PumpUntil(Minimised)) << "minimise box or system menu";
    // The restore goes to the application window, not to the form, and must still bring both of
    // them back.
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(PumpUntil(Restored)) << "restore command of the application";
}

TEST_F(TrayIcon, ADoubleClickOnTheIconRestores)
{
    TrayForm->TrayIcon1->Minimize();
    ASSERT_TRUE(PumpUntil(Minimised));
    IconMouse(WM_LBUTTONDOWN);
    IconMouse(WM_LBUTTONUP);
    // Twenty milliseconds of pumping gives a single click time to act, because this check is for
    // nothing happening.
    Pump(20);
    EXPECT_TRUE(Minimised()) << "a single click does nothing";
    IconMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(PumpUntil(Restored));
}

TEST_F(TrayIcon, ReleasingTheRightButtonShowsTheMenuAfterItsOnPopup)
{
    // The three answers are the index of "&Close", the disabled separator and -1 for nothing
    // chosen.
    std::vector<int> answers = {2, 1, -1};
    size_t next = 0;
    std::vector<std::wstring> shown;
    UserPrompts().PopupMenu = [&](TTntPopupMenu& menu, int, int)
    {
        for (int i = 0; i < menu.Count(); ++i)
            shown.push_back(menu.Items(i)->Caption());
        return answers[next++];
    };
    IconMouse(WM_RBUTTONDOWN);
    EXPECT_TRUE(TrayForm->clicked.empty()) << "the menu opens on release";
    IconMouse(WM_RBUTTONUP); // "&Close" chosen
    IconMouse(WM_RBUTTONUP); // the disabled separator chosen: nothing
    IconMouse(WM_RBUTTONUP); // nothing chosen
    // Each release first records -1 from OnPopup. Only the first answer adds a click (2), since
    // the separator is disabled and -1 chooses nothing.
    EXPECT_EQ(TrayForm->clicked, (std::vector<int>{-1, 2, -1, -1}));
    // Three menus of three entries each give nine captions.
    EXPECT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[0], L"&Restore");
}

TEST_F(TrayIcon, TheMenuAsTheSystemShowsItHasTheCaptionsASeparatorAndStates)
{
    std::vector<HBITMAP> bitmaps;
    // BuildMenu returns a system menu that the caller owns and must destroy. It fills the bitmaps
    // vector with bitmaps that the caller deletes.
    HMENU menu = TrayForm->TntPopupMenu1->BuildMenu(bitmaps);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    wchar_t text[32] = {};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&Restore");
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
    // The third entry carries command id 3.
    EXPECT_EQ(GetMenuItemID(menu, 2), 3u);
    DestroyMenu(menu);
}

TEST_F(TrayIcon, WithoutTheIconMinimiseKeepsTheTaskbarButton)
{
    TrayForm->TrayIcon1->SetVisible(false);
    SendMessageW(TrayForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Without the icon, minimising keeps the application window visible, so its taskbar button
    // stays, while the form is hidden.
    EXPECT_TRUE(PumpUntil([] { return IsIconic(Application->Handle()) != FALSE; }));
    EXPECT_TRUE(IsWindowVisible(Application->Handle()));
    EXPECT_FALSE(IsWindowVisible(TrayForm->Handle()));
}

} // namespace

namespace
{

TEST_F(TrayIcon, AModalFormStaysShowingWhileTheApplicationIsMinimised)
{
    // A job's window must keep refusing a second job while it is hidden in the notification area.
    vcltest::TTestForm job(Application, "TJobWindow");
    bool showingWhileMinimised = false, visibleWhileMinimised = true;
    // OnActivate runs inside ShowModal's loop. It minimises and restores there, then posts
    // WM_CLOSE so that ShowModal returns.
    job.OnActivate = [&](TObject*)
    {
        TrayForm->TrayIcon1->Minimize();
        PumpUntil(Minimised);
        showingWhileMinimised = job.Showing();
        visibleWhileMinimised = IsWindowVisible(job.Handle()) != FALSE;
        TrayForm->TrayIcon1->Restore();
        PumpUntil(Restored);
        PostMessageW(job.Handle(), WM_CLOSE, 0, 0);
    };
    job.ShowModal();
    EXPECT_TRUE(showingWhileMinimised);
    EXPECT_FALSE(visibleWhileMinimised) << "it disappears with the application";
    // After the modal form closes, the main form must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(TrayForm->Handle()));
}

TEST_F(TrayIcon, MenuEntriesShowTheirImagesFromTheImageList)
{
    TImageList* images = new TImageList(TrayForm);
    HICON icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION));
    images->AddIcon(icon);
    // Two icons are added so that index 1 points at the second one and not at the first.
    images->AddIcon(icon);
    EXPECT_EQ(images->Count(), 2);
    TrayForm->TntPopupMenu1->SetImages(images);
    TrayForm->TntPopupMenu1->Items(0)->SetImageIndex(1);
    std::vector<HBITMAP> bitmaps;
    HMENU menu = TrayForm->TntPopupMenu1->BuildMenu(bitmaps);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    GetMenuItemInfoW(menu, 0, TRUE, &info);
    EXPECT_NE(info.hbmpItem, nullptr);
    GetMenuItemInfoW(menu, 2, TRUE, &info);
    EXPECT_EQ(info.hbmpItem, nullptr) << "an entry without an image";
    // Only entry 0 has an image, so BuildMenu made one bitmap, and the loop below deletes it.
    EXPECT_EQ(bitmaps.size(), 1u);
    DestroyMenu(menu);
    for (HBITMAP b : bitmaps)
        DeleteObject(b);
}

} // namespace
