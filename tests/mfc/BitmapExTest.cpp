// The skin bitmap drawn with real GDI and read back pixel by pixel.
#include "setup/BitmapEx.h"
#include "tests/mfc/SkinModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using mfctest::Canvas;
using mfctest::SkinModule;

namespace
{

const UINT IDB_CODED = 501;   // of 111 x 22, every pixel names its column and row
const UINT IDB_KEYED = 502;   // of 8 x 6 with magenta pixels
const UINT IDB_PLAIN = 503;   // of 8 x 6 without magenta
const UINT IDB_W10 = 504;     // of 10 x 22
const UINT IDB_W11 = 505;     // of 11 x 22
const UINT IDB_MISSING = 599; // not in the module

const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kFill = RGB(1, 2, 3);

// Red is the source column, green the source row.
COLORREF Coded(int x, int y)
{
    return RGB(x, y, 77);
}

// Magenta at the four corners and at (4, 3); white elsewhere.
bool IsKeyPixel(int x, int y)
{
    return ((x == 0 || x == 7) && (y == 0 || y == 5)) || (x == 4 && y == 3);
}

class SkinBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        skin_.AddBitmap(IDB_CODED, 111, 22, Coded);
        skin_.AddBitmap(IDB_KEYED, 8, 6,
                        [](int x, int y) { return IsKeyPixel(x, y) ? kMagenta : RGB(255, 255, 255); });
        skin_.AddBitmap(IDB_PLAIN, 8, 6, [](int, int) { return RGB(10, 20, 30); });
        skin_.AddBitmap(IDB_W10, 10, 22, Coded);
        skin_.AddBitmap(IDB_W11, 11, 22, Coded);
        skin_.Load();
    }

    SkinModule skin_;
};

TEST_F(SkinBitmapTest, SizeComesFromTheBitmapAndIsZeroWithoutOne)
{
    EXPECT_EQ(CSize(111, 22), CBitmapEx(IDB_CODED).GetSize());
    EXPECT_EQ(CSize(0, 0), CBitmapEx(IDB_MISSING).GetSize());
    EXPECT_EQ(CSize(0, 0), CBitmapEx().GetSize());
}

TEST_F(SkinBitmapTest, DrawCopiesThePictureOneToOneAtItsPosition)
{
    CBitmapEx bitmap(IDB_CODED);
    Canvas canvas(130, 40, kFill);
    ASSERT_TRUE(bitmap.Draw(canvas.Dc(), 3, 4));
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 111; ++x)
            ASSERT_EQ(Coded(x, y), canvas.Pixel(x + 3, y + 4)) << "pixel " << x << "," << y;
    EXPECT_EQ(kFill, canvas.Pixel(2, 4));
    EXPECT_EQ(kFill, canvas.Pixel(114, 25));
}

TEST_F(SkinBitmapTest, StretchDrawScalesTheWholePictureIntoTheRectangle)
{
    CBitmapEx bitmap(IDB_CODED);
    Canvas canvas(230, 50, kFill);
    ASSERT_TRUE(bitmap.StretchDraw(canvas.Dc(), CRect(2, 1, 2 + 222, 1 + 44)));
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 222; ++x)
            ASSERT_EQ(Coded(x / 2, y / 2), canvas.Pixel(x + 2, y + 1)) << "pixel " << x << "," << y;
}

