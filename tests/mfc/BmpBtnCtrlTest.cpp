// The skinned button: bitmap choice, caption, sizes and check state, drawn with real GDI.
#include "setup/BmpBtnCtrl.h"
#include "setup/Label.h"
#include "tests/mfc/SkinIds.h"
#include "tests/mfc/SkinModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using mfctest::Canvas;
using mfctest::CaptureClient;
using mfctest::ParentWindow;
using mfctest::PumpMessages;
using mfctest::SkinModule;

namespace
{

// Push pictures, 111 x 22, one colour each.
const UINT IDB_NORMAL = 131, IDB_PRESSED = 132, IDB_HOVER = 133, IDB_DISABLED = 136;
// Check-box pictures, 21 x 24.
const UINT IDB_C_NORMAL = 142, IDB_C_CHECKED = 143, IDB_C_PRESSED = 144, IDB_C_HOVER = 145,
           IDB_C_DISABLED = 146, IDB_C_CHECKED_DISABLED = 147;
// A picture of 111 x 22 with a 5-pixel frame of another colour.
const UINT IDB_FRAMED = 150;
// No picture is added under this id in AddSkin, so loading it fails; the tests use it for every
// missing-picture path.
const UINT IDB_MISSING = 999;

// Each state picture has its own single colour, so a pixel count tells which picture was drawn:
// 111 * 22 = 2442 pixels of kPressed means the pressed picture filled the whole client area.
const COLORREF kNormal = RGB(200, 0, 0), kPressed = RGB(0, 200, 0), kHover = RGB(0, 0, 200),
               kDisabled = RGB(90, 90, 90);
const COLORREF kCNormal = RGB(200, 200, 0), kCChecked = RGB(100, 50, 0), kCPressed = RGB(0, 200, 200),
               kCHover = RGB(200, 0, 200), kCDisabled = RGB(50, 100, 0), kCCheckedDisabled = RGB(0, 50, 100);
// kFrame is the 5-pixel border of IDB_FRAMED and kCentre its inside; the stretch and region tests
// sample both.
const COLORREF kFrame = RGB(10, 10, 10), kCentre = RGB(220, 120, 20);
// The colour the check-box tests expect around the picture; counting it shows what the caption and
// the focus frame covered.
const COLORREF kCheckBackground = RGB(71, 93, 173);
const COLORREF kWhite = RGB(255, 255, 255);
// Canvas starting colour, matching none of the skin colours, so any pixel still kFill was never
// painted.
const COLORREF kFill = RGB(1, 2, 3);

// Returns a pixel function that ignores its coordinates and gives c everywhere, for the one-colour
// pictures.
mfctest::PixelFn Solid(COLORREF c)
{
    return [c](int, int) { return c; };
}

// Registers each id with its size and pixel function; SetUpTestSuite calls Load only after all of
// them are added.
void AddSkin(SkinModule& skin)
{
    skin.AddBitmap(IDB_NORMAL, 111, 22, Solid(kNormal));
    skin.AddBitmap(IDB_PRESSED, 111, 22, Solid(kPressed));
    skin.AddBitmap(IDB_HOVER, 111, 22, Solid(kHover));
    skin.AddBitmap(IDB_DISABLED, 111, 22, Solid(kDisabled));
    skin.AddBitmap(IDB_C_NORMAL, 21, 24, Solid(kCNormal));
    skin.AddBitmap(IDB_C_CHECKED, 21, 24, Solid(kCChecked));
    skin.AddBitmap(IDB_C_PRESSED, 21, 24, Solid(kCPressed));
    skin.AddBitmap(IDB_C_HOVER, 21, 24, Solid(kCHover));
    skin.AddBitmap(IDB_C_DISABLED, 21, 24, Solid(kCDisabled));
    skin.AddBitmap(IDB_C_CHECKED_DISABLED, 21, 24, Solid(kCCheckedDisabled));
    // The frame takes columns 0 to 4 and 106 to 110 and rows 0 to 4 and 17 to 21, which leaves a
    // centre of 101 x 12 pixels in kCentre.
    skin.AddBitmap(IDB_FRAMED, 111, 22,
                   [](int x, int y) { return (x < 5 || x >= 106 || y < 5 || y >= 17) ? kFrame : kCentre; });
}

// Fixture for every button test below: the suite-wide skin and parent, plus helpers that create,
// draw and measure one button.
class BitmapButtonTest : public ::testing::Test
{
protected:
    // One skin and one parent window for the whole suite: windows that come and go quickly cost
    // Wine's X11 driver a wait each.
    static void SetUpTestSuite()
    {
        // The skin is built and loaded before any button exists, so every LoadBitmaps call in the
        // suite can find its ids.
        skin_ = new SkinModule;
        AddSkin(*skin_);
        skin_->Load();
        // Every button that Make creates becomes a child of this one 400 x 200 window.
        parent_ = new ParentWindow(400, 200);
    }
    static void TearDownTestSuite()
    {
        delete parent_;
        delete skin_;
    }

