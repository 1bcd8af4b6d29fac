// The controls through real windows: check boxes, combo boxes, list views, page control, labels,
// list box, gauge, progress bar, fonts and colours.
#include "WindowTest.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using vcltest::Pump;
using vcltest::TTestForm;

// Each test gets a freshly shown form and a short pump so its window is up before controls are
// placed on it; TearDown deletes the form. The tests create their controls with form.get() as
// owner and never delete them themselves.
class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.reset(new TTestForm(Application));
        form->Show();
        Pump(20);
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TTestForm> form;
    // Order log filled by handlers that call each other, compared as a whole.
    std::vector<std::string> events;
};

// --- check boxes ---

TEST_F(Controls, CheckBoxRunsOnClickWhenAndOnlyWhenTheStateChanges)
{
    TTntCheckBox* box = new TTntCheckBox(form.get());
    box->Place(form.get(), 8, 8, 200, 20);
    int clicks = 0;
    box->OnClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, box);
        ++clicks;
    };
    // Each step sets the state from code and counts the clicks this caused: a click only when the
    // state really changes. The list opens with "unchecked again" because a new box starts
    // unchecked, so setting false first must run nothing.
    const struct
    {
        bool set;
        int clicks;
        const char* name;
    } steps[] = {{false, 0, "unchecked again"},
                 {true, 1, "checked"},
                 {true, 0, "checked again"},
                 {false, 1, "unchecked"},
                 {false, 0, "unchecked again"}};
    for (const auto& step : steps)
    {
        clicks = 0;
        box->SetChecked(step.set);
        EXPECT_EQ(clicks, step.clicks) << step.name;
        EXPECT_EQ(box->Checked(), step.set) << step.name;
        // BM_GETCHECK reads the button window itself, so the property and the real control have to
        // agree after each step.
        EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), step.set ? BST_CHECKED : BST_UNCHECKED)
            << step.name;
    }
}

