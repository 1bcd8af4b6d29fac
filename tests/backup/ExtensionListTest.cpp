// The job's extension list, the extension comparison and the backup and restore layout.
#include "backup/ExtensionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Collects what BuildExtensionList writes: the slot pointers, the entry count and the buffer it is
// given.
struct List
{
    const char* slots[kExtListSlots];
    // Starts at -1, so if the build never sets the count, Entries() loops zero times and returns
    // an empty list.
    int32_t count = -1;
    char buffer[kOthersExtBufferSize + 8];

    // Copies the first count slots into strings so whole lists compare with EXPECT_EQ and print on
    // failure.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < count; ++i)
            out.push_back(slots[i]);
        return out;
    }
};

// The boxes ticked, by letter: All, Picture, aUdio, Video, Data, Compress, Image, Others.
TFileTypeBoxes Boxes(const char* ticked)
{
    // Zero-initialised, so every box whose letter is absent stays false.
    TFileTypeBoxes b = {};
    for (const char* t = ticked; *t; ++t)
    {
        bool* box[] = {&b.AllExt,  &b.PictureExt,  &b.AudioExt, &b.VideoExt,
                       &b.DataExt, &b.CompressExt, &b.ImageExt, &b.OthersExt};
        // The letter's index in "APUVDCIO" picks the box pointer, and [0] sets what it points to;
        // "PO" gives indices 1 and 7, ticking PictureExt and OthersExt.
        box[std::string("APUVDCIO").find(*t)][0] = true;
    }
    return b;
}

List Build(const TFileTypeBoxes& boxes, const wchar_t* others)
{
    List list;
    // Every slot is preset to a non-null string so the check after each case can tell that the
    // build nulled every slot past count.
    for (auto& s : list.slots)
        s = "stale";
    BuildExtensionList(boxes, others, list.buffer, list.slots, &list.count);
    return list;
}