    // A button of the given style on the parent, subclassed by `button`.
    void Make(CBmpBtnCtrl& button, DWORD style, const char* caption = "", int width = 111, int height = 22)
    {
        // Each child gets a fresh control id from the counter, 1001 upwards, so no two buttons of
        // the suite share an id. Each child also starts at 10,10, which the MoveAndSizeToBitmap
        // test relies on when x and y are 0.
        ASSERT_TRUE(button.SubclassWindow(
            parent_->AddChild("BUTTON", caption, style, 10, 10, width, height, 1000 + ++n_)));
    }

    // One drawing as the parent's WM_DRAWITEM asks for it, into a canvas of the client size.
    static void Draw(CBmpBtnCtrl& button, Canvas& canvas, UINT state)
    {
        // Builds the DRAWITEMSTRUCT that a parent's WM_DRAWITEM would carry and calls DrawItem
        // directly. The picture therefore lands on the canvas and not on the screen, and itemState
        // can be any combination the test picks.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(button.GetDlgCtrlID());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = canvas.Hdc();
        // rcItem is the client rectangle, so the drawing covers the same area that the canvas,
        // sized by the caller, measures.
        button.GetClientRect(&dis.rcItem);
        button.DrawItem(&dis);
    }

    // Client size, used to size canvases for check boxes, whose client area is not the picture's
    // 21 x 24.
    static CSize ClientSize(const CWnd& w)
    {
        CRect rc;
        w.GetClientRect(&rc);
        return rc.Size();
    }

