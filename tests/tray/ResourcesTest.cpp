// The launcher carries its icon and the version numbers its users and installers read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Holds the four 32-bit halves of a fixed version block: the file version and the product version,
// each split into a most significant and a least significant DWORD.
struct Versions
{
    DWORD fileMS, fileLS, productMS, productLS;
};

// Fills out from the root block of a file's version resource; returns false, leaving out
// untouched, when the file has no version resource or any of the three calls fails.
bool ReadVersions(const char* path, Versions& out)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The sub-block "\\" names the root, which is the VS_FIXEDFILEINFO structure itself.
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
        return false;
    out = {info->dwFileVersionMS, info->dwFileVersionLS, info->dwProductVersionMS, info->dwProductVersionLS};
    return true;
}

TEST(TrayResources, FileVersionIs0001AndProductVersion1000)
{
    Versions v = {};
    ASSERT_TRUE(ReadVersions(TRAY_PROGRAM, v)) << TRAY_PROGRAM;
    EXPECT_EQ(v.fileMS, MAKELONG(0, 0));
    EXPECT_EQ(v.fileLS, MAKELONG(1, 0));
    EXPECT_EQ(v.productMS, MAKELONG(0, 1));
    EXPECT_EQ(v.productLS, MAKELONG(0, 0));
}

TEST(TrayResources, IconMainIconHoldsTheFiveImages)
{
    // Loaded as a data file, so none of the program's code runs; only its resources are read.
    HMODULE module = LoadLibraryExA(TRAY_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceA(module, "MAINICON", reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    ASSERT_NE(group, nullptr) << "no icon group MAINICON";
#pragma pack(push, 2)
    // Packing at 2 matches the icon group layout inside the resource: a 6-byte header followed by
    // 14-byte entries with no padding between them.
    struct Entry
    {
        BYTE width, height, colors, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct Directory
    {
        WORD reserved, type, count;
        // Declared with one entry only; the loop reads count entries straight from the resource
        // data past it.
        Entry entries[1];
    };
#pragma pack(pop)
    const Directory* dir = static_cast<const Directory*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    // Width 0 stands for 256 pixels.
    std::vector<std::pair<int, int>> images;
    for (int i = 0; i < dir->count; ++i)
        images.push_back({dir->entries[i].width ? dir->entries[i].width : 256, dir->entries[i].bitCount});
    const std::vector<std::pair<int, int>> expected = {{256, 24}, {128, 24}, {48, 24}, {32, 24}, {16, 8}};
    for (const auto& image : expected)
        EXPECT_NE(std::find(images.begin(), images.end(), image), images.end())
            << image.first << " pixels at " << image.second << " bits is missing";
    FreeLibrary(module);
}

} // namespace
