// The Unicode string list as the path-list files are read with it, and the path helpers.
#include "vcl/Vcl.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testsupport::TempDir;
using testsupport::WriteBytes;

std::string Utf16Le(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text)
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string Utf16Be(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text)
    {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

struct DecodeCase
{
    const char* name;
    std::string bytes;
    std::vector<std::wstring> lines;
};

TEST(TntStringList, LoadFromFileDecodesByByteOrderMarkAndSplitsAtEveryLineEnd)
{
    // The text ends in a line end, so no empty last line is expected. The second line holds
    // non-ASCII letters, which show whether each encoding is decoded right.
    const std::wstring path = L"1\nC:\\Daten\\\u00c4\u4e2d\\\n";
    // In the case of UTF-16 without a mark, Utf16Le(L"1\nC:\\") starts '1', 0x00, so read as ANSI
    // the NUL right after '1' ends the text and leaves only "1". In the case of LF then CR,
    // "a\n\rb" gives a, an empty line and b.
    const DecodeCase cases[] = {
        {"UTF-16 LE with mark", "\xFF\xFE" + Utf16Le(path), {L"1", L"C:\\Daten\\\u00c4\u4e2d\\"}},
        {"UTF-16 BE with mark", "\xFE\xFF" + Utf16Be(path), {L"1", L"C:\\Daten\\\u00c4\u4e2d\\"}},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF"
         "1\nC:\\Daten\\\xC3\x84\xE4\xB8\xAD\\\n",
         {L"1", L"C:\\Daten\\\u00c4\u4e2d\\"}},
        {"ANSI without mark", "1\r\nC:\\a\\\r\n", {L"1", L"C:\\a\\"}},
        {"only the mark", "\xFF\xFE", {}},
        {"empty file", "", {}},
        {"CR LF, LF, CR and U+2028 each end one line",
         "\xFF\xFE" + Utf16Le(L"a\r\nb\nc\rd\u2028e"),
         {L"a", L"b", L"c", L"d", L"e"}},
        {"empty lines count", "\xFF\xFE" + Utf16Le(L"1\n\n\nx"), {L"1", L"", L"", L"x"}},
        {"LF then CR are two line ends", "a\n\rb", {L"a", L"", L"b"}},
        {"a line end at the very end adds no line", "a\r\n", {L"a"}},
        {"a NUL ends UTF-16 text",
         "\xFF\xFE" + Utf16Le(std::wstring(L"1\nC:\\a\\\n", 8) + L'\0' + L"0\nD:\\b\\\n"),
         {L"1", L"C:\\a\\"}},
        {"a NUL ends ANSI text", std::string("x\ny\0z\n", 6), {L"x", L"y"}},
        {"UTF-16 without a mark reads as ANSI up to its first NUL", Utf16Le(L"1\nC:\\"), {L"1"}},
        {"an odd last byte of UTF-16 is dropped", "\xFF\xFE" + Utf16Le(L"ab") + "c", {L"ab"}},
    };
    TempDir dir(L"sl");
    for (const DecodeCase& c : cases)
    {
        // Every case rewrites the same file, so each load sees only the bytes of its own case.
        std::wstring file = dir / L"list.txt";
        ASSERT_TRUE(WriteBytes(file, c.bytes)) << c.name;
        TTntStringList list;
        // The leftover entry proves that LoadFromFile replaces the list's content and does not add
        // to it, even when the file yields no lines.
        list.Add(L"left over");
        ASSERT_TRUE(list.LoadFromFile(file)) << c.name;
        std::vector<std::wstring> lines;
        for (int i = 0; i < list.Count(); ++i)
            lines.push_back(list[i]);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TntStringList, MissingFileGivesFalseAndNoLines)
{
    TempDir dir(L"sl");
    TTntStringList list;
    list.Add(L"old");
    // A failed load still empties the list, so the "old" entry does not survive.
    EXPECT_FALSE(list.LoadFromFile(dir / L"missing.txt"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(TntStringList, AFileOfMoreThan16MiBIsUnreadable)
{
    // One entry, then zero bytes (a NUL ends the text) up to the file's size.
    const std::string entry = "\xFF\xFE" + Utf16Le(L"1\nC:\\a\\\n");
    // The limit is 16 * 1024 * 1024 = 16777216 bytes, and a file of exactly that size is still
    // read.
    const long long limit = 16 * 1024 * 1024;
    const struct
    {
        const char* name;
        long long size;
        bool read;
    } cases[] = {
        {"exactly 16 MiB", limit, true},
        {"one byte more", limit + 1, false},
        {"400 MB", 400LL * 1000 * 1000, false},
    };
    TempDir dir(L"sl");
    for (const auto& c : cases)
    {
        std::wstring file = dir / L"big.txt";
        ASSERT_TRUE(testsupport::WriteBytesPadded(file, entry, c.size)) << c.name;
        TTntStringList list;
        list.Add(L"left over");
        EXPECT_EQ(c.read, list.LoadFromFile(file)) << c.name;
        std::vector<std::wstring> lines;
        for (int i = 0; i < list.Count(); ++i)
            lines.push_back(list[i]);
        const std::vector<std::wstring> expected =
            c.read ? std::vector<std::wstring>{L"1", L"C:\\a\\"} : std::vector<std::wstring>{};
        // A file that is too big gives no lines at all, so the leftover entry is cleared as on a
        // missing file.
        EXPECT_EQ(expected, lines) << c.name;
    }
}

TEST(TntStringList, AddDeleteAndClearKeepOrder)
{
    TTntStringList list;
    // Add returns the index of the new entry, which is 0, 1 and 2 in turn.
    EXPECT_EQ(list.Add(L"a"), 0);
    EXPECT_EQ(list.Add(L"b"), 1);
    EXPECT_EQ(list.Add(L"c"), 2);
    // Deleting index 1 moves "c" down to index 1, and the order of the rest stays the same.
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), L"a");
    EXPECT_EQ(list.Strings(1), L"c");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(PathHelpers, DriveAndFolderParts)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* drive;
        // The drive is "X:" or the UNC "\\server\share" head. The folder keeps the text up to its
        // last backslash or colon, so "\\server\share" gives "\\server\" and "f.txt" gives "".
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Data\\Photos\\", L"C:", L"C:\\Data\\Photos\\"},
        {L"C:\\Data\\a.txt", L"C:", L"C:\\Data\\"},
        {L"C:\\", L"C:", L"C:\\"},
        {L"E:", L"E:", L"E:"},
        {L"\\\\server\\share\\dir\\f.txt", L"\\\\server\\share", L"\\\\server\\share\\dir\\"},
        {L"\\\\server\\share", L"\\\\server\\share", L"\\\\server\\"},
        {L"relative\\f.txt", L"", L"relative\\"},
        {L"f.txt", L"", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases)
    {
        // The path is narrowed only so it can be printed in the failure message.
        EXPECT_EQ(WideExtractFileDrive(c.path), c.drive) << testsupport::Narrow(c.path);
        EXPECT_EQ(WideExtractFilePath(c.path), c.folder) << testsupport::Narrow(c.path);
    }
}

} // namespace