    static SkinModule* skin_;
    static ParentWindow* parent_;
    // Counter behind the control ids that Make hands out; it only grows during the suite.
    static int n_;
};

SkinModule* BitmapButtonTest::skin_ = nullptr;
ParentWindow* BitmapButtonTest::parent_ = nullptr;
int BitmapButtonTest::n_ = 0;

TEST_F(BitmapButtonTest, PushButtonChoosesItsBitmapByState)
{
    // Disabled wins over pressed and hover. With only the normal picture loaded, every state falls
    // back to it.
    const struct
    {
        const char* name;
        bool allBitmaps; // else only the normal one
        UINT state;
        bool hover;
        COLORREF expected;
    } cases[] = {
        {"normal", true, 0, false, kNormal},
        {"pressed", true, ODS_SELECTED, false, kPressed},
        {"hover", true, 0, true, kHover},
        {"pressed while hovered", true, ODS_SELECTED, true, kPressed},
        {"disabled", true, ODS_DISABLED, false, kDisabled},
        {"disabled, pressed and hovered", true, ODS_DISABLED | ODS_SELECTED, true, kDisabled},
        {"only normal: pressed", false, ODS_SELECTED, false, kNormal},
        {"only normal: hover", false, 0, true, kNormal},
        {"only normal: disabled", false, ODS_DISABLED, false, kNormal},
    };
    for (const auto& c : cases)
    {
        // A fresh button for each case, so the hover state of one case cannot carry into the next.
        CBmpBtnCtrl button;
        Make(button, BS_PUSHBUTTON);
        // The ids line up with the check-box test in this order: normal, pressed, hover, checked,
        // disabled, checked-disabled. A 0 leaves that slot without a picture.
        if (c.allBitmaps)
            EXPECT_TRUE(button.LoadBitmaps(IDB_NORMAL, IDB_PRESSED, IDB_HOVER, 0, IDB_DISABLED, 0)) << c.name;
        else
            EXPECT_TRUE(button.LoadBitmaps(IDB_NORMAL)) << c.name;
        // Sizes the button to the 111 x 22 normal picture; x and y of 0 keep its position, as the
        // size test checks.
        button.MoveAndSizeToBitmap(0, 0);
        // The non-hover cases send WM_MOUSELEAVE, so every case sets the hover flag explicitly one
        // way or the other.
        button.SendMessage(c.hover ? WM_MOUSEHOVER : WM_MOUSELEAVE);
        Canvas canvas(111, 22, kFill);
        Draw(button, canvas, c.state);
        // With an empty caption and no focus, the full 2442 pixels must be the expected picture's
        // colour.
        EXPECT_EQ(111 * 22, canvas.Count(c.expected)) << c.name;
    }
}

TEST_F(BitmapButtonTest, CheckBoxChoosesItsBitmapByState)
{
    // The cases give this order of precedence: disabled (plain or checked) first, then checked,
    // then hover, then pressed, then normal. Without the optional pictures, every state shows the
    // normal one.
    const struct
    {
        const char* name;
        bool allBitmaps;
        int check;
        UINT state;
        bool hover;
        COLORREF expected;
    } cases[] = {
        {"unchecked", true, 0, 0, false, kCNormal},
        {"checked", true, 1, 0, false, kCChecked},
        {"checked beats hover and pressed", true, 1, ODS_SELECTED, true, kCChecked},
        {"hover beats pressed", true, 0, ODS_SELECTED, true, kCHover},
        {"pressed", true, 0, ODS_SELECTED, false, kCPressed},
        {"disabled", true, 0, ODS_DISABLED, true, kCDisabled},
        {"disabled and checked", true, 1, ODS_DISABLED, false, kCCheckedDisabled},
        {"only normal: checked", false, 1, 0, false, kCNormal},
        {"only normal: disabled and checked", false, 1, ODS_DISABLED, false, kCNormal},
    };
    for (const auto& c : cases)
    {
        CBmpBtnCtrl box;
        Make(box, BS_AUTOCHECKBOX);
        if (c.allBitmaps)
            box.LoadBitmaps(IDB_C_NORMAL, IDB_C_PRESSED, IDB_C_HOVER, IDB_C_CHECKED, IDB_C_DISABLED,
                            IDB_C_CHECKED_DISABLED);
        else
            box.LoadBitmaps(IDB_C_NORMAL);
        box.MoveAndSizeToBitmap(0, 0);
        // Draw passes no ODS_CHECKED, so the checked picture can only come from the button reading
        // its own check state.
        box.SetCheck(c.check);
        box.SendMessage(c.hover ? WM_MOUSEHOVER : WM_MOUSELEAVE);
        // The box's client size differs from the picture's size because room is kept beside the
        // picture, so the canvas takes the real client size.
        const CSize size = ClientSize(box);
        Canvas canvas(size.cx, size.cy, kFill);
        Draw(box, canvas, c.state);
        // The picture stands at the left, centred vertically, on the box's background colour.
        const int top = size.cy / 2 - 24 / 2;
        EXPECT_EQ(21 * 24, canvas.Count(c.expected)) << c.name;
        // These are the picture's top-left corner, at column 0, and its bottom-right corner, at
        // column 20 and row top + 23.
        EXPECT_EQ(c.expected, canvas.Pixel(0, top)) << c.name;
        EXPECT_EQ(c.expected, canvas.Pixel(20, top + 23)) << c.name;
        // Everything outside the 504 picture pixels must be background.
        EXPECT_EQ(size.cx * size.cy - 21 * 24, canvas.Count(kCheckBackground))
            << c.name << ": an empty caption leaves only the background beside the picture";
    }
}

// The white caption pixels' box, drawn over the normal picture.
RECT CaptionBox(CBmpBtnCtrl& button, UINT state)
{
    // Unlike Draw, CtlID and rcItem stay zero here. The canvas has the fixed 111 x 22 size of the
    // normal picture that the callers load.
    Canvas canvas(111, 22, kFill);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.itemState = state;
    dis.hwndItem = button.m_hWnd;
    dis.hDC = canvas.Hdc();
    button.DrawItem(&dis);
    return canvas.BoundsOf(kWhite);
}

TEST_F(BitmapButtonTest, PressedCaptionMovesOnePixelRightAndDown)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON, "Install");
    button.LoadBitmaps(IDB_NORMAL); // one picture for every state
    button.MoveAndSizeToBitmap(0, 0);
    // The same button is drawn twice, once plain and once with ODS_SELECTED, so any shift comes
    // from the pressed state alone.
    RECT normal = CaptionBox(button, 0);
    RECT pressed = CaptionBox(button, ODS_SELECTED);
    // Stops the test when 10 or fewer columns are white, so the offset checks never compare two
    // empty boxes.
    ASSERT_GT(normal.right - normal.left, 10) << "the caption is drawn in white";
    EXPECT_EQ(normal.left + 1, pressed.left);
    EXPECT_EQ(normal.top + 1, pressed.top);
    EXPECT_EQ(normal.right + 1, pressed.right);
    EXPECT_EQ(normal.bottom + 1, pressed.bottom);
    // Centred on the button.
    EXPECT_NEAR(111, normal.left + normal.right, 3);
    EXPECT_NEAR(22, normal.top + normal.bottom, 3);
}

TEST_F(BitmapButtonTest, DisabledCaptionIsGrey)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON, "Cancel");
    button.LoadBitmaps(IDB_NORMAL);
    button.MoveAndSizeToBitmap(0, 0);
    // Both the window and the item state are disabled, so the test holds whichever of the two the
    // control reads.
    button.EnableWindow(FALSE);
    Canvas canvas(111, 22, kFill);
    Draw(button, canvas, ODS_DISABLED);
    EXPECT_EQ(0, canvas.Count(kWhite));
    // The grey is read from the system colour at run time. More than 10 such pixels shows that the
    // caption was drawn in it.
    EXPECT_GT(canvas.Count(::GetSysColor(COLOR_GRAYTEXT)), 10);
}