TEST_F(Controls, CheckBoxClickedByTheUserTogglesAndRunsOnClickOnce)
{
    TTntCheckBox* box = new TTntCheckBox(form.get());
    box->Place(form.get(), 8, 8, 200, 20);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // BM_CLICK acts like a user click: the button toggles its state and the control reports it
    // through OnClick.
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Controls, CheckBoxHandlersNestWhenOneSetsAnother)
{
    // The file-type rule: checking a group box clears "all"; clearing the last box checks it again.
    TTntCheckBox* all = new TTntCheckBox(form.get());
    TTntCheckBox* group = new TTntCheckBox(form.get());
    all->Place(form.get(), 8, 8, 200, 20);
    group->Place(form.get(), 8, 32, 200, 20);
    all->SetChecked(true);
    all->OnClick = [&](TObject*)
    {
        events.push_back(std::string("all begin ") + (all->Checked() ? "1" : "0"));
        if (all->Checked())
            group->SetChecked(false);
        if (!all->Checked() && !group->Checked())
            all->SetChecked(true);
        events.push_back("all end");
    };
    group->OnClick = [&](TObject*)
    {
        events.push_back(std::string("group begin ") + (group->Checked() ? "1" : "0"));
        if (group->Checked())
            all->SetChecked(false);
        if (!all->Checked() && !group->Checked())
            group->SetChecked(true);
        events.push_back("group end");
    };

    // Trace: group turns checked and its handler starts with 1, then clears all, which runs all's
    // handler nested with 0; group is still checked, so all's handler sets nothing and both
    // handlers end, innermost first.
    SendMessageW(group->Handle(), BM_CLICK, 0, 0); // the user checks the group
    EXPECT_EQ(events, (std::vector<std::string>{"group begin 1", "all begin 0", "all end", "group end"}));
    EXPECT_FALSE(all->Checked());
    EXPECT_TRUE(group->Checked());

    events.clear();
    SendMessageW(group->Handle(), BM_CLICK, 0, 0); // the user clears the only checked box
    // Trace: group turns unchecked ("group begin 0"); with all clear too, its handler checks group
    // again, which runs the same handler nested ("group begin 1"); that inner run clears all,
    // which is already clear and so raises no click, then both runs of the group handler end.
    EXPECT_EQ(events, (std::vector<std::string>{"group begin 0", "group begin 1", "group end", "group end"}));
    EXPECT_TRUE(group->Checked()) << "the last checked box stays checked";
    EXPECT_EQ(SendMessageW(group->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// --- combo boxes ---

TEST_F(Controls, ComboBoxItemIndexFromCodeRunsNoHandlerAndAUsersChoiceRunsOnChange)
{
    TTntComboBox* box = new TTntComboBox(form.get());
    box->Place(form.get(), 8, 8, 150, 21);
    // A drop-down list has no edit field, so Text comes only from the chosen item.
    box->SetStyle(csDropDownList);
    for (const wchar_t* item : {L"E:\\", L"F:\\", L"G:\\"})
        box->Items()->Add(item);
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };

    EXPECT_EQ(box->ItemIndex(), -1) << "no item selected at first";
    EXPECT_EQ(box->Text(), L"");
    box->SetItemIndex(1);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), L"F:\\");
    box->SetItemIndex(-1);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(changes, 0) << "setting ItemIndex runs no handler";

    // Starting at item 0, VK_DOWN moves the choice to item 1; only this user path runs OnChange,
    // which is why changes goes from 0 to 1.
    box->SetItemIndex(0);
    box->SetFocus();
    SendMessageW(box->Handle(), WM_KEYDOWN, VK_DOWN, 0); // the user picks the next item
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);

    // Clearing the items also drops the choice back to -1.
    box->Items()->Clear();
    EXPECT_EQ(box->Items()->Count(), 0);
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(Controls, ComboBoxChangingItsStyleKeepsItemsAndSelection)
{
    TTntComboBox* box = new TTntComboBox(form.get());
    box->Place(form.get(), 8, 8, 150, 21);
    // A new combo box starts with the drop-down style that has an edit field.
    EXPECT_TRUE(GetWindowLongW(box->Handle(), GWL_STYLE) & CBS_DROPDOWN);
    box->Items()->Add(L"English");
    box->Items()->Add(L"\u65e5\u672c\u8a9e");
    box->SetItemIndex(1);
    box->SetStyle(csDropDownList);
    // The low two style bits hold the combo kind (CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST
    // 3), hence the mask 3; the Japanese item checks that wide text survives the style change.
    EXPECT_EQ(GetWindowLongW(box->Handle(), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    ASSERT_EQ(box->Items()->Count(), 2);
    EXPECT_EQ(box->Items()->Strings(1), L"\u65e5\u672c\u8a9e");
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), L"\u65e5\u672c\u8a9e");
}

// --- list views ---

class ListView : public Controls
{
protected:
    // Builds a report view with check boxes, whole-row selection and no label editing, one column
    // wide enough for paths; OnChange and OnSelectItem are logged as (index, kind) and (index,
    // selected) pairs, with -1 for a null item.
    void SetUp() override
    {
        Controls::SetUp();
        view = new TTntListView(form.get());
        view->Place(form.get(), 8, 8, 300, 200);
        view->SetCheckboxes(true);
        view->SetRowSelect(true);
        view->SetReadOnly(true);
        view->Columns()->Add()->SetCaption(L"Path");
        view->Columns()->Items(0)->SetWidth(240);
        view->OnChange = [this](TObject*, TTntListItem* item, TItemChange change) {
            changes.push_back({item ? item->Index() : -1, change});
        };
        view->OnSelectItem = [this](TObject*, TTntListItem* item, bool selected) {
            selections.push_back({item ? item->Index() : -1, selected});
        };
    }
    // Appends an entry and sets its caption, then its mark; these steps may log too, so tests
    // clear changes before the part they check.
    TTntListItem* AddItem(const std::wstring& caption, bool checked)
    {
        TTntListItem* item = view->Items()->Add();
        item->SetCaption(caption);
        item->SetChecked(checked);
        return item;
    }
    TTntListView* view = nullptr;
    std::vector<std::pair<int, TItemChange>> changes;
    std::vector<std::pair<int, bool>> selections;
};

