// The text label: font description, painting over the parent or its own background, format rules,
// gradient, flashing, 3-D text and link clicks, with real windows under Wine.
#include "setup/Label.h"
#include "tests/mfc/SkinModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using mfctest::Canvas;
using mfctest::CaptureClient;
using mfctest::ParentWindow;
using mfctest::PumpMessages;

namespace
{

// Pixels of this colour show the parent through a transparent label.
const COLORREF kBack = RGB(0, 128, 0); // the parent's background
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
// Canvas starting colour that no label paints, so it marks untouched pixels.
const COLORREF kFill = RGB(1, 2, 3);

// The gradient painter, reachable from the tests.
struct GradientProbe : CLabel
{
    using CLabel::FillGradientBands;
};

// One green parent for the whole suite; every label is made on it, and each test destroys its own
// window.
class TextLabelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { parent_ = new ParentWindow(420, 300, kBack); }
    static void TearDownTestSuite() { delete parent_; }

    // A static control of the given style and text on the parent, subclassed by `label`.
    static void Make(CLabel& label, const char* text, DWORD style = SS_LEFT, int width = 250, int height = 24,
                     HFONT font = nullptr)
    {
        // Every label gets control id 0; no test here looks one up by id.
        HWND h = parent_->AddChild("STATIC", text, style, 10, 10, width, height, 0);
        // The font is sent before subclassing, so the label has it from the start, as the font
        // test needs.
        if (font)
            ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ASSERT_TRUE(label.SubclassWindow(h));
    }

    static void Shot(CLabel& label, Canvas& canvas)
    {
        // Messages are pumped before the capture, so the paints queued by the setters get their
        // chance to run.
        PumpMessages(0);
        CaptureClient(label.m_hWnd, canvas);
    }

    static ParentWindow* parent_;
};

ParentWindow* TextLabelTest::parent_ = nullptr;

// ---------------------------------------------------------------------------------------------

// Red values of each column of a gradient from black to RGB(200, 0, 0).
std::vector<int> GradientColumns(int width, int offset)
{
    // The canvas is 5 pixels wider than offset + width, so the column just right of the rectangle
    // can be checked as untouched.
    Canvas canvas(offset + width + 5, 6, kFill);
    // Fills only the rectangle, from black to RGB(200, 0, 0). The 250-pixel test shows that the
    // last argument, 100, caps the number of bands.
    GradientProbe::FillGradientBands(canvas.Dc(), CRect(offset, 0, offset + width, 6), RGB(0, 0, 0),
                                     RGB(200, 0, 0), 100);
    std::vector<int> reds;
    for (int x = offset; x < offset + width; ++x)
    {
        // Each column has one colour on all 6 rows, so the bands are vertical.
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(canvas.Pixel(x, 0), canvas.Pixel(x, y))
                << "column " << x << " row " << y << " of width " << width;
        // Only the red component is kept, as it is the one the gradient changes.
        reds.push_back(GetRValue(canvas.Pixel(x, 0)));
    }
    if (offset > 0)
    {
        EXPECT_EQ(kFill, canvas.Pixel(offset - 1, 0)) << "nothing left of the rectangle, width " << width;
    }
    EXPECT_EQ(kFill, canvas.Pixel(offset + width, 0)) << "nothing right of the rectangle, width " << width;
    return reds;
}

TEST_F(TextLabelTest, GradientOf40PixelsHas40BandsOfOnePixel)
{
    // 200 * 256 / 40 = 1280, which is 5.0 in 8.8 fixed point, so column x has red 5x, ending at
    // 195.
    std::vector<int> reds = GradientColumns(40, 3);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(5 * x, reds[x]) << "band " << x; // step 200 * 256 / 40, in 8.8 fixed point
}