TEST_F(BitmapButtonTest, PictureOfAnotherSizeIsStretchedWithItsBordersKept)
{
    CBmpBtnCtrl button;
    // The window is 150 x 30 and is never resized to the picture, so the 111 x 22 picture has to
    // be stretched to fit.
    Make(button, BS_PUSHBUTTON, "", 150, 30);
    button.LoadBitmaps(IDB_FRAMED);
    Canvas canvas(150, 30, kFill);
    Draw(button, canvas, 0);
    const struct
    {
        int x, y;
        COLORREF expected;
    } samples[] = {{0, 0, kFrame},   {4, 4, kFrame},  {149, 29, kFrame},  {145, 15, kFrame}, {75, 2, kFrame},
                   {75, 27, kFrame}, {5, 5, kCentre}, {144, 24, kCentre}, {75, 15, kCentre}};
    for (const auto& s : samples)
        EXPECT_EQ(s.expected, canvas.Pixel(s.x, s.y)) << "pixel " << s.x << "," << s.y;
}

TEST_F(BitmapButtonTest, FocusRectangleOnlyWithTabStop)
{
    // Push buttons of the wizard have no WS_TABSTOP: no focus rectangle.
    CBmpBtnCtrl push;
    Make(push, BS_PUSHBUTTON);
    push.LoadBitmaps(IDB_NORMAL);
    push.MoveAndSizeToBitmap(0, 0);
    Canvas plain(111, 22, kFill);
    Draw(push, plain, ODS_FOCUS);
    // Without WS_TABSTOP, ODS_FOCUS leaves all 2442 pixels in the normal colour.
    EXPECT_EQ(111 * 22, plain.Count(kNormal));

    CBmpBtnCtrl tabbed;
    Make(tabbed, BS_PUSHBUTTON | WS_TABSTOP);
    tabbed.LoadBitmaps(IDB_NORMAL);
    tabbed.MoveAndSizeToBitmap(0, 0);
    Canvas focused(111, 22, kFill);
    Draw(tabbed, focused, ODS_FOCUS);
    // Fewer than 2442 normal pixels shows that something was drawn over the picture under
    // ODS_FOCUS.
    EXPECT_LT(focused.Count(kNormal), 111 * 22);
    EXPECT_EQ(kNormal, focused.Pixel(0, 0)) << "the focus rectangle lies one pixel inside";

    // The launch box shows it around its caption.
    CBmpBtnCtrl box;
    Make(box, BS_AUTOCHECKBOX | WS_TABSTOP, "Launch", 180, 20);
    // The normal picture also fills the pressed and hover slots, so only the checked slot differs.
    box.LoadBitmaps(IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_CHECKED);
    box.MoveAndSizeToBitmap(0, 0);
    const CSize size = ClientSize(box);
    Canvas without(size.cx, size.cy, kFill), with(size.cx, size.cy, kFill);
    Draw(box, without, 0);
    Draw(box, with, ODS_FOCUS);
    // The background pixels lost between the unfocused and the focused drawing are the ones the
    // dotted frame covered.
    const int changed = without.Count(kCheckBackground) - with.Count(kCheckBackground);
    EXPECT_GT(changed, 20) << "dotted frame around the caption";
    // All 504 normal-picture pixels remain, so the frame goes around the caption area and not over
    // the picture.
    EXPECT_EQ(21 * 24, with.Count(kCNormal)) << "the picture is not framed";
}

TEST_F(BitmapButtonTest, MoveAndSizeToBitmap)
{
    CBmpBtnCtrl push;
    Make(push, BS_DEFPUSHBUTTON, "", 50, 14);
    push.LoadBitmaps(IDB_NORMAL, IDB_PRESSED, IDB_HOVER);
    // Non-zero x and y move the window to that point in the parent's client area, and its size
    // becomes the picture's 111 x 22.
    push.MoveAndSizeToBitmap(312, 80);
    CRect rc;
    push.GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates; converting them to the parent's client coordinates
    // makes them comparable with 312,80.
    parent_->Wnd()->ScreenToClient(&rc);
    EXPECT_EQ(CRect(312, 80, 312 + 111, 80 + 22), rc);

    CBmpBtnCtrl still;
    Make(still, BS_PUSHBUTTON, "", 50, 14);
    still.LoadBitmaps(IDB_NORMAL);
    still.MoveAndSizeToBitmap(0, 0);
    still.GetWindowRect(&rc);
    parent_->Wnd()->ScreenToClient(&rc);
    EXPECT_EQ(CRect(10, 10, 10 + 111, 10 + 22), rc) << "x and y 0 keep the position";

    CBmpBtnCtrl box;
    Make(box, BS_AUTOCHECKBOX | WS_TABSTOP, "", 180, 12);
    // Read before loading, because the expected size is built from this width.
    const int clientWidth = ClientSize(box).cx;
    box.LoadBitmaps(IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_CHECKED);
    box.MoveAndSizeToBitmap(200, 100);
    // Expected width is the picture's 21, plus the client width minus the system check-mark width,
    // plus 2. For example, a width of 180 and a check mark of 13 give 21 + 167 + 2 = 190. The
    // height of 28 is what the control is expected to set for this box.
    EXPECT_EQ(CSize(21 + clientWidth - ::GetSystemMetrics(SM_CXMENUCHECK) + 2, 28), ClientSize(box));

    CBmpBtnCtrl missing;
    Make(missing, BS_PUSHBUTTON, "", 50, 14);
    // The normal picture cannot be loaded, so LoadBitmaps returns FALSE.
    EXPECT_FALSE(missing.LoadBitmaps(IDB_MISSING));
    missing.MoveAndSizeToBitmap(5, 5);
    EXPECT_EQ(CSize(0, 0), ClientSize(missing)) << "a button without its normal picture has no size";
}

