// The main program's resources, linked into this test program: the icon's images, the pictures,
// the version block and the manifest.
#include "app/res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

#pragma pack(push, 2)
// One entry of an icon group resource, packed to 2 bytes so that it is 14 bytes long and Id falls
// where the resource stores it. A width or height of 256 is held as 0.
struct IconGroupEntry
{
    BYTE Width;
    BYTE Height;
    BYTE ColourCount;
    BYTE Reserved;
    WORD Planes;
    WORD BitCount;
    DWORD BytesInRes;
    WORD Id;
};
// Header of the group: Type and Count, followed by Count entries. Entries[1] only marks where the
// entries start, and the test reads past index 0 within the resource data.
struct IconGroup
{
    WORD Reserved;
    WORD Type;
    WORD Count;
    IconGroupEntry Entries[1];
};
#pragma pack(pop)

// Looks a resource up in this executable (module nullptr). It returns nullptr when the resource is
// not found, leaving *size untouched. Otherwise the data stays mapped for the life of the module,
// so nothing is freed.
const void* ResourceData(LPCSTR name, LPCSTR type, DWORD* size)
{
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found)
        return nullptr;
    *size = SizeofResource(nullptr, found);
    return LockResource(LoadResource(nullptr, found));
}

TEST(Resources, IconHoldsEverySizeAtItsDepth)
{
    DWORD size = 0;
    const IconGroup* group = static_cast<const IconGroup*>(
        ResourceData(MAKEINTRESOURCEA(IDI_MAINICON), MAKEINTRESOURCEA(14), &size));
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(5, group->Count);
    const struct
    {
        int size;
        int bits;
    } expected[] = {{256, 24}, {128, 24}, {48, 24}, {32, 24}, {16, 8}};
    for (int i = 0; i < 5; ++i)
    {
        const IconGroupEntry& entry = group->Entries[i];
        // 256 % 256 = 0 is the byte value that stands for 256; the other sizes compare unchanged.
        EXPECT_EQ(expected[i].size % 256, entry.Width) << "image " << i;
        EXPECT_EQ(expected[i].size % 256, entry.Height) << "image " << i;
        EXPECT_EQ(expected[i].bits, entry.BitCount) << "image " << i;

        // The image itself says the same.
        DWORD imageSize = 0;
        const BITMAPINFOHEADER* image = static_cast<const BITMAPINFOHEADER*>(
            ResourceData(MAKEINTRESOURCEA(entry.Id), MAKEINTRESOURCEA(3), &imageSize));
        ASSERT_NE(nullptr, image) << "image " << i;
        EXPECT_EQ(expected[i].size, image->biWidth) << "image " << i;
        // An icon image's header counts both the colour rows and the mask rows, so its height is
        // twice the size: 512 for the 256 image.
        EXPECT_EQ(2 * expected[i].size, image->biHeight) << "image " << i;
        EXPECT_EQ(expected[i].bits, image->biBitCount) << "image " << i;
    }
    // Windows must be able to build each of the common sizes from the images.
    for (int want : {16, 32, 48})
    {
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAINICON), IMAGE_ICON, want, want, 0));
        EXPECT_NE(nullptr, icon) << want;
        if (icon)
            DestroyIcon(icon);
    }
}

TEST(Resources, PicturesHaveTheirDocumentedSizes)
{
    const struct
    {
        int id;
        int width;
        int height;
    } pictures[] = {{IDB_MENUIMAGES, 48, 16}, {IDB_PRODUCT, 256, 192}}; // three menu pictures of 16 x 16
    for (const auto& p : pictures)
    {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(p.id),
                                                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(nullptr, bitmap) << "bitmap " << p.id;
        BITMAP info = {};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(p.width, info.bmWidth) << "bitmap " << p.id;
        EXPECT_EQ(p.height, info.bmHeight) << "bitmap " << p.id;
        EXPECT_EQ(24, info.bmBitsPixel) << "bitmap " << p.id;
        DeleteObject(bitmap);
    }
}

TEST(Resources, MenuPicturesAreTransparentAtTheirCorners)
{
    HBITMAP bitmap =
        static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MENUIMAGES),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, bitmap);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel reads only through a device context, so the bitmap is selected into one. The old
    // object goes back before the context and the bitmap are deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF magenta = RGB(255, 0, 255); // the colour that the menu draws transparent
    for (int cell = 0; cell < 3; ++cell)
    {
        // The close picture is round, the others have rounded corners: each corner shows the mask.
        int x = cell * 16;
        // The top-left pixel of each 16-pixel cell must be the mask colour, and the cell's centre
        // (x + 8, 8) must not be.
        EXPECT_EQ(magenta, GetPixel(dc, x, 0)) << "cell " << cell;
        EXPECT_NE(magenta, GetPixel(dc, x + 8, 8)) << "cell " << cell;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(Resources, VersionBlockCarriesTheProgramVersion)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_NE(0u, size);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Version 1.0.0.1: the high word of each half is the first of its two numbers.
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
    char* text = nullptr;
    // 040904B0 is the US English string table in the Unicode code page, and it must exist for this
    // lookup to succeed.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ("1.0.0.1", text);
}

TEST(Resources, ManifestAsksForAdministratorRights)
{
    DWORD size = 0;
    const char* manifest = static_cast<const char*>(
        ResourceData(CREATEPROCESS_MANIFEST_RESOURCE_ID, MAKEINTRESOURCEA(24), &size));
    ASSERT_NE(nullptr, manifest);
    std::string text(manifest, size);
    EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\"")) << text;
    EXPECT_NE(std::string::npos, text.find("Microsoft.Windows.Common-Controls")) << text;
}

} // namespace