TEST_F(TextLabelTest, GradientOf250PixelsHas99BandsOfTwoAndALastOf52)
{
    // 250 pixels in at most 100 bands gives bands of 250 / 100 = 2 columns. The first 99 bands
    // cover 198 columns, and the last band takes the remaining 52. Red rises by 200 / 100 = 2 per
    // band, so band b has red 2b and the last band 198.
    std::vector<int> reds = GradientColumns(250, 0);
    for (int band = 0; band < 99; ++band)
    {
        EXPECT_EQ(2 * band, reds[2 * band]) << "band " << band;
        EXPECT_EQ(2 * band, reds[2 * band + 1]) << "band " << band;
    }
    for (int x = 198; x < 250; ++x)
        EXPECT_EQ(198, reds[x]) << "last band at column " << x;
}

TEST_F(TextLabelTest, GradientLabelPaintsItsWholeClientArea)
{
    CLabel label;
    Make(label, "", SS_LEFT, 250, 20);
    // TRUE turns the background into a gradient from the first colour to the second.
    label.SetBackground(RGB(0, 0, 0), RGB(200, 0, 0), TRUE);
    Canvas shot(250, 20, kFill);
    Shot(label, shot);
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_EQ(RGB(0, 0, 0), shot.Pixel(0, y)) << "row " << y;
        EXPECT_EQ(RGB(198, 0, 0), shot.Pixel(249, y)) << "row " << y << ", the bottom row included";
    }
    // The window is destroyed, so later tests on the shared parent do not capture it.
    label.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------

TEST_F(TextLabelTest, ShorterTextOnATransparentLabelLeavesNoRemains)
{
    CLabel label;
    Make(label, "");
    // The setters chain, each returning the label, so font, colour and transparency are set before
    // any text.
    label.SetTextColor(kWhite).SetFontName("Arial", 0).SetFontSize(11).SetFontBold(TRUE).SetTransparent(TRUE);
    label.SetText("WWWWWWWWWWWWWWWWWWWW");
    Canvas before(250, 24, kFill);
    Shot(label, before);
    EXPECT_EQ(kBack, before.Pixel(249, 23)) << "the parent shows through";
    RECT text = before.BoundsOf(kWhite);
    ASSERT_GT(text.right, 150) << "the long text is drawn";

    // The shorter text has to bring back the parent where the old text was.
    label.SetText("W");
    Canvas after(250, 24, kFill);
    Shot(label, after);
    RECT shortText = after.BoundsOf(kWhite);
    EXPECT_GT(shortText.right, 0);
    EXPECT_LT(shortText.right, 30);
    // From column 30 on, every pixel has to be the parent's green, with nothing left of the 20
    // W's.
    for (int y = 0; y < 24; ++y)
        for (int x = 30; x < 250; ++x)
            ASSERT_EQ(kBack, after.Pixel(x, y)) << "remains of the old text at " << x << "," << y;
    label.DestroyWindow();
}

TEST_F(TextLabelTest, SetTransparentFalsePaintsTheOwnBackgroundAgain)
{
    CLabel label;
    Make(label, "x");
    // Transparency first, then a background of its own, then transparency off: the own background
    // has to show again.
    label.SetTransparent(TRUE);
    label.SetBackground(kBlue);
    label.SetTransparent(FALSE);
    EXPECT_TRUE(label.GetExStyle() & WS_EX_TRANSPARENT) << "the style stays";
    Canvas shot(250, 24, kFill);
    Shot(label, shot);
    // The far corner, away from the text, shows the label's blue and not the parent's green.
    EXPECT_EQ(kBlue, shot.Pixel(249, 23));
    label.DestroyWindow();
}