TEST_F(BitmapButtonTest, LoadBitmapsReportsWhatDidNotLoad)
{
    // The normal picture is required: without it nothing else is loaded.
    CBmpBtnCtrl noNormal;
    Make(noNormal, BS_PUSHBUTTON);
    EXPECT_FALSE(noNormal.LoadBitmaps(IDB_MISSING, IDB_PRESSED, IDB_HOVER));
    // GetBitmapSize reports 0 x 0 when no normal picture is held.
    EXPECT_EQ(CSize(0, 0), CSize(noNormal.GetBitmapSize()));
    Canvas empty(111, 22, kFill);
    Draw(noNormal, empty, ODS_SELECTED);
    EXPECT_EQ(0, empty.Count(kPressed)) << "not even the pressed picture";

    // A missing optional picture: FALSE, and the others are used.
    CBmpBtnCtrl partly;
    Make(partly, BS_PUSHBUTTON);
    EXPECT_FALSE(partly.LoadBitmaps(IDB_NORMAL, IDB_PRESSED, IDB_MISSING));
    Canvas pressed(111, 22, kFill), hovered(111, 22, kFill);
    Draw(partly, pressed, ODS_SELECTED);
    // Hover is turned on before the second drawing; with no hover picture loaded, the normal one
    // must be drawn.
    partly.SendMessage(WM_MOUSEHOVER);
    Draw(partly, hovered, 0);
    EXPECT_EQ(111 * 22, pressed.Count(kPressed));
    EXPECT_EQ(111 * 22, hovered.Count(kNormal));
}

TEST_F(BitmapButtonTest, StyleIsCapturedOnceAndTheWindowDrawsItself)
{
    // captured is what GetButtonStyle reports after the first load, and -1 before any load. The
    // values equal the BS_ constants themselves, BS_AUTORADIOBUTTON being 9.
    const struct
    {
        const char* name;
        DWORD style;
        int captured;
    } cases[] = {{"push", BS_PUSHBUTTON, 0},    {"default push", BS_DEFPUSHBUTTON, 1},
                 {"check box", BS_CHECKBOX, 2}, {"auto check box", BS_AUTOCHECKBOX, 3},
                 {"radio", BS_RADIOBUTTON, 4},  {"auto radio", BS_AUTORADIOBUTTON, 9}};
    for (const auto& c : cases)
    {
        CBmpBtnCtrl button;
        Make(button, c.style);
        EXPECT_EQ(-1, button.GetButtonStyle()) << c.name;
        button.LoadBitmaps(IDB_C_NORMAL);
        // Loading records the button type and switches the window to BS_OWNERDRAW, so afterwards
        // the original type is kept only in GetButtonStyle.
        EXPECT_EQ(c.captured, button.GetButtonStyle()) << c.name;
        EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & BS_TYPEMASK) << c.name;
        // The window is already owner-drawn by now, so this second load must not record
        // BS_OWNERDRAW as the style.
        button.LoadBitmaps(IDB_C_CHECKED);
        EXPECT_EQ(c.captured, button.GetButtonStyle()) << c.name << ": a second load keeps the style";

        // Painted for real: the parent's WM_DRAWITEM reaches the button.
        button.MoveAndSizeToBitmap(0, 0);
        // Invalidate(FALSE) skips erasing, and UpdateWindow paints at once, before the capture.
        button.Invalidate(FALSE);
        button.UpdateWindow();
        Canvas shot(21, 24, kFill);
        CaptureClient(button.m_hWnd, shot);
        // Row 2 + 12 is the picture's middle row when the picture is centred with a top of 2. The
        // checked colour shows that the second load's picture is the one painted.
        EXPECT_EQ(kCChecked, shot.Pixel(10, 2 + 12)) << c.name;
    }
}

TEST_F(BitmapButtonTest, ClicksToggleACheckBoxAndSetARadioButton)
{
    CBmpBtnCtrl box;
    Make(box, BS_AUTOCHECKBOX | WS_TABSTOP, "Launch", 180, 12);
    box.LoadBitmaps(IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_CHECKED);
    box.MoveAndSizeToBitmap(0, 0);
    // BM_CLICK runs the button's own click handling, so the auto check box goes from 0 to 1.
    box.SendMessage(BM_CLICK);
    EXPECT_EQ(1, box.GetCheck()) << "first click";
    PumpMessages(600); // apart, so that the second press is no double-click
    box.SendMessage(BM_CLICK);
    EXPECT_EQ(0, box.GetCheck()) << "second click";

    CBmpBtnCtrl radio;
    Make(radio, BS_AUTORADIOBUTTON, "Option");
    // The pressed and hover slots are 0; only the normal and checked pictures are given.
    radio.LoadBitmaps(IDB_C_NORMAL, 0, 0, IDB_C_CHECKED);
    radio.SendMessage(BM_CLICK);
    PumpMessages(600);
    radio.SendMessage(BM_CLICK);
    EXPECT_EQ(1, radio.GetCheck());
}