// The groups in the order the build lists them: 6 + 4 + 8 + 8 + 6 + 2 = 34 entries, so the user's
// tokens start at slot 34 when all six are ticked.
const std::vector<std::string> kPictures = {"bmp", "jpg", "jpeg", "png", "gif", "tiff"};
const std::vector<std::string> kAudio = {"mp3", "wma", "ape", "wav"};
const std::vector<std::string> kVideo = {"wmv", "avi", "mp4", "rm", "rmvb", "mpg", "mpeg", "mkv"};
const std::vector<std::string> kData = {"txt", "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
const std::vector<std::string> kCompress = {"zip", "rar", "7z", "tar", "gz", "bz2"};
const std::vector<std::string> kImage = {"iso", "nrg"};

// Concatenates the parts in argument order, matching the order of the built list.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(BuildExtensionList, GroupsInOrderAndTheUsersOwnList)
{
    struct Case
    {
        const char* name;
        TFileTypeBoxes boxes;
        const wchar_t* others;
        std::vector<std::string> expected;
    };
    // <all> alone replaces every other box, including the user's. The user's text is lower-cased
    // and split on spaces, commas, semicolons and tabs, with empty tokens dropped and duplicates
    // and dots kept. It is ignored when the Others box is off.
    const Case cases[] = {
        {"nothing ticked", Boxes(""), L"raw", {}},
        {"all files alone", Boxes("A"), L"", {"<all>"}},
        {"all files wins over every other box", Boxes("APUVDCIO"), L"raw", {"<all>"}},
        {"pictures", Boxes("P"), L"", kPictures},
        {"audio", Boxes("U"), L"", kAudio},
        {"video", Boxes("V"), L"", kVideo},
        {"data", Boxes("D"), L"", kData},
        {"compressed", Boxes("C"), L"", kCompress},
        {"disc images", Boxes("I"), L"", kImage},
        {"six groups in table order", Boxes("PUVDCI"), L"",
         Join({kPictures, kAudio, kVideo, kData, kCompress, kImage})},
        {"pictures then the user's, lower-cased", Boxes("PO"), L"Raw, NEF",
         Join({kPictures, {"raw", "nef"}})},
        {"user's delimiters", Boxes("O"), L" a;;b,\tc  d ", {"a", "b", "c", "d"}},
        {"user's text of delimiters only", Boxes("O"), L" ,;\t", {}},
        {"user's duplicate kept", Boxes("PO"), L"JPG", Join({kPictures, {"jpg"}})},
        {"user's dot kept", Boxes("O"), L".mp3", {".mp3"}},
        {"user's box unticked", Boxes("U"), L"raw", kAudio},
    };
    for (const Case& c : cases)
    {
        List list = Build(c.boxes, c.others);
        EXPECT_EQ(c.expected, list.Entries()) << c.name;
        // Past count, every slot must be null rather than keep its preset value.
        for (int32_t i = list.count; i < kExtListSlots; ++i)
            ASSERT_EQ(nullptr, list.slots[i]) << c.name << " slot " << i;
    }
}

TEST(BuildExtensionList, UsersTextIsCutTo127Bytes)
{
    // Sixty-three tokens "ab" and the first byte of the next fill 127 bytes: its second letter is cut.
    std::wstring text;
    // 64 copies of "ab " make 192 characters; the first 127 are 42 whole "ab " (126) plus one "a",
    // giving 43 entries with "ab" at slot 41 and "a" at slot 42.
    for (int i = 0; i < 64; ++i)
        text += L"ab ";
    TFileTypeBoxes boxes = {};
    boxes.OthersExt = true;
    List list = Build(boxes, text.c_str());
    ASSERT_EQ(43, list.count);
    EXPECT_STREQ("ab", list.slots[41]);
    EXPECT_STREQ("a", list.slots[42]);
}

TEST(BuildExtensionList, EveryGroupAndTheMostTokens127BytesHold)
{
    // The 127 bytes hold at most 64 one-letter tokens: the 94 slots behind the groups always suffice.
    std::wstring text;
    // 100 letters, each followed by a comma, make 200 characters; 127 of them are 63 pairs plus
    // one letter, giving 64 tokens. The last is letter 63 % 26 = 11, "l", at slot 34 + 63 = 97.
    for (int i = 0; i < 100; ++i)
        text += static_cast<wchar_t>(L'a' + i % 26), text += L',';
    TFileTypeBoxes boxes = Boxes("PUVDCIO");
    List list = Build(boxes, text.c_str());
    ASSERT_EQ(34 + 64, list.count);
    EXPECT_STREQ("tiff", list.slots[5]);
    EXPECT_STREQ("nrg", list.slots[33]);
    EXPECT_STREQ("a", list.slots[34]);
    EXPECT_STREQ("l", list.slots[34 + 63]);
}

TEST(MatchesExtension, LastDotOfTheWholePath)
{
    // The extension is taken after the last dot of the whole path and compared without case.
    // "b.tar.gz" gives "gz", which is not listed; a dot in a folder name gives text with a
    // backslash; and "b." gives an empty extension, so none of these match.
    TFileTypeBoxes boxes = Boxes("PO");
    List list = Build(boxes, L"Raw, NEF");
    struct Case
    {
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"C:\\a\\IMG.JPG", true},         {"C:\\a\\b.raw", true},
        {"C:\\a\\b.Nef", true},           {"C:\\a\\README", false},
        {"C:\\my.photos\\README", false}, {"C:\\a\\b.tar.gz", false},
        {"C:\\my.photos\\IMG.JPG", true}, {"C:\\a\\b.jpg.raw", true},
        {"C:\\old.docs\\notes", false},   {"C:\\a\\b.", false},
        {"C:\\a\\photo.jpeg", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, MatchesExtension(list.slots, list.count, c.path)) << c.path;
}

TEST(MatchesExtension, MarkersAndEmptyLists)
{
    struct Case
    {
        const char* name;
        TFileTypeBoxes boxes;
        const wchar_t* others;
        const char* path;
        bool matches;
    };
    const TFileTypeBoxes usersOnly = Boxes("O");
    const TFileTypeBoxes picturesAndUsers = Boxes("PO");
    const Case cases[] = {
        {"all files, no dot", Boxes("A"), L"", "C:\\a\\README", true},
        {"all files, any type", Boxes("AP"), L"", "C:\\a\\x.qqq", true},
        {"empty list", Boxes(""), L"", "C:\\a\\x.txt", false},
        {"delimiters only", usersOnly, L",,", "C:\\a\\x.txt", false},
        {"<none> matches a path without dot", usersOnly, L"<none>", "C:\\a\\README", true},
        {"<none> not a file with a dot", usersOnly, L"<none>", "C:\\a\\x.txt", false},
        {"<none> not a dotted folder", usersOnly, L"<none>", "C:\\my.docs\\README", false},
        {"user's <all> first, alone", usersOnly, L"<all> txt", "C:\\a\\x.bin", true},
        {"user's <all> behind a group", picturesAndUsers, L"<all>", "C:\\a\\x.bin", false},
        {"user's .mp3 never matches", usersOnly, L".mp3", "C:\\a\\x.mp3", false},
    };
    for (const Case& c : cases)
    {
        List list = Build(c.boxes, c.others);
        EXPECT_EQ(c.matches, MatchesExtension(list.slots, list.count, c.path)) << c.name;
    }
}

TEST(Layout, BackupAndRestoreMappings)
{
    struct Case
    {
        const char* name;
        bool isBackup;
        const wchar_t* input;
        const wchar_t* expected;
    };
    // A backup maps X:\rest to root + "Backup\X\" + rest, and a restore reverses it. A restore
    // whose "Backup" differs in letter case gives an empty path, as does a backup of a path
    // without a drive letter.
    const Case cases[] = {
        {"backup, list entry", true, L"C:\\Data\\Photos\\", L"F:\\Backup\\C\\Data\\Photos\\"},
        {"backup, file", true, L"C:\\Data\\Photos\\2015\\a.jpg", L"F:\\Backup\\C\\Data\\Photos\\2015\\a.jpg"},
        {"backup, drive root", true, L"D:\\", L"F:\\Backup\\D\\"},
        {"backup, host folder named Backup", true, L"C:\\Backup\\x\\", L"F:\\Backup\\C\\Backup\\x\\"},
        {"restore, list entry", false, L"F:\\Backup\\C\\Data\\Photos\\", L"C:\\Data\\Photos\\"},
        {"restore, file", false, L"F:\\Backup\\C\\Data\\Photos\\2015\\a.jpg",
         L"C:\\Data\\Photos\\2015\\a.jpg"},
        {"restore, drive root", false, L"F:\\Backup\\D\\", L"D:\\"},
        {"restore of a host folder named Backup", false, L"F:\\Backup\\C\\Backup\\x\\", L"C:\\Backup\\x\\"},
        {"restore needs the exact letter case", false, L"F:\\backup\\C\\x\\", L""},
        {"backup without a drive letter", true, L"\\\\server\\share\\x\\", L""},
    };
    for (const Case& c : cases)
    {
        // PrepareItemPaths must hand back the input as the source and the same destination as
        // MakeDestPath.
        EXPECT_EQ(c.expected, MakeDestPath(c.input, c.isBackup, L"F:\\")) << c.name;
        std::wstring source, dest;
        PrepareItemPaths(c.isBackup, c.input, L"F:\\", &source, &dest);
        EXPECT_EQ(c.input, source) << c.name;
        EXPECT_EQ(c.expected, dest) << c.name;
    }
}

TEST(Layout, RestoreIgnoresTheDiskRoot)
{
    std::wstring source, dest;
    PrepareItemPaths(false, L"G:\\Backup\\E\\x\\", L"F:\\", &source, &dest);
    EXPECT_EQ(L"E:\\x\\", dest);
}

} // namespace