TEST_F(TextLabelTest, SetTextBeforeTheWindowChangesNothing)
{
    CLabel label;
    // No window is attached yet; the setters still chain but change nothing the window shows
    // later.
    label.SetText("early").SetTextColor(kRed);
    Make(label, "from the template");
    CString text;
    label.GetWindowText(text);
    EXPECT_STREQ("from the template", text);
    label.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------

TEST_F(TextLabelTest, FontDescriptionFollowsTheSetters)
{
    LOGFONTA boldLf{};
    boldLf.lfHeight = -20;
    // None of the setters produces FW_HEAVY, so reading it back proves the description came from
    // the control's own font.
    boldLf.lfWeight = FW_HEAVY;
    lstrcpyA(boldLf.lfFaceName, "Tahoma");
    HFONT bold = ::CreateFontIndirectA(&boldLf);

    CLabel label;
    Make(label, "x", SS_LEFT, 250, 24, bold);
    EXPECT_EQ(FW_HEAVY, label.GetLogFont().lfWeight) << "read from the control's own font";
    EXPECT_STREQ("Tahoma", label.GetLogFont().lfFaceName);

    // SetFontBold switches between FW_NORMAL and FW_BOLD and drops the heavy weight.
    label.SetFontBold(FALSE);
    EXPECT_EQ(FW_NORMAL, label.GetLogFont().lfWeight);
    label.SetFontBold(TRUE);
    EXPECT_EQ(FW_BOLD, label.GetLogFont().lfWeight);

    // A 40-character name is cut to 31 characters, since LOGFONT's face name holds 32 characters
    // including its terminator.
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    label.SetFontName(forty.c_str(), 0);
    EXPECT_EQ(forty.substr(0, 31), label.GetLogFont().lfFaceName);

    HDC screen = ::GetDC(nullptr);
    // The expected height follows the screen's vertical DPI. At 96 DPI, MulDiv(11, 96, 72) rounds
    // 14.67 to 15, so lfHeight is -15.
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    label.SetFontName("Arial", 0).SetFontSize(11);
    EXPECT_EQ(-::MulDiv(11, dpi, 72), label.GetLogFont().lfHeight);
    EXPECT_EQ(0, label.GetLogFont().lfWidth);
    label.SetFontName("Courier New", ANSI_CHARSET);
    EXPECT_EQ(-::MulDiv(11, dpi, 72), label.GetLogFont().lfHeight) << "a new face keeps the size";

    label.SetFontItalic(TRUE).SetFontUnderline(TRUE).SetRotation(45);
    EXPECT_EQ(1, label.GetLogFont().lfItalic);
    EXPECT_EQ(1, label.GetLogFont().lfUnderline);
    // The rotation is given in degrees and stored in tenths: 45 becomes 450, for both escapement
    // and orientation.
    EXPECT_EQ(450, label.GetLogFont().lfEscapement);
    EXPECT_EQ(450, label.GetLogFont().lfOrientation);
    label.DestroyWindow();
    ::DeleteObject(bold);
}

TEST_F(TextLabelTest, LabelWithoutAFontTakesTheSystemFont)
{
    CLabel label;
    HWND h = parent_->AddChild("STATIC", "x", SS_LEFT, 0, 0, 50, 20, 0);
    ::SendMessageA(h, WM_SETFONT, 0, FALSE);
    ASSERT_TRUE(label.SubclassWindow(h));
    LOGFONTA system{};
    ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(system), &system);
    EXPECT_STREQ(system.lfFaceName, label.GetLogFont().lfFaceName);
    label.DestroyWindow();
}

TEST_F(TextLabelTest, StyleSetters)
{
    CLabel label;
    Make(label, "x");
    // Each setter maps to one style bit: the sunken edge to WS_EX_STATICEDGE, the border to
    // WS_BORDER and the open link to SS_NOTIFY.
    label.SetSunkenEdge(TRUE).SetBorder(TRUE).SetOpenLink(TRUE);
    EXPECT_TRUE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_TRUE(label.GetStyle() & WS_BORDER);
    EXPECT_TRUE(label.GetStyle() & SS_NOTIFY);
    HCURSOR hand = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)); // IDC_HAND
    label.SetLinkCursor(hand);
    EXPECT_TRUE(
        label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(parent_->Hwnd()), MAKELPARAM(HTCLIENT, 0)))
        << "the link cursor, whichever window is asked about";
    EXPECT_EQ(hand, ::GetCursor());
    // SetMailLink(FALSE) clears SS_NOTIFY as well, even though SetOpenLink set it.
    label.SetSunkenEdge(FALSE).SetBorder(FALSE).SetMailLink(FALSE);
    EXPECT_FALSE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_FALSE(label.GetStyle() & WS_BORDER);
    EXPECT_FALSE(label.GetStyle() & SS_NOTIFY);
    label.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Format rules, seen in the pixels of red text on a blue label.