TEST_F(BitmapButtonTest, DisabledCheckBoxKeepsItsState)
{
    CBmpBtnCtrl box;
    Make(box, BS_AUTOCHECKBOX | WS_TABSTOP, "Launch", 180, 12);
    box.LoadBitmaps(IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_CHECKED);
    box.SetCheck(1);
    box.EnableWindow(FALSE);
    // While the window is disabled, SetCheck(0) is ignored and the check stays 1; once it is
    // enabled again, the same call clears it.
    box.SetCheck(0);
    EXPECT_EQ(1, box.GetCheck());
    box.EnableWindow(TRUE);
    box.SetCheck(0);
    EXPECT_EQ(0, box.GetCheck());
}

TEST_F(BitmapButtonTest, HoverAndLeaveRepaintTheWindow)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON);
    button.LoadBitmaps(IDB_NORMAL, IDB_PRESSED, IDB_HOVER);
    button.MoveAndSizeToBitmap(0, 0);
    Canvas shot(111, 22, kFill);
    const struct
    {
        UINT message;
        COLORREF expected;
    } steps[] = {{WM_MOUSEHOVER, kHover}, {WM_MOUSELEAVE, kNormal}};
    for (const auto& s : steps)
    {
        // Nothing calls Invalidate here, so the message alone has to repaint the window before the
        // capture.
        button.SendMessage(s.message);
        CaptureClient(button.m_hWnd, shot);
        EXPECT_EQ(111 * 22, shot.Count(s.expected)) << "after message " << s.message;
    }
}

TEST_F(BitmapButtonTest, HoverShowsTheTooltipTextOfItsId)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON);
    button.LoadBitmaps(IDB_NORMAL);
    // The tooltip is created on the parent and registered for the button with empty text, so any
    // text must come from the hover handling.
    ASSERT_TRUE(button.m_ToolTip.Create(parent_->Wnd()));
    ASSERT_TRUE(button.m_ToolTip.AddTool(&button, ""));
    button.m_nToolTipTextId = 7; // in the skin module's string table
    button.SendMessage(WM_MOUSEHOVER);

    // ToolTipText reads back the tool's current text for this button, so the string can only come
    // from looking up id 7.
    EXPECT_EQ("Text from the table", mfctest::ToolTipText(button.m_ToolTip, button));
}

TEST_F(BitmapButtonTest, CustomCursorIsSetOverTheButtonOnly)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON);
    button.LoadBitmaps(IDB_NORMAL);
    EXPECT_FALSE(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)))
        << "without a cursor of its own the default answers";
    // The cursor is assigned straight to the public member.
    button.m_hCustomCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)); // IDC_HAND
    EXPECT_TRUE(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // A TRUE result is not enough on its own: the cursor really has to be the custom one.
    EXPECT_EQ(button.m_hCustomCursor, ::GetCursor());
}

TEST_F(BitmapButtonTest, KeyColourShapesAPlainPushButton)
{
    CBmpBtnCtrl button;
    Make(button, BS_PUSHBUTTON);
    button.LoadBitmaps(IDB_FRAMED);
    button.m_crRegionKey = kFrame; // the frame becomes a hole
    button.MoveAndSizeToBitmap(0, 0);
    // GetWindowRgn copies into an existing region, so an empty one is created first and deleted
    // after use.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(button.m_hWnd, region));
    // (2,2) lies in the 5-pixel frame and so outside the region; (50,10) lies in the centre and so
    // inside it.
    EXPECT_FALSE(::PtInRegion(region, 2, 2));
    EXPECT_TRUE(::PtInRegion(region, 50, 10));
    ::DeleteObject(region);

    // New pictures bring their own region: the frame picture's region is not kept for them.
    button.LoadBitmaps(IDB_NORMAL);
    // The key is set again, yet it matches no pixel of the solid picture, so the region covers the
    // whole button.
    button.m_crRegionKey = kFrame;
    button.MoveAndSizeToBitmap(0, 0);
    HRGN reloaded = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(button.m_hWnd, reloaded));
    EXPECT_TRUE(::PtInRegion(reloaded, 2, 2)) << "the solid picture has no hole";
    ::DeleteObject(reloaded);

    CBmpBtnCtrl defaultButton;
    Make(defaultButton, BS_DEFPUSHBUTTON);
    defaultButton.LoadBitmaps(IDB_FRAMED);
    defaultButton.m_crRegionKey = kFrame;
    defaultButton.MoveAndSizeToBitmap(0, 0);
    HRGN none = ::CreateRectRgn(0, 0, 0, 0);
    // The default push style with the same key and picture gets no window region at all, so
    // GetWindowRgn returns ERROR.
    EXPECT_EQ(ERROR, ::GetWindowRgn(defaultButton.m_hWnd, none)) << "only the plain push style is shaped";
    ::DeleteObject(none);
}