// The 111 x 22 button picture into 200 x 40 with a 5 x 5 border, at an offset.
TEST_F(SkinBitmapTest, StretchKeepingBordersLeavesCornersAndStretchesEdgesAlongOneAxis)
{
    CBitmapEx bitmap(IDB_CODED);
    Canvas canvas(220, 50, kFill);
    const int left = 7, top = 3;
    ASSERT_TRUE(
        bitmap.StretchDrawKeepBorders(canvas.Dc(), CRect(left, top, left + 200, top + 40), CSize(5, 5)));

    auto at = [&](int x, int y) { return canvas.Pixel(left + x, top + y); };
    // Corners: the picture's own 5 x 5 pixels.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            EXPECT_EQ(Coded(x, y), at(x, y)) << "top-left " << x << "," << y;
            EXPECT_EQ(Coded(106 + x, y), at(195 + x, y)) << "top-right " << x << "," << y;
            EXPECT_EQ(Coded(x, 17 + y), at(x, 35 + y)) << "bottom-left " << x << "," << y;
            EXPECT_EQ(Coded(106 + x, 17 + y), at(195 + x, 35 + y)) << "bottom-right " << x << "," << y;
        }

    // Top and bottom edges: their rows kept, columns 5..105 spread over 190 columns in order.
    for (int y = 0; y < 5; ++y)
    {
        int previous = 5;
        for (int x = 5; x < 195; ++x)
        {
            COLORREF top = at(x, y), bottom = at(x, 35 + y);
            ASSERT_EQ(y, GetGValue(top)) << "top edge row at " << x << "," << y;
            ASSERT_EQ(17 + y, GetGValue(bottom)) << "bottom edge row at " << x << "," << y;
            ASSERT_EQ(GetRValue(top), GetRValue(bottom)) << "edge columns at " << x;
            ASSERT_GE(GetRValue(top), previous) << "column order at " << x;
            ASSERT_LE(GetRValue(top), 105) << "column range at " << x;
            previous = GetRValue(top);
        }
        EXPECT_EQ(5, GetRValue(at(5, y)));
        EXPECT_EQ(105, GetRValue(at(194, y)));
    }

    // Left and right edges: their columns kept, rows 5..16 spread over 30 rows in order.
    for (int x = 0; x < 5; ++x)
    {
        int previous = 5;
        for (int y = 5; y < 35; ++y)
        {
            ASSERT_EQ(x, GetRValue(at(x, y))) << "left edge column at " << x << "," << y;
            ASSERT_EQ(106 + x, GetRValue(at(195 + x, y))) << "right edge column at " << x << "," << y;
            ASSERT_GE(GetGValue(at(x, y)), previous) << "row order at " << y;
            ASSERT_LE(GetGValue(at(x, y)), 16) << "row range at " << y;
            previous = GetGValue(at(x, y));
        }
        EXPECT_EQ(5, GetGValue(at(x, 5)));
        EXPECT_EQ(16, GetGValue(at(x, 34)));
    }

    // Centre: the picture's inner part only, both ways.
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 195; ++x)
        {
            COLORREF c = at(x, y);
            ASSERT_TRUE(GetRValue(c) >= 5 && GetRValue(c) <= 105 && GetGValue(c) >= 5 && GetGValue(c) <= 16)
                << "centre " << x << "," << y;
        }

    // Nothing outside the rectangle.
    EXPECT_EQ(kFill, canvas.Pixel(left - 1, top));
    EXPECT_EQ(kFill, canvas.Pixel(left + 200, top + 39));
    EXPECT_EQ(kFill, canvas.Pixel(left, top + 40));
}

TEST_F(SkinBitmapTest, StretchKeepingBordersNeedsMoreThanTwiceTheBorderEachWay)
{
    const struct
    {
        const char* name;
        UINT bitmap;
        int width, height;
        BOOL drawn;
    } cases[] = {
        {"rectangle 10 wide", IDB_CODED, 10, 30, FALSE}, {"rectangle 11 wide", IDB_CODED, 11, 30, TRUE},
        {"rectangle 10 high", IDB_CODED, 60, 10, FALSE}, {"rectangle 11 high", IDB_CODED, 60, 11, TRUE},
        {"bitmap 10 wide", IDB_W10, 60, 30, FALSE},      {"bitmap 11 wide", IDB_W11, 60, 30, TRUE},
        {"no bitmap", IDB_MISSING, 60, 30, FALSE},
    };
    for (const auto& c : cases)
    {
        CBitmapEx bitmap(c.bitmap);
        Canvas canvas(70, 40, kFill);
        EXPECT_EQ(c.drawn,
                  bitmap.StretchDrawKeepBorders(canvas.Dc(), CRect(0, 0, c.width, c.height), CSize(5, 5)))
            << c.name;
        EXPECT_EQ(70 * 40 - (c.drawn ? c.width * c.height : 0), canvas.Count(kFill))
            << c.name << ": pixels left untouched";
    }
}