class FormatTest : public TextLabelTest
{
protected:
    // Draws the text in red on blue in Arial 10 and returns the bounding box of the red pixels, so
    // the format is read from where the glyphs land.
    RECT Box(DWORD style, const char* text, int width = 250, int height = 60)
    {
        CLabel label;
        Make(label, text, style, width, height);
        label.SetBackground(kBlue).SetTextColor(kRed).SetFontName("Arial", 0).SetFontSize(10);
        Canvas shot(width, height, kFill);
        Shot(label, shot);
        label.DestroyWindow();
        return shot.BoundsOf(kRed);
    }
};

TEST_F(FormatTest, AlignmentFollowsTheStaticStyle)
{
    const int width = 250;
    RECT left = Box(SS_LEFT, "Text");
    RECT centre = Box(SS_CENTER, "Text");
    RECT right = Box(SS_RIGHT, "Text");
    EXPECT_LT(left.left, 3);
    // Centred text has left + right close to the width; for example, 110 + 140 = 250.
    EXPECT_NEAR(width, centre.left + centre.right, 4);
    EXPECT_GT(right.right, width - 4);
    EXPECT_LT(left.top, 6) << "top-aligned";
}

TEST_F(FormatTest, TabsAreExpanded)
{
    RECT plain = Box(SS_LEFT, "AB");
    RECT tabbed = Box(SS_LEFT, "A\tB");
    // The tab has to widen the text by more than 20 pixels compared with the same letters without
    // it.
    EXPECT_GT(tabbed.right - tabbed.left, plain.right - plain.left + 20);
}

TEST_F(FormatTest, CentreImageCentresASingleLineBothWaysAndLinesOnlyAcross)
{
    RECT single = Box(SS_LEFT | SS_CENTERIMAGE, "Text", 250, 60);
    // With a single line, SS_CENTERIMAGE centres the text both across and down.
    EXPECT_NEAR(250, single.left + single.right, 4);
    EXPECT_NEAR(60, single.top + single.bottom, 6);
    RECT lines = Box(SS_LEFT | SS_CENTERIMAGE, "Text\r\nMore", 250, 60);
    EXPECT_NEAR(250, lines.left + lines.right, 8);
    EXPECT_LT(lines.top, 6) << "not centred vertically";
}

TEST_F(FormatTest, LongTextWrapsInsideTheLabel)
{
    // 120 pixels is too narrow for the sentence, so the red box stays inside the width and grows
    // to more than one line.
    RECT wrapped = Box(SS_LEFT, "one two three four five six seven eight nine ten", 120, 60);
    EXPECT_LE(wrapped.right, 120);
    EXPECT_GT(wrapped.bottom - wrapped.top, 20) << "more than one line";
}

// ---------------------------------------------------------------------------------------------