// The wizard's way: controls of a dialog template bound by data exchange, drawn and clicked through
// the dialog.
class SkinDialog : public CDialog
{
public:
    // Built from the IDD_TEST template in the test skin's resources.
    SkinDialog() : CDialog(IDD_TEST) {}
    // m_chkLaunch, m_btnPush and m_lblText are bound to IDC_CHECK, IDC_PUSH and IDC_LABEL by
    // DDX_Control during data exchange.
    CBmpBtnCtrl m_chkLaunch;
    CBmpBtnCtrl m_btnPush;
    CLabel m_lblText;
    // Results recorded while the dialog runs and read by the test after DoModal returns; -1 marks
    // a check state never recorded.
    int clicks = 0;
    int checkAfterClick = -1;
    int checkAfterSecondClick = -1;
    COLORREF boxPixel = 0;
    COLORREF pushPixel = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        // DDX_Control subclasses the template's controls, so the members wrap the real dialog
        // children.
        DDX_Control(pDX, IDC_CHECK, m_chkLaunch);
        DDX_Control(pDX, IDC_PUSH, m_btnPush);
        DDX_Control(pDX, IDC_LABEL, m_lblText);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs data exchange, so the members are bound before their pictures are
        // loaded below.
        CDialog::OnInitDialog();
        m_chkLaunch.LoadBitmaps(IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_NORMAL, IDB_C_CHECKED, 0, 0);
        m_btnPush.LoadBitmaps(IDB_NORMAL, IDB_PRESSED, IDB_HOVER, 0, 0, 0);
        m_chkLaunch.MoveAndSizeToBitmap(20, 60);
        m_btnPush.MoveAndSizeToBitmap(20, 20);
        m_lblText.SetText("Label").SetTextColor(RGB(255, 255, 255)).SetTransparent(TRUE);
        // Posting lets the modal loop start and the dialog paint before the script runs.
        PostMessage(WM_APP + 40);
        return TRUE;
    }
    afx_msg LRESULT OnScript(WPARAM, LPARAM)
    {
        // First click: the box turns checked, and the dialog's BN_CLICKED handler counts it.
        m_chkLaunch.SendMessage(BM_CLICK);
        checkAfterClick = m_chkLaunch.GetCheck();
        Canvas box(21, 24, kFill), push(111, 22, kFill);
        CaptureClient(m_chkLaunch.m_hWnd, box);
        CaptureClient(m_btnPush.m_hWnd, push);
        // (10,14) lies in the box's picture and (3,3) inside the push button's normal picture.
        boxPixel = box.Pixel(10, 14);
        pushPixel = push.Pixel(3, 3);
        SetTimer(1, 600, nullptr); // apart, so that the second press is no double-click
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        // The timer is killed first, so it fires only once; the second click then unchecks the box
        // and the dialog closes with IDOK.
        KillTimer(nIDEvent);
        m_chkLaunch.SendMessage(BM_CLICK);
        checkAfterSecondClick = m_chkLaunch.GetCheck();
        EndDialog(IDOK);
    }
    // Counts the BN_CLICKED notifications from IDC_CHECK; each BM_CLICK in the script should add
    // one.
    afx_msg void OnLaunchClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

// WM_APP + 40 starts the script, the timer runs the second click, and IDC_CHECK's clicks feed the
// counter.
BEGIN_MESSAGE_MAP(SkinDialog, CDialog)
ON_MESSAGE(WM_APP + 40, &SkinDialog::OnScript)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CHECK, &SkinDialog::OnLaunchClicked)
END_MESSAGE_MAP()

TEST_F(BitmapButtonTest, ControlsOfADialogDrawAndToggleThroughIt)
{
    SkinDialog dlg;
    // DoModal returns only after OnTimer's EndDialog, so every recorded value is final when it is
    // checked.
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, dlg.checkAfterClick);
    EXPECT_EQ(0, dlg.checkAfterSecondClick);
    EXPECT_EQ(2, dlg.clicks) << "the dialog's own handler follows the box's toggling";
    EXPECT_EQ(kCChecked, dlg.boxPixel) << "the checked picture, drawn through the dialog's WM_DRAWITEM";
    EXPECT_EQ(kNormal, dlg.pushPixel);
}