TEST_F(SkinBitmapTest, RegionLeavesOutThePixelsOfTheColour)
{
    CBitmapEx bitmap(IDB_KEYED);
    HRGN region = bitmap.GetTransparentRegion(kMagenta, CRect(0, 0, 0, 0));
    ASSERT_NE(nullptr, region);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(!IsKeyPixel(x, y), ::PtInRegion(region, x, y) != FALSE) << "pixel " << x << "," << y;
    EXPECT_FALSE(::PtInRegion(region, 8, 2)) << "outside the picture";
}

TEST_F(SkinBitmapTest, RegionOfAPictureWithoutTheColourIsItsWholeRectangle)
{
    CBitmapEx bitmap(IDB_PLAIN);
    HRGN region = bitmap.GetTransparentRegion(kMagenta, CRect(0, 0, 0, 0));
    HRGN whole = ::CreateRectRgn(0, 0, 8, 6);
    EXPECT_TRUE(::EqualRgn(region, whole));
    ::DeleteObject(whole);
}

TEST_F(SkinBitmapTest, InnerRectangleKeepsItsPixelsOfTheColour)
{
    CBitmapEx bitmap(IDB_KEYED);
    // (4, 3) lies inside, the corners outside.
    HRGN region = bitmap.GetTransparentRegion(kMagenta, CRect(2, 2, 6, 5));
    ASSERT_NE(nullptr, region);
    EXPECT_TRUE(::PtInRegion(region, 4, 3)) << "key pixel inside the inner rectangle";
    for (POINT corner : {POINT{0, 0}, POINT{7, 0}, POINT{0, 5}, POINT{7, 5}})
        EXPECT_FALSE(::PtInRegion(region, corner.x, corner.y)) << "corner " << corner.x << "," << corner.y;
    EXPECT_TRUE(::PtInRegion(region, 1, 1));
    EXPECT_TRUE(::PtInRegion(region, 6, 5));
}

TEST_F(SkinBitmapTest, RegionIsCachedForItsColourAndRebuiltForAnother)
{
    CBitmapEx bitmap(IDB_KEYED);
    HRGN first = bitmap.GetTransparentRegion(kMagenta, CRect(0, 0, 0, 0));
    ASSERT_NE(nullptr, first);

    // Paint the whole picture magenta: a second call for magenta must not look at the pixels again.
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(bitmap.m_hObject);
        CRect all(0, 0, 8, 6);
        dc.FillSolidRect(&all, kMagenta);
        dc.SelectObject(old);
    }
    EXPECT_EQ(first, bitmap.GetTransparentRegion(kMagenta, CRect(0, 0, 0, 0)));
    EXPECT_TRUE(::PtInRegion(first, 1, 1)) << "the cached region is unchanged";

    // Another colour builds from the pixels as they are now: no white pixel is left.
    HRGN second = bitmap.GetTransparentRegion(RGB(255, 255, 255), CRect(0, 0, 0, 0));
    ASSERT_NE(nullptr, second);
    HRGN whole = ::CreateRectRgn(0, 0, 8, 6);
    EXPECT_TRUE(::EqualRgn(second, whole));
    ::DeleteObject(whole);
    // GDI gives a slot that is used again a new handle value, so a rebuilt region never bears the
    // handle of the one it replaced.
    EXPECT_NE(second, first) << "another colour builds a region of its own";
    EXPECT_EQ(::GetObjectType(first), 0u) << "the region for magenta was deleted";
}

TEST_F(SkinBitmapTest, NoColourResetsABuiltRegionToTheRectangleAndGivesNoneOtherwise)
{
    CBitmapEx fresh(IDB_KEYED);
    EXPECT_EQ(nullptr, fresh.GetTransparentRegion(CLR_INVALID, CRect(0, 0, 0, 0)));

    CBitmapEx built(IDB_KEYED);
    HRGN region = built.GetTransparentRegion(kMagenta, CRect(0, 0, 0, 0));
    EXPECT_EQ(region, built.GetTransparentRegion(CLR_INVALID, CRect(0, 0, 0, 0)));
    EXPECT_TRUE(::PtInRegion(region, 0, 0)) << "the corner is back";
}

} // namespace