TEST_F(TextLabelTest, ThreeDTextDrawsAnOffsetCopyInItsColour)
{
    const struct
    {
        const char* name;
        BOOL downRight;
        // dx is the offset of the second copy: -1 up and left, or +1 down and right, applied on
        // both axes.
        int dx;
    } cases[] = {{"up and left", FALSE, -1}, {"down and right", TRUE, 1}};
    for (const auto& c : cases)
    {
        CLabel plain, raised;
        Make(plain, "Heading", SS_CENTER);
        plain.SetBackground(kBlue).SetTextColor(kRed);
        Canvas plainShot(250, 24, kFill);
        Shot(plain, plainShot);
        RECT red = plainShot.BoundsOf(kRed);
        // The plain label's red box is the reference position for the offset copy.
        plain.DestroyWindow();

        Make(raised, "Heading", SS_CENTER);
        raised.SetBackground(kBlue).SetTextColor(kRed).SetText3DColor(kWhite).SetText3D(TRUE, c.downRight);
        Canvas raisedShot(250, 24, kFill);
        Shot(raised, raisedShot);
        RECT white = raisedShot.BoundsOf(kWhite);
        raised.DestroyWindow();
        // The white copy's top-left corner is moved by dx from the red text's corner, on both
        // axes.
        EXPECT_EQ(red.left + c.dx, white.left) << c.name;
        EXPECT_EQ(red.top + c.dx, white.top) << c.name;
        EXPECT_GT(raisedShot.Count(kRed), 0) << c.name << ": the first copy shows at the edges";
    }
}

TEST_F(TextLabelTest, FlashingTextStartsBlackAndAlternatesWithEachTick)
{
    CLabel label;
    Make(label, "Flash");
    label.SetTextColor(kRed).SetFlashText(TRUE);
    // Tick 0 shows the text black instead of red, and each WM_TIMER with FLASH_TIMER_ID swaps it
    // to the other colour.
    const bool expectRed[] = {false, true, false};
    for (int tick = 0; tick < 3; ++tick)
    {
        if (tick > 0)
            label.SendMessage(WM_TIMER, CLabel::FLASH_TIMER_ID);
        else
            label.RedrawWindow(); // starting to flash repaints nothing by itself
        Canvas shot(250, 24, kFill);
        CaptureClient(label.m_hWnd, shot);
        EXPECT_EQ(expectRed[tick], shot.Count(kRed) > 0) << "tick " << tick;
        EXPECT_EQ(!expectRed[tick], shot.Count(RGB(0, 0, 0)) > 0) << "tick " << tick;
    }
    // Once flashing has stopped, a further tick has to leave the text in its own red.
    label.SetFlashText(FALSE);
    label.SendMessage(WM_TIMER, CLabel::FLASH_TIMER_ID);
    Canvas steady(250, 24, kFill);
    CaptureClient(label.m_hWnd, steady);
    EXPECT_GT(steady.Count(kRed), 0) << "no flashing after it stopped";
    label.DestroyWindow();
}