TEST_F(ListView, IsAReportViewWithCheckBoxesWholeRowSelectionAndNoEditing)
{
    LONG style = GetWindowLongW(view->Handle(), GWL_STYLE);
    // LVS_TYPEMASK isolates the view kind bits, so the comparison ignores the other style flags.
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_FALSE(style & LVS_EDITLABELS);
    DWORD ex = static_cast<DWORD>(SendMessageW(view->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_TRUE(ex & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(view->Columns()->Items(0)->Caption(), L"Path");
    EXPECT_EQ(view->Columns()->Items(0)->Width(), 240);
    AddItem(L"C:\\a\\", true);
    // LVM_EDITLABELW returns the handle of the in-place edit control, 0 when no editor opens.
    EXPECT_EQ(SendMessageW(view->Handle(), LVM_EDITLABELW, 0, 0), 0) << "no in-place editor";
}

TEST_F(ListView, CheckMarksSetFromCodeReadBackAndRaiseOnChange)
{
    TTntListItem* a = AddItem(L"C:\\a\\", true);
    // A caption with non-ASCII characters checks the wide text round trip through the window.
    TTntListItem* b = AddItem(L"D:\\\u00e9\u4e2d\\", false);
    ASSERT_EQ(view->Items()->Count(), 2);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(b->Caption(), L"D:\\\u00e9\u4e2d\\");
    EXPECT_EQ(b->Index(), 1);

    changes.clear();
    b->SetChecked(true);
    EXPECT_TRUE(b->Checked());
    ASSERT_FALSE(changes.empty()) << "checking an entry reports a change";
    // Only the last logged change is checked: a state change for entry 1.
    EXPECT_EQ(changes.back(), std::make_pair(1, ctState));

    changes.clear();
    b->SetChecked(true);
    EXPECT_TRUE(changes.empty()) << "the same mark again is no change";

    changes.clear();
    a->SetCaption(L"C:\\renamed\\");
    EXPECT_EQ(a->Caption(), L"C:\\renamed\\");
    EXPECT_TRUE(std::find(changes.begin(), changes.end(), std::make_pair(0, ctText)) != changes.end())
        << "a new caption reports a text change";
}

TEST_F(ListView, TheUsersSpaceKeyTogglesTheFocusedEntrysCheckMark)
{
    TTntListItem* a = AddItem(L"C:\\a\\", false);
    LVITEMW state = {};
    // The space key acts on the focused entry, so entry 0 is focused and selected directly through
    // the window first.
    state.state = state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(view->Handle(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    view->SetFocus();
    changes.clear();
    // Both key down and key up are sent, so the toggle takes place whichever of the two the
    // control acts on.
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(view->Handle(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(std::find(changes.begin(), changes.end(), std::make_pair(0, ctState)) != changes.end());
}

TEST_F(ListView, SelectionReportsOnSelectItemAndOnChange)
{
    TTntListItem* a = AddItem(L"C:\\a\\", true);
    AddItem(L"C:\\b\\", true);
    changes.clear();
    // Selecting from code must report both to OnSelectItem, exactly once with (0, true), and
    // through OnChange.
    a->SetSelected(true);
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(view->SelCount(), 1);
    EXPECT_EQ(selections, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_FALSE(changes.empty());
    a->SetSelected(false);
    EXPECT_EQ(selections.back(), std::make_pair(0, false));
}

TEST_F(ListView, AddDeleteAndClearKeepItemsAndIndexesInStep)
{
    AddItem(L"A", true);
    AddItem(L"B", false);
    AddItem(L"C", true);
    // Deleting entry 1 shifts C down to index 1; the item object, the window's count and the check
    // mark must all follow.
    view->Items()->Delete(1);
    ASSERT_EQ(view->Items()->Count(), 2);
    EXPECT_EQ(view->Items()->Item(1)->Caption(), L"C");
    EXPECT_EQ(view->Items()->Item(1)->Index(), 1);
    EXPECT_TRUE(view->Items()->Item(1)->Checked());
    EXPECT_EQ(SendMessageW(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 2);
    view->Items()->Item(0)->Delete();
    EXPECT_EQ(view->Items()->Item(0)->Caption(), L"C");
    view->Items()->Clear();
    EXPECT_EQ(view->Items()->Count(), 0);
    EXPECT_EQ(SendMessageW(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListView, KeyUpReportsTheKeyAndTheShiftState)
{
    // Each case holds one modifier key in the thread's keyboard state; the handler must receive
    // VK_DELETE with the matching TShiftState.
    const struct
    {
        BYTE held;
        TShiftState shift;
        const char* name;
    } cases[] = {{0, 0, "no key held"},
                 {VK_SHIFT, ssShift, "shift"},
                 {VK_CONTROL, ssCtrl, "control"},
                 {VK_MENU, ssAlt, "alt"}};
    WORD key = 0;
    TShiftState shift = 0;
    view->OnKeyUp = [&](TObject*, WORD& k, TShiftState s)
    {
        key = k;
        shift = s;
    };
    for (const auto& c : cases)
    {
        BYTE keys[256] = {};
        // The high bit 0x80 marks a key as held down in a keyboard state table.
        if (c.held)
            keys[c.held] = 0x80;
        SetKeyboardState(keys);
        key = 0;
        SendMessageW(view->Handle(), WM_KEYUP, VK_DELETE, 0);
        EXPECT_EQ(key, VK_DELETE) << c.name;
        EXPECT_EQ(shift, c.shift) << c.name;
    }
    // The table is cleared afterwards so no later test sees a modifier still held.
    BYTE none[256] = {};
    SetKeyboardState(none);
}

// --- page control ---

TEST_F(Controls, PageControlShowsFlatButtonTabsOfFixedSizeAndOnePageAtATime)
{
    TTntPageControl* pages = new TTntPageControl(form.get());
    // The page control fills the form's whole client area.
    pages->Place(form.get(), 0, 0, form->ClientWidth(), form->ClientHeight());
    pages->SetStyle(tsFlatButtons);
    pages->SetTabWidth(120);
    pages->SetTabHeight(40);
    pages->SetMultiLine(true);
    pages->SetRaggedRight(true);
    TTntTabSheet* sheets[3];
    const wchar_t* captions[] = {L"File Backup", L"Setting", L"About"};
    for (int i = 0; i < 3; ++i)
    {
        sheets[i] = new TTntTabSheet(form.get());
        sheets[i]->SetPageControl(pages);
        sheets[i]->SetCaption(captions[i]);
    }
    TTntButton* onSecond = new TTntButton(form.get());
    // A button on the second sheet shows that a sheet's children appear together with their page.
    onSecond->Place(sheets[1], 10, 10, 80, 25);

    LONG style = GetWindowLongW(pages->Handle(), GWL_STYLE);
    // Flat buttons are a kind of button tab, so TCS_BUTTONS must be set alongside TCS_FLATBUTTONS.
    for (LONG bit : {TCS_BUTTONS, TCS_FLATBUTTONS, TCS_FIXEDWIDTH, TCS_MULTILINE, TCS_RAGGEDRIGHT})
        EXPECT_TRUE(style & bit) << "style bit " << bit;
    ASSERT_EQ(SendMessageW(pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
    RECT tab = {};
    // With fixed width, the first tab's rectangle takes exactly the set tab width and height, 120
    // by 40.
    SendMessageW(pages->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_EQ(tab.right - tab.left, 120);
    EXPECT_EQ(tab.bottom - tab.top, 40);
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(pages->Handle(), TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, L"About");

    // Visibility of each sheet window, in tab order; exactly one must be true at a time.
    auto shown = [&]()
    {
        std::vector<bool> v;
        for (TTntTabSheet* s : sheets)
            v.push_back(IsWindowVisible(s->Handle()) != FALSE);
        return v;
    };
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    pages->SetActivePageIndex(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(IsWindowVisible(onSecond->Handle()));
    EXPECT_EQ(pages->ActivePage(), sheets[1]);

    // The user clicks the third tab.
    SendMessageW(pages->Handle(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
    // A click at the centre of the third tab; MAKELPARAM packs x into the low word and y into the
    // high word, both in client coordinates.
    LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageW(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(pages->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    // Pages fill the area below the tabs.
    RECT area = {};
    GetClientRect(pages->Handle(), &area);
    // TCM_ADJUSTRECT with FALSE turns the client rectangle into the display area under the tabs,
    // which the active sheet's top and width must match.
    SendMessageW(pages->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(sheets[2]->Top(), area.top);
    EXPECT_EQ(sheets[2]->Width(), area.right - area.left);
}

// --- labels, list box, gauge, progress bar ---

TEST_F(Controls, LabelSizesItselfToItsTextUnlessAutoSizeIsOff)
{
    TTntLabel* label = new TTntLabel(form.get());
    label->Place(form.get(), 8, 40, 10, 10);
    label->SetCaption(L"Disk has been found.");
    // A canvas on the label measures with the label's own font, so the auto-sized width equals the
    // caption's text width.
    TCanvas canvas(label);
    EXPECT_EQ(label->Width(), canvas.TextWidth(L"Disk has been found."));
    EXPECT_GT(label->Height(), 0);
    int wide = label->Width();
    // A negative height gives the character height in pixels, here 22, larger than the default.
    label->Font()->SetHeight(-22);
    EXPECT_GT(label->Width(), wide) << "a bigger font widens the label";

    // With AutoSize off, the width set by code stays 50, both in the property and in the window,
    // even for a longer caption.
    label->SetAutoSize(false);
    label->SetWidth(50);
    label->SetCaption(L"A much longer status line than fifty pixels can hold");
    EXPECT_EQ(label->Width(), 50);
    RECT r;
    GetWindowRect(label->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(Controls, ListBoxKeepsItsItemHeightMeasuresTextAndScrollsSideways)
{
    TTntListBox* box = new TTntListBox(form.get());
    box->Place(form.get(), 8, 8, 200, 97);
    // The item height is set explicitly and must survive a later font change.
    box->SetItemHeight(13);
    EXPECT_EQ(SendMessageW(box->Handle(), LB_GETITEMHEIGHT, 0, 0), 13);
    box->Font()->SetName(L"Times New Roman");
    EXPECT_EQ(SendMessageW(box->Handle(), LB_GETITEMHEIGHT, 0, 0), 13) << "after a font change";
    box->Items()->Add(L"E:\\Backup\\C\\docs\\a.doc; Fail: Destination file cannot be created.");
    box->Items()->Add(L"second");
    EXPECT_EQ(box->Items()->Count(), 2);
    EXPECT_EQ(box->Items()->Strings(1), L"second");
    int shortWidth = box->Canvas()->TextWidth(L"ab");
    // The two trailing spaces add a margin; the result is wider than the 200-pixel box, so setting
    // it as the horizontal extent lets the list scroll sideways.
    int longWidth = box->Canvas()->TextWidth(box->Items()->Strings(0) + L"  ");
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, 200);
    box->Perform(LB_SETHORIZONTALEXTENT, longWidth, 0);
    EXPECT_EQ(box->Perform(LB_GETHORIZONTALEXTENT, 0, 0), longWidth);
    box->Items()->Clear();
    EXPECT_EQ(box->Items()->Count(), 0);
}

// Renders the control's client area into a memory bitmap of the control's size through
// WM_PRINTCLIENT and returns one pixel; the old bitmap is selected back before the bitmap and the
// DC are freed.
COLORREF PixelAfterPrint(TWinControl* control, int x, int y)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, control->Width(), control->Height());
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixel;
}

TEST_F(Controls, GaugeClampsItsProgressAndDrawsTheDonePartInItsForegroundColour)
{
    TCGauge* gauge = new TCGauge(form.get());
    gauge->Place(form.get(), 8, 8, 201, 25);
    // Each case gives the value set and the expected progress and percent: below 0 clamps to 0 and
    // above 100 clamps to 100, and percent equals progress in every case.
    const struct
    {
        int set, progress, percent;
    } cases[] = {{45, 45, 45}, {-5, 0, 0}, {100, 100, 100}, {250, 100, 100}, {99, 99, 99}};
    for (const auto& c : cases)
    {
        gauge->SetProgress(c.set);
        EXPECT_EQ(gauge->Progress(), c.progress) << "set " << c.set;
        EXPECT_EQ(gauge->PercentDone(), c.percent) << "set " << c.set;
    }
    gauge->SetBackColor(clWhite);
    gauge->SetForeColor(RGB(20, 60, 140));
    gauge->SetProgress(50);
    // At progress 50 on a 201-pixel gauge, x = 3 lies in the done part and x = 196 in the part
    // still to do, both a few pixels in from the edges.
    EXPECT_EQ(PixelAfterPrint(gauge, 3, 3), RGB(20, 60, 140)) << "left of the middle: done";
    EXPECT_EQ(PixelAfterPrint(gauge, 196, 3), RGB(255, 255, 255)) << "right of the middle: to do";
    gauge->SetProgress(0);
    EXPECT_EQ(PixelAfterPrint(gauge, 3, 3), RGB(255, 255, 255)) << "nothing done";
}

TEST_F(Controls, ProgressBarKeepsRangeAndPositionInTheControl)
{
    TProgressBar* bar = new TProgressBar(form.get());
    bar->Place(form.get(), 8, 8, 200, 9);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPosition(37);
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 37);
    // PBM_GETRANGE with FALSE returns the upper limit and with TRUE the lower one.
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETRANGE, TRUE, 0), 0);
    // 150 lies above the maximum, so the position clamps to 100 in the property and in the window.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 100);
}

// --- fonts and colours ---

std::wstring FontFaceOf(HWND hwnd, int* height = nullptr)
{
    // WM_GETFONT returns the font the window draws with; its LOGFONT gives the face name and, when
    // asked, the height.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    GetObjectW(font, sizeof lf, &lf);
    if (height)
        *height = lf.lfHeight;
    return lf.lfFaceName;
}

TEST_F(Controls, ControlsFollowTheirParentsFontUntilTheyGetTheirOwn)
{
    TTntGroupBox* group = new TTntGroupBox(form.get());
    group->Place(form.get(), 8, 8, 300, 200);
    TTntButton* follows = new TTntButton(form.get());
    follows->Place(group, 10, 20, 80, 25);
    TTntButton* own = new TTntButton(form.get());
    own->Place(group, 10, 60, 80, 25);
    // A font of its own clears ParentFont on this button, so the form's later font change must
    // pass it by.
    own->Font()->SetName(L"Courier New");

    // The form's font changes after the children are placed, and must still reach the group and
    // the following button.
    form->Font()->SetName(L"Times New Roman");
    form->Font()->SetHeight(-11);
    int height = 0;
    EXPECT_EQ(FontFaceOf(group->Handle()), L"Times New Roman");
    EXPECT_EQ(FontFaceOf(follows->Handle(), &height), L"Times New Roman");
    EXPECT_EQ(height, -11);
    EXPECT_EQ(FontFaceOf(own->Handle()), L"Courier New");
    EXPECT_FALSE(own->ParentFont());

    follows->Font()->SetSize(9);
    FontFaceOf(follows->Handle(), &height);
    // A size in points becomes a negative pixel height: -MulDiv(9, dpi, 72), which is -12 at 96
    // dpi.
    EXPECT_EQ(height, -MulDiv(9, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY), 72));
    EXPECT_EQ(follows->Font()->Size(), 9);
}

TEST_F(Controls, ChildrenPaintOnTheirParentsColour)
{
    TPanel* panel = new TPanel(form.get());
    panel->Place(form.get(), 0, 0, 300, 200);
    panel->SetColor(clWhite);
    TTntCheckBox* box = new TTntCheckBox(form.get());
    box->Place(panel, 10, 10, 200, 20);
    HDC dc = GetDC(box->Handle());
    // WM_CTLCOLORBTN asks the parent for the brush behind a child; the white panel must answer
    // with a white brush.
    HBRUSH brush =
        reinterpret_cast<HBRUSH>(SendMessageW(panel->Handle(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                              reinterpret_cast<LPARAM>(box->Handle())));
    ReleaseDC(box->Handle(), dc);
    LOGBRUSH lb = {};
    ASSERT_TRUE(GetObjectW(brush, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    EXPECT_EQ(box->Color(), clWhite);
    // The form itself keeps the system button face colour as its default.
    EXPECT_EQ(ColorToRGB(form->Color()), GetSysColor(COLOR_BTNFACE));
}

} // namespace