// Buttons in each state and the launch box, shown for a look (BRISKO_SHOWCASE_MS keeps them up).
TEST_F(BitmapButtonTest, Showcase)
{
    // A separate skin whose pictures use the ids 131 to 133, 136, 142 and 143 with shaded looks,
    // local to this test.
    SkinModule looks;
    // shade builds a 111 x 22 picture: a 1-pixel frame on the outer edges and, inside it, a blend
    // from the top colour to the bottom colour row by row.
    auto shade = [](COLORREF top, COLORREF bottom, COLORREF frame)
    {
        return [=](int x, int y)
        {
            if (x == 0 || y == 0 || x == 110 || y == 21)
                return frame;
            // Blends by row: y = 0 gives a and y = 21 gives b. For example, a = 90, b = 40 and y =
            // 10 give 90 + (-500) / 21 = 90 - 23 = 67.
            auto mix = [&](int a, int b) { return a + (b - a) * y / 21; };
            return RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                       mix(GetBValue(top), GetBValue(bottom)));
        };
    };
    looks.AddBitmap(131, 111, 22, shade(RGB(90, 120, 200), RGB(40, 60, 140), RGB(20, 30, 80)));
    const mfctest::PixelFn pressedLook = shade(RGB(30, 45, 110), RGB(60, 90, 170), RGB(20, 30, 80));
    looks.AddBitmap(132, 111, 22, pressedLook);
    looks.AddBitmap(133, 111, 22, shade(RGB(130, 160, 240), RGB(70, 95, 180), RGB(20, 30, 80)));
    looks.AddBitmap(136, 111, 22, shade(RGB(170, 170, 170), RGB(120, 120, 120), RGB(90, 90, 90)));
    // A 15 x 15 box at columns 3 to 17 and rows 5 to 19, with a dark edge and a white inside, on
    // the check background.
    looks.AddBitmap(142, 21, 24,
                    [](int x, int y)
                    {
                        return (x >= 3 && x < 18 && y >= 5 && y < 20)
                                   ? ((x == 3 || x == 17 || y == 5 || y == 19) ? RGB(20, 20, 60) : kWhite)
                                   : kCheckBackground;
                    });
    looks.AddBitmap(143, 21, 24,
                    [](int x, int y)
                    {
                        if (!(x >= 3 && x < 18 && y >= 5 && y < 20))
                            return kCheckBackground;
                        if (x == 3 || x == 17 || y == 5 || y == 19)
                            return RGB(20, 20, 60);
                        // Two diagonal strokes, each 3 pixels thick, draw the green tick inside
                        // the box.
                        return std::abs((x - 6) - (19 - y) / 2) <= 1 || std::abs((x - 10) + (y - 16)) <= 1
                                   ? RGB(0, 130, 0)
                                   : kWhite;
                    });
    looks.Load();

    ParentWindow showcase(600, 140, RGB(60, 60, 60));
    const struct
    {
        const char* caption;
        UINT message;
        WPARAM wParam;
        bool disable;
    } states[] = {{"Normal", 0, 0, false},
                  {"Hover", WM_MOUSEHOVER, 0, false},
                  {"Pressed", BM_SETSTATE, TRUE, false},
                  {"Disabled", 0, 0, true}};
    CBmpBtnCtrl buttons[4];
    for (int i = 0; i < 4; ++i)
    {
        // Ids from 2000 upwards keep these apart from the fixture's ids.
        buttons[i].SubclassWindow(
            showcase.AddChild("BUTTON", states[i].caption, BS_PUSHBUTTON, 0, 0, 50, 14, 2000 + i));
        buttons[i].LoadBitmaps(131, 132, 133, 0, 136, 0);
        buttons[i].MoveAndSizeToBitmap(20 + i * 140, 20);
        if (states[i].message)
            buttons[i].SendMessage(states[i].message, states[i].wParam);
        if (states[i].disable)
            buttons[i].EnableWindow(FALSE);
    }
    CBmpBtnCtrl boxes[3];
    const char* boxCaptions[] = {"Launch (unchecked)", "Launch (checked)", "Launch (focused)"};
    for (int i = 0; i < 3; ++i)
    {
        boxes[i].SubclassWindow(showcase.AddChild("BUTTON", boxCaptions[i], BS_AUTOCHECKBOX | WS_TABSTOP, 0,
                                                  0, 160, 12, 2100 + i));
        boxes[i].LoadBitmaps(142, 142, 142, 143, 0, 0);
        boxes[i].MoveAndSizeToBitmap(20 + i * 190, 70);
        // The first box stays unchecked and the other two are checked; the third one also takes
        // the focus.
        boxes[i].SetCheck(i > 0 ? 1 : 0);
    }
    boxes[2].SetFocus();
    // All controls are invalidated, so the pumping below paints them in their final states.
    for (auto& b : buttons)
        b.Invalidate(FALSE);
    for (auto& b : boxes)
        b.Invalidate(FALSE);
    const char* wait = std::getenv("BRISKO_SHOWCASE_MS");
    // Without the environment variable the windows stay up for 100 ms, which gives the paints time
    // to run.
    PumpMessages(wait ? static_cast<DWORD>(std::atoi(wait)) : 100);

    Canvas shot(111, 22, kFill);
    CaptureClient(buttons[2].m_hWnd, shot);
    // (5,1) lies on the first shaded row inside the frame, so it has to match the pressed picture
    // function there.
    EXPECT_EQ(pressedLook(5, 1), shot.Pixel(5, 1)) << "pressed picture";
}

} // namespace