TEST_F(TextLabelTest, RotatedTextRunsUpwardsFromTheCentre)
{
    CLabel label;
    Make(label, "Rotated", SS_LEFT, 120, 120);
    label.SetBackground(kBlue).SetTextColor(kRed).SetFontName("Arial", 0).SetFontSize(12).SetRotation(90);
    Canvas shot(120, 120, kFill);
    Shot(label, shot);
    RECT red = shot.BoundsOf(kRed);
    // A 90-degree rotation makes the red box more than twice as tall as it is wide.
    EXPECT_GT(red.bottom - red.top, 2 * (red.right - red.left)) << "vertical text";
    EXPECT_LE(red.bottom, 61) << "it ends at the centre";
    label.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------

std::vector<UINT> g_notifyCodes;

// Window procedure of the bare parent: records the code of each WM_NOTIFY and passes every message
// on to DefWindowProcA.
LRESULT CALLBACK NotifyParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
        g_notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

TEST_F(TextLabelTest, ClickWithNotifyOnClickTellsTheParent)
{
    // A plain Win32 parent instead of the shared one, so its WM_NOTIFY traffic can be recorded.
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyParentProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "MfcNotifyParent";
    ::RegisterClassA(&wc);
    HWND parent = ::CreateWindowExA(0, "MfcNotifyParent", "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    HWND h =
        ::CreateWindowExA(0, "STATIC", "http://example.invalid/", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 100,
                          20, parent, reinterpret_cast<HMENU>(1002), ::GetModuleHandleA(nullptr), nullptr);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(h));
    // The second TRUE enables the click notification the test name refers to.
    label.SetOpenLink(TRUE, TRUE);
    // Cleared just before the click, so only the notifications of that click are counted.
    g_notifyCodes.clear();
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Exactly one notification arrives, NM_LINKCLICK, and nothing else.
    EXPECT_THAT(g_notifyCodes, ::testing::ElementsAre(CLabel::NM_LINKCLICK));
    ::DestroyWindow(parent);
}

// ---------------------------------------------------------------------------------------------

// The wizard's three labels and the other looks, shown for a look (BRISKO_SHOWCASE_MS keeps them up).
TEST_F(TextLabelTest, Showcase)
{
    // The band's colour is what the three transparent labels have to show through.
    ParentWindow band(560, 260, RGB(40, 50, 110));
    auto make = [&](CLabel& label, const char* text, DWORD style, int x, int y, int w, int h)
    { ASSERT_TRUE(label.SubclassWindow(band.AddChild("STATIC", text, style, x, y, w, h, 0))); };
    CLabel title, heading, message, gradient, raised, rotated, sunken;
    // The title, heading and message start empty; their text comes from SetText below.
    make(title, "", SS_LEFT, 14, 7, 524, 15);
    make(heading, "", SS_LEFT, 35, 35, 514, 35);
    make(message, "", SS_LEFT, 200, 75, 300, 60);
    make(gradient, "Gradient background", SS_CENTER | SS_CENTERIMAGE, 20, 145, 250, 30);
    make(raised, "3-D text", SS_LEFT, 20, 190, 200, 30);
    make(rotated, "Rotated", SS_LEFT, 300, 145, 60, 100);
    make(sunken, "Sunken edge", SS_CENTER | SS_CENTERIMAGE, 380, 190, 150, 30);
    title.SetText("Zorvik Brisko - Installation Wizard")
        .SetTextColor(RGB(85, 0, 0))
        .SetFontName("Arial", 0)
        .SetFontSize(11)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
    heading.SetText("The wizard is ready to install.")
        .SetTextColor(kWhite)
        .SetFontName("Arial", 0)
        .SetFontSize(10)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
    message.SetText("Click Install to begin the installation, or Cancel to leave the wizard.")
        .SetTextColor(kWhite)
        .SetFontName("Arial", 0)
        .SetFontSize(9)
        .SetFontBold(TRUE)
        .SetTransparent(TRUE);
    // A gradient from dark to light blue, with white text centred both ways by its style.
    gradient.SetBackground(RGB(20, 40, 160), RGB(160, 200, 255), TRUE).SetTextColor(kWhite);
    raised.SetBackground(RGB(200, 200, 200))
        .SetTextColor(RGB(60, 60, 60))
        .SetText3DColor(kWhite)
        .SetText3D(TRUE, TRUE);
    raised.SetFontName("Arial", 0).SetFontSize(14).SetFontBold(TRUE);
    rotated.SetBackground(RGB(240, 220, 160))
        .SetTextColor(RGB(120, 0, 0))
        .SetFontName("Arial", 0)
        .SetRotation(90);
    sunken.SetBackground(RGB(230, 230, 230)).SetSunkenEdge(TRUE);
    const char* wait = std::getenv("BRISKO_SHOWCASE_MS");
    // Without the environment variable the windows stay up for 100 ms.
    PumpMessages(wait ? static_cast<DWORD>(std::atoi(wait)) : 100);

    Canvas shot(524, 15, kFill);
    CaptureClient(title.m_hWnd, shot);
    // More than 20 pixels in the title colour show the text, and more than 1000 in the band colour
    // show the parent through the transparent label.
    EXPECT_GT(shot.Count(RGB(85, 0, 0)), 20) << "the title is drawn in its colour";
    EXPECT_GT(shot.Count(RGB(40, 50, 110)), 1000) << "over the parent's background";
}

} // namespace
