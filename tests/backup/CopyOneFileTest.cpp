// The per-file comparison and copy on real files: result codes, chunks and percentages, the
// temporary file that replaces the destination in one step, pause, stop and the busy guard.
#include "backup/ScanCopyFilesThread.h"
#include "tests/backup/FileCallHooks.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using backuptest::FileCall;
using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace
{

// Sizes: a file of three chunks (1000, 1000 and 500 bytes), and one that the copy reads in more
// than one call, so that a read or a write can act in the middle of the data.
const size_t kSmall = 2500;
// Large enough that the copy reads it in more than one call, so hooks can act on a read or write
// with an offset past 0 and before the end; its last chunk begins at 2,559,000.
const size_t kLarge = 2560000;

// Fills size bytes with letters that cycle through the alphabet in steps of 7, so every prefix is
// known and a partial copy can be checked against Pattern(size).substr(0, n).
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    // (i * 7) % 26 picks the letter: i = 0 gives 'a', 1 gives 'h', 4 gives 28 % 26 = 2, so 'c';
    // since 7 and 26 share no factor, all 26 letters recur every 26 bytes.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

// The result of GetFileAttributesExW is ignored, so a path that cannot be read yields a
// zero-filled record rather than a failure.
WIN32_FILE_ATTRIBUTE_DATA Record(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data;
}

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be read, which never equals any word the
// cases expect, so a missing file fails the comparison.
DWORD Attributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

// Sets the last-write (and, where the file system keeps it, creation) time to a fixed day.
void SetDay(const std::wstring& path, int day)
{
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and the sharing flags let it open a file
    // that another handle still holds.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // ASSERT in a void helper only returns from SetDay; the calling test goes on, but the failure
    // is recorded.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ULARGE_INTEGER t;
    // FILETIME counts 100 ns units, so 864,000,000,000 is one day: day 1 lies exactly one day
    // after day 0, and SetDay(src, 1) with SetDay(dst, 0) makes the two records differ in their
    // times.
    t.QuadPart = 130000000000000000ull + static_cast<unsigned long long>(day) * 864000000000ull;
    FILETIME ft = {t.LowPart, t.HighPart};
    // Creation, last access and last write all get the same value, so two files given the same day
    // match in every time the comparison looks at.
    SetFileTime(file, &ft, &ft, &ft);
    CloseHandle(file);
}

// Names in folder that the copy may have left behind (its temporary files).
std::vector<std::wstring> Leftovers(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // folder must end with a backslash, since the pattern is appended directly; only names that
    // start with ~brk are listed.
    HANDLE search = FindFirstFileW((folder + L"~brk*").c_str(), &found);
    // No match is not an error here: an empty list means the copy left no temporary file.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// True for a path whose file name starts with ~brk and which ends in .tmp; the size check keeps
// compare from starting before the beginning of a short string.
bool IsTempFile(const std::wstring& path)
{
    return path.find(L"\\~brk") != std::wstring::npos && path.size() > 4 &&
           path.compare(path.size() - 4, 4, L".tmp") == 0;
}

class CopyOneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        src = dir / L"src\\data.bin";
        dstFolder = dir / L"dst\\";
        dst = dstFolder + L"data.bin";
        // The progress value is shared by all copies, so it is cleared to keep one case's
        // percentage from leaking into the next.
        ResetCopyProgress();
    }

    void TearDown() override
    {
        // Read-only, hidden or system marks left by a case would stop the folder from being
        // removed, so both files are set back to normal.
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // A source of the given size and a previous destination version with other content.
    void MakePair(size_t size, DWORD destAttributes = FILE_ATTRIBUTE_ARCHIVE)
    {
        // A previous case may have left the destination read-only or hidden, and WriteBytes could
        // not overwrite it then; clearing the word first lets the same pair be remade in a loop.
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(WriteBytes(src, Pattern(size)));
        // Source day 1 and destination day 0, with different content, guarantee that the pair
        // compares as different before each copy.
        SetDay(src, 1);
        ASSERT_TRUE(WriteBytes(dst, kPrevious));
        SetDay(dst, 0);
        SetFileAttributesW(dst.c_str(), destAttributes);
        // Confirms the word took, so a later check of the kept attributes compares against what
        // was really set.
        ASSERT_EQ(destAttributes, Attributes(dst));
    }

    // The previous destination is still there, unchanged, and no temporary file is left.
    void ExpectPreviousKept(const char* what, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE)
    {
        // Each message carries the case name, so a failure in a loop of cases shows which one it
        // was.
        EXPECT_EQ(kPrevious, ReadBytes(dst)) << what;
        EXPECT_EQ(attributes, Attributes(dst)) << what;
        EXPECT_TRUE(Leftovers(dstFolder).empty()) << what;
    }

    // Its content differs from any Pattern used, so reading it back proves the destination was not
    // replaced.
    const std::string kPrevious = "previous version of the file";
    // Declared before the paths, which SetUp builds from it.
    TempDir dir{L"copy"};
    std::wstring src, dstFolder, dst;
};

TEST_F(CopyOneFileTest, CopiesIntoMissingFoldersWithTimesAndAttributes)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(4321)));
    SetDay(src, 3);
    std::wstring deep = dir / L"dst\\a\\b\\c\\data.bin";

    // Before the copy the destination does not exist, so the comparison fails on its record rather
    // than reporting a difference.
    EXPECT_EQ(CopyResult::DestInfoFailed, CompareFiles(src.c_str(), deep.c_str()));
    // The three missing levels a, b and c must be created by the copy itself.
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), deep.c_str()));
    EXPECT_EQ(Pattern(4321), ReadBytes(deep));
    EXPECT_EQ(100, GetCopyProgress());
    // Same afterwards shows that times and attributes, not only the data, were carried over.
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), deep.c_str()));
    EXPECT_TRUE(Leftovers(dir / L"dst\\a\\b\\c\\").empty());
}

TEST_F(CopyOneFileTest, ZeroLengthSourceGivesEmptyCopy)
{
    ASSERT_TRUE(WriteBytes(src, ""));
    SetDay(src, 2);
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    bool ok = false;
    // The ok flag tells an empty file apart from one that could not be read, since both give an
    // empty string.
    EXPECT_EQ("", ReadBytes(dst, &ok));
    EXPECT_TRUE(ok);
    // A zero-length source still ends at 100, so the percentage needs no division by its size to
    // be complete.
    EXPECT_EQ(100, GetCopyProgress());
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
}

TEST_F(CopyOneFileTest, FileInPlaceOfTheFolderGives8)
{
    ASSERT_TRUE(WriteBytes(src, "x"));
    // A file named dst takes the place of the destination folder, so no folder can be made there.
    ASSERT_TRUE(WriteBytes(dir / L"dst", "a file where the folder should be"));
    EXPECT_EQ(CopyResult::DestFolderFailed, CopyOneFile(src.c_str(), dst.c_str()));
    // The blocking file is left untouched by the failed copy.
    EXPECT_EQ("a file where the folder should be", ReadBytes(dir / L"dst"));
}

TEST_F(CopyOneFileTest, ProtectedDestinationsAreOverwrittenAndGetTheSourceAttributes)
{
    struct Case
    {
        const char* name;
        DWORD destAttributes;
        DWORD sourceAttributes;
    };
    // Files keep their archive mark here, as a copy receives it.
    const DWORD A = FILE_ATTRIBUTE_ARCHIVE;
    const Case cases[] = {
        {"read-only destination", FILE_ATTRIBUTE_READONLY | A, A},
        {"hidden destination", FILE_ATTRIBUTE_HIDDEN | A, A},
        {"system destination", FILE_ATTRIBUTE_SYSTEM | A, A},
        {"all three, read-only source",
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | A,
         FILE_ATTRIBUTE_READONLY | A},
        {"hidden source", A, FILE_ATTRIBUTE_HIDDEN | A},
    };
    for (const Case& c : cases)
    {
        // The previous case may have made the source read-only, which would make MakePair's write
        // of it fail.
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
        MakePair(1500, c.destAttributes);
        // Set after MakePair, since a read-only source could not be rewritten by it.
        SetFileAttributesW(src.c_str(), c.sourceAttributes);

        EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        EXPECT_EQ(Pattern(1500), ReadBytes(dst)) << c.name;
        // The destination ends with the source's word exactly, whatever protective marks it had
        // before.
        EXPECT_EQ(c.sourceAttributes, Attributes(dst)) << c.name;
        EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str())) << c.name;
    }
}

// The percentage is 100 x (start of the chunk) / size, set after each chunk is written, so it
// trails the data by one chunk; only a complete copy shows 100.
TEST_F(CopyOneFileTest, PercentTrailsTheDataByOneChunk)
{
    struct Case
    {
        size_t size;
        // For 2500 bytes the last chunk begins at 2000, giving 100 x 2000 / 2500 = 80; for
        // 2,560,000 it begins at 2,559,000, giving 99.96, cut to 99 by integer division.
        int atLastByte; // as the last byte is written out: the value of the last chunk
    };
    const Case cases[] = {
        {kSmall, 80}, // the chunks begin at 0, 1000 and 2000
        {kLarge, 99}, // the last chunk begins at 2,559,000
    };
    for (const Case& c : cases)
    {
        MakePair(c.size);
        // The hooks stay in force for this loop pass; a lambda that returns 0 lets each recorded
        // call go ahead unchanged.
        backuptest::FileCallHooks hooks;
        std::vector<std::pair<uint64_t, int>> reads; // where each read began, and the percentage then
        int atLastByte = -1;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            if (call.name == "ReadFile")
                reads.push_back({call.offset, GetCopyProgress()});
            // The write whose end reaches the file's size is the one that writes its last byte.
            if (call.name == "WriteFile" && call.offset + call.bytes == c.size)
                atLastByte = GetCopyProgress();
            return 0;
        };
        EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str())) << c.size;
        ASSERT_FALSE(reads.empty()) << c.size;
        EXPECT_EQ(0u, reads[0].first) << c.size;
        EXPECT_EQ(0, reads[0].second) << c.size;
        // A read that fetches the data of the chunk at offset X comes after the chunk before it.
        for (const auto& read : reads)
        {
            // Only reads strictly inside the file are checked; a read at the very end, if any, has
            // no chunk to fetch.
            if (read.first > 0 && read.first < c.size)
            {
                // When a read begins at X, the chunk before it (at X minus 1000) has just been
                // written, so the value is 100 x (X minus 1000) / size; a read at 1,280,000 of the
                // large file would see 100 x 1,279,000 / 2,560,000 = 49.
                EXPECT_EQ(static_cast<int>(100 * (read.first - 1000) / c.size), read.second)
                    << c.size << " read at " << read.first;
            }
        }
        EXPECT_EQ(c.atLastByte, atLastByte) << c.size;
        // Only the end of a complete copy raises the value to 100.
        EXPECT_EQ(100, GetCopyProgress()) << c.size;
        EXPECT_EQ(Pattern(c.size), ReadBytes(dst)) << c.size;
    }
}

TEST_F(CopyOneFileTest, StopKeepsThePreviousDestinationWhereverItLands)
{
    enum When
    {
        FirstRead,     // in the first chunk
        LaterRead,     // in the chunk whose data a read past the first one fetches
        LastByteWrite, // after the last chunk, while its data is written out
    };
    struct Case
    {
        const char* name;
        size_t size;
        When when;
    };
    const Case cases[] = {
        {"first chunk", kSmall, FirstRead},
        {"a middle chunk", kLarge, LaterRead},
        {"after the last chunk", kSmall, LastByteWrite},
        {"after the last chunk of a large file", kLarge, LastByteWrite},
    };
    for (const Case& c : cases)
    {
        MakePair(c.size);
        backuptest::FileCallHooks hooks;
        // Recorded on the first matching call only, so the expected percentage refers to the chunk
        // in which the stop was asked for.
        int64_t stopChunk = -1; // start of the chunk during which the stop came
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            // The stopChunk < 0 test makes each case stop once, even if later calls would match
            // too.
            bool now =
                stopChunk < 0 &&
                ((call.name == "ReadFile" && c.when == FirstRead) ||
                 (call.name == "ReadFile" && c.when == LaterRead && call.offset > 0) ||
                 (call.name == "WriteFile" && c.when == LastByteWrite && call.offset + call.bytes == c.size));
            if (now)
            {
                // After the last write the chunk under way is the last one: (2500 - 1) / 1000 x
                // 1000 = 2000 and (2,560,000 - 1) / 1000 x 1000 = 2,559,000.
                stopChunk = c.when == LastByteWrite ? static_cast<int64_t>((c.size - 1) / 1000 * 1000)
                                                    : static_cast<int64_t>(call.offset);
                StopCopy();
            }
            return 0;
        };
        EXPECT_EQ(CopyResult::Stopped, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        ASSERT_GE(stopChunk, 0) << c.name;
        // The expected values are 80 and 99 for the last-byte cases, and 0 when the stop comes in
        // the first read.
        EXPECT_EQ(static_cast<int>(100 * stopChunk / static_cast<int64_t>(c.size)), GetCopyProgress())
            << c.name << ": the chunk under way is the last one";
        ExpectPreviousKept(c.name);
    }
}

TEST_F(CopyOneFileTest, StopWithoutPreviousDestinationLeavesNothing)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(kLarge)));
    // No MakePair here, so the folder must be made, and there is no previous destination to keep.
    testsupport::MakeFolders(dstFolder);
    backuptest::FileCallHooks hooks;
    hooks.onCall = [&](const FileCall& call) -> DWORD
    {
        if (call.name == "ReadFile" && call.offset > 0)
            StopCopy();
        return 0;
    };
    EXPECT_EQ(CopyResult::Stopped, CopyOneFile(src.c_str(), dst.c_str()));
    // With nothing to keep, a stopped copy must remove what it wrote rather than leave a partial
    // destination.
    EXPECT_FALSE(FileExists(dst));
    EXPECT_TRUE(Leftovers(dstFolder).empty());
}

// Every failure between the first read and the replace keeps the previous version, with its own
// attribute word, and leaves no temporary file.
TEST_F(CopyOneFileTest, FailuresBeforeTheReplaceKeepThePreviousDestination)
{
    struct Case
    {
        const char* name;
        const char* call;
        // A plain function pointer, so each case can carry one of the capture-less lambdas below.
        bool (*matches)(const FileCall& call, const std::wstring& dst);
        DWORD destAttributes;
        int32_t expected;
    };
    const DWORD A = FILE_ATTRIBUTE_ARCHIVE, RHA = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | A;
    // Each selector picks which call of the named kind fails: the one at offset 0, any later one,
    // the one ending at the last byte, or the replace whose new path is the destination.
    auto first = [](const FileCall& call, const std::wstring&) { return call.offset == 0; };
    auto later = [](const FileCall& call, const std::wstring&) { return call.offset > 0; };
    auto lastByte = [](const FileCall& call, const std::wstring&)
    { return call.offset + call.bytes == kLarge; };
    auto any = [](const FileCall&, const std::wstring&) { return true; };
    // Only the move onto the destination counts, so a move elsewhere is not failed by mistake.
    auto replace = [](const FileCall& call, const std::wstring& dst) { return call.newPath == dst; };
    const Case cases[] = {
        {"the first read fails", "ReadFile", first, A, CopyResult::SourceReadFailed},
        {"a later read fails", "ReadFile", later, A, CopyResult::SourceReadFailed},
        {"the first write fails", "WriteFile", first, A, CopyResult::DestWriteFailed},
        {"the write of the last byte fails", "WriteFile", lastByte, A, CopyResult::DestWriteFailed},
        {"the flush before the replace fails", "FlushFileBuffers", any, A, CopyResult::DestWriteFailed},
        {"the flush fails, read-only destination", "FlushFileBuffers", any, RHA, CopyResult::DestWriteFailed},
        {"the replace fails", "MoveFileExW", replace, A, CopyResult::DestWriteFailed},
        {"the replace of a read-only destination fails", "MoveFileExW", replace, RHA,
         CopyResult::DestWriteFailed},
    };
    for (const Case& c : cases)
    {
        MakePair(kLarge, c.destAttributes);
        backuptest::FileCallHooks hooks;
        int failed = 0;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            // Calls that do not match pass unchanged; the matching one fails with
            // ERROR_WRITE_FAULT.
            if (call.name != c.call || !c.matches(call, dst))
                return 0;
            ++failed;
            return ERROR_WRITE_FAULT;
        };
        EXPECT_EQ(c.expected, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        // Exactly one injected failure shows that the chosen call was reached and that the copy
        // did not retry it.
        EXPECT_EQ(1, failed) << c.name;
        ExpectPreviousKept(c.name, c.destAttributes);
    }
}

TEST_F(CopyOneFileTest, SourceLockedWithoutSharingGives10)
{
    MakePair(100);
    // Share mode 0 denies any other open while this handle lives, so the copy cannot read the
    // source.
    HANDLE lock = CreateFileW(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    EXPECT_EQ(CopyResult::SourceReadFailed, CopyOneFile(src.c_str(), dst.c_str()));
    // The handle is closed before the checks so that the reads of the destination are unaffected
    // by it.
    CloseHandle(lock);
    ExpectPreviousKept("locked source");
}

TEST_F(CopyOneFileTest, DestinationThatCannotBeReplacedGives9)
{
    MakePair(100);
    // Held open without sharing, the destination cannot be replaced, but the copy's reads of the
    // source still work.
    HANDLE lock = CreateFileW(dst.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    EXPECT_EQ(CopyResult::DestWriteFailed, CopyOneFile(src.c_str(), dst.c_str()));
    CloseHandle(lock);
    ExpectPreviousKept("destination held open");
}

TEST_F(CopyOneFileTest, MissingSourceGives3)
{
    testsupport::MakeFolders(dstFolder);
    // A missing source fails before anything is written, so no destination file appears.
    EXPECT_EQ(CopyResult::SourceInfoFailed, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_FALSE(FileExists(dst));
}

// The source's record is read twice: for the size before the data, for the times after it.
TEST_F(CopyOneFileTest, SourceRecordLostForItsTimesLeavesCompleteData)
{
    struct Case
    {
        const char* name;
        bool replacing;
        // Deleting the source makes its second record read find nothing; otherwise the read is
        // refused with access denied.
        bool deleteSource; // else its record cannot be read
        int32_t expected;
    };
    const Case cases[] = {
        {"new copy, source deleted", false, true, CopyResult::SourceInfoFailed},
        {"replaced copy, source deleted", true, true, CopyResult::SourceInfoFailed},
        {"new copy, record unreadable", false, false, CopyResult::SourceTimesFailed},
        {"replaced copy, record unreadable", true, false, CopyResult::SourceTimesFailed},
    };
    for (const Case& c : cases)
    {
        MakePair(kSmall);
        // A new copy is written in place, a replacing one through a temporary file; both paths are
        // covered.
        if (!c.replacing)
            DeleteFileW(dst.c_str());
        backuptest::FileCallHooks hooks;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            // n counts calls of that name from 1, so only the second record read, the one for the
            // times after the data, is acted on.
            if (call.name != "GetFileAttributesExW" || call.n != 2)
                return 0;
            if (!c.deleteSource)
                return ERROR_ACCESS_DENIED;
            // Returning 0 after the deletion lets the real call run and fail on the missing file.
            DeleteFileW(src.c_str());
            return 0;
        };
        EXPECT_EQ(c.expected, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        // The data was complete before the times were needed, so it stays at the destination under
        // its final name.
        EXPECT_EQ(Pattern(kSmall), ReadBytes(dst)) << c.name;
        EXPECT_TRUE(Leftovers(dstFolder).empty()) << c.name;
    }
}

TEST_F(CopyOneFileTest, TimesOrAttributesThatCannotBeSetGive106WithCompleteData)
{
    struct Case
    {
        const char* name;
        bool replacing;
        const char* call;
        // For CreateFileW the hook's value is the disposition, so only the OPEN_EXISTING open that
        // is used for the times is failed.
        DWORD disposition; // CreateFileW: the open that sets the times
    };
    const Case cases[] = {
        {"new copy, times", false, "SetFileTime", 0},
        {"new copy, attribute word", false, "SetFileAttributesW", 0},
        {"replaced copy, times", true, "SetFileTime", 0},
        {"replaced copy, attribute word", true, "SetFileAttributesW", 0},
        {"replaced copy, opening it for its times", true, "CreateFileW", OPEN_EXISTING},
    };
    for (const Case& c : cases)
    {
        MakePair(kSmall);
        if (!c.replacing)
            DeleteFileW(dst.c_str());
        // A word a fresh file lacks, so the copy must set it by name and that call can be failed.
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
        backuptest::FileCallHooks hooks;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            // The SetFileAttributesW filter skips the resets to a normal word and fails only the
            // one that gives the copy the source's word.
            bool hit = call.name == c.call && call.path == dst &&
                       (call.name != "SetFileAttributesW" ||
                        call.value == (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE)) &&
                       (call.name != "CreateFileW" || call.value == c.disposition);
            return hit ? ERROR_ACCESS_DENIED : 0;
        };
        EXPECT_EQ(CopyResult::DestTimesFailed, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        EXPECT_EQ(Pattern(kSmall), ReadBytes(dst)) << c.name;
        EXPECT_TRUE(Leftovers(dstFolder).empty()) << c.name;
        // A hidden source could not be rewritten by the next MakePair, so its word is cleared
        // after each case.
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(CopyOneFileTest, DestinationAttributesThatCannotBeReadOrResetGive5)
{
    // Read-only is what forces the copy to clear the destination's word before it can replace it.
    const DWORD RA = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    struct Case
    {
        const char* name;
        const char* call;
        DWORD destAttributes;
    };
    const Case cases[] = {
        {"its attribute word cannot be read", "GetFileAttributesW", FILE_ATTRIBUTE_ARCHIVE},
        {"its read-only mark cannot be cleared", "SetFileAttributesW", RA},
    };
    for (const Case& c : cases)
    {
        MakePair(kSmall, c.destAttributes);
        backuptest::FileCallHooks hooks;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        { return call.name == c.call && call.path == dst ? ERROR_ACCESS_DENIED : 0; };
        EXPECT_EQ(CopyResult::DestResetFailed, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        ExpectPreviousKept(c.name, c.destAttributes);
    }
}

TEST_F(CopyOneFileTest, PartialCopyThatCannotBeDeletedGives6)
{
    // A new destination fails mid-way: the partial file stays under its own name.
    ASSERT_TRUE(WriteBytes(src, Pattern(kLarge)));
    testsupport::MakeFolders(dstFolder);
    {
        backuptest::FileCallHooks hooks;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            if (call.name == "ReadFile" && call.offset > 0)
                return ERROR_READ_FAULT;
            // After the read failure the copy tries to remove what it wrote, and the refused
            // deletion leaves it behind.
            return call.name == "DeleteFileW" ? ERROR_ACCESS_DENIED : 0;
        };
        EXPECT_EQ(CopyResult::PartialNotDeleted, CopyOneFile(src.c_str(), dst.c_str()));
    }
    bool ok = false;
    std::string partial = ReadBytes(dst, &ok);
    EXPECT_TRUE(ok);
    // The partial file holds only the data before the failed read, and that part matches the start
    // of the source.
    EXPECT_LT(partial.size(), kLarge);
    EXPECT_EQ(Pattern(kLarge).substr(0, partial.size()), partial);

    // A stopped replace: the previous version stays, the temporary file beside it too.
    MakePair(kLarge);
    {
        backuptest::FileCallHooks hooks;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            if (call.name == "ReadFile" && call.offset > 0)
                StopCopy();
            return call.name == "DeleteFileW" ? ERROR_ACCESS_DENIED : 0;
        };
        EXPECT_EQ(CopyResult::PartialNotDeleted, CopyOneFile(src.c_str(), dst.c_str()));
    }
    EXPECT_EQ(kPrevious, ReadBytes(dst));
    // The stopped replace wrote into a temporary file; with its deletion refused, exactly that one
    // file remains beside the kept destination.
    EXPECT_EQ(1u, Leftovers(dstFolder).size());
}

// The data reaches the disk before the replace; the times and the attribute word go on the final
// name after it, where no creation time that Windows keeps for a freed name can undo them.
TEST_F(CopyOneFileTest, ReplacedCopyGetsItsTimesAndAttributesOnItsFinalName)
{
    MakePair(kSmall);
    const DWORD HA = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    SetFileAttributesW(src.c_str(), HA);
    backuptest::FileCallHooks hooks;
    // The hooks are installed only to record calls; onCall is left unset.
    ASSERT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));

    std::vector<FileCall> calls = hooks.Calls();
    int flush = -1, replace = -1;
    std::wstring temp;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // The first flush names the temporary file; the move that follows must take that same path
        // onto the destination.
        if (calls[i].name == "FlushFileBuffers" && flush < 0)
            flush = static_cast<int>(i), temp = calls[i].path;
        if (calls[i].name == "MoveFileExW")
        {
            EXPECT_EQ(dst, calls[i].newPath);
            EXPECT_EQ(temp, calls[i].path) << "the flushed file replaces the destination";
            replace = static_cast<int>(i);
        }
    }
    ASSERT_GE(flush, 0) << "the new version is flushed";
    ASSERT_GT(replace, flush) << "the flush comes before the replace";
    // The flushed file carries the ~brk prefix and .tmp ending that Leftovers and IsTempFile look
    // for.
    EXPECT_TRUE(IsTempFile(temp)) << Narrow(temp);
    int times = 0, attributes = 0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].name == "SetFileTime")
        {
            ++times;
            EXPECT_GT(static_cast<int>(i), replace) << "times set before the replace";
            EXPECT_EQ(dst, calls[i].path) << "times set on another name";
        }
        // Only the set with the source's word counts, since other sets of the attribute word may
        // occur on the way.
        if (calls[i].name == "SetFileAttributesW" && calls[i].value == HA)
        {
            ++attributes;
            EXPECT_GT(static_cast<int>(i), replace) << "attributes set before the replace";
            EXPECT_EQ(dst, calls[i].path) << "attributes set on another name";
        }
    }
    // One set of times and one of the attribute word, both after the move and on the final name.
    EXPECT_EQ(1, times);
    EXPECT_EQ(1, attributes);
}

TEST_F(CopyOneFileTest, NewCopyGetsItsTimesOnTheHandleThatWroteIt)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(kSmall)));
    SetDay(src, 4);
    testsupport::MakeFolders(dstFolder);
    backuptest::FileCallHooks hooks;
    ASSERT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
    // A new destination needs no temporary file, so no move is made.
    EXPECT_EQ(0, hooks.Count("MoveFileExW")) << "a new destination is written in place";
    int opens = 0;
    for (const FileCall& open : hooks.Calls("CreateFileW"))
        opens += open.path == dst;
    EXPECT_EQ(1, opens) << "one open of the destination: the one that writes it";
    std::vector<FileCall> times = hooks.Calls("SetFileTime");
    ASSERT_EQ(1u, times.size());
    // The hooks report the path of the handle's file for SetFileTime.
    EXPECT_EQ(dst, times[0].path);
}

// A copy takes the source's attribute word by name only where it does not carry that word already:
// a new file, and the temporary file that replaces a copy, start with the archive mark alone. Where
// the copy's word cannot be read, it is set.
TEST_F(CopyOneFileTest, AttributeWordIsSetByNameOnlyWhereTheCopyLacksIt)
{
    const DWORD A = FILE_ATTRIBUTE_ARCHIVE, HA = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
                RA = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    struct Case
    {
        const char* name;
        bool replacing;
        DWORD sourceAttributes;
        bool wordReadFails;
        // Counts sets of the destination's word to the source's word; 0 means the copy found the
        // word already in place.
        int setsOnDest; // SetFileAttributesW on the destination with the source's word
    };
    const Case cases[] = {
        {"new copy, archive only", false, A, false, 0},
        {"new copy, hidden", false, HA, false, 1},
        {"new copy, read-only", false, RA, false, 1},
        {"new copy, archive only, word unreadable", false, A, true, 1},
        {"replaced copy, archive only", true, A, false, 0},
        {"replaced copy, hidden", true, HA, false, 1},
        {"replaced copy, archive only, word unreadable", true, A, true, 1},
    };
    for (const Case& c : cases)
    {
        MakePair(kSmall);
        if (!c.replacing)
            DeleteFileW(dst.c_str());
        SetFileAttributesW(src.c_str(), c.sourceAttributes);
        backuptest::FileCallHooks hooks;
        // Flips on the first SetFileTime, so the refused read of the word comes after the data and
        // times are done.
        bool written = false; // the copy's data and times are in place
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            written = written || call.name == "SetFileTime";
            // Failing the read of the copy's word makes the copy set the word anyway, giving one
            // set in those cases.
            return c.wordReadFails && written && call.name == "GetFileAttributesW" && call.path == dst
                       ? ERROR_ACCESS_DENIED
                       : 0;
        };
        EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        int sets = 0;
        for (const FileCall& set : hooks.Calls("SetFileAttributesW"))
            sets += set.path == dst && set.value == c.sourceAttributes;
        EXPECT_EQ(c.setsOnDest, sets) << c.name;
        // However the word got there, the copy ends with the source's word.
        EXPECT_EQ(c.sourceAttributes, Attributes(dst)) << c.name;
        EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str())) << c.name;
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Past the usual path limit every call on the destination, from the comparison to the replace and
// the deletion, is given the \\?\ form, and the destination's folder is created in it too; a short
// source keeps its plain form throughout. (Wine takes either form, so the paths show it.)
TEST_F(CopyOneFileTest, EveryCallOnALongDestinationGetsTheLongForm)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(kLarge)));
    SetDay(src, 6);
    // A word that a new file lacks, so that the copy sets it by name.
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // The folder name pads the path to 250 units, and with its backslash it is 251; the file name
    // then brings the whole path to 260, past the usual limit.
    std::wstring folder = dir / (std::wstring(250 - dir.Path().size(), L'f') + L"\\");
    // 260 minus 251 leaves a nine-unit file name.
    std::wstring name(260 - folder.size(), L'n');
    std::wstring longDst = folder + name;
    ASSERT_EQ(251u, folder.size());
    ASSERT_EQ(260u, longDst.size());
    // The long form that every call on the destination is expected to use.
    const std::wstring longForm = L"\\\\?\\" + longDst;

    backuptest::FileCallHooks hooks;
    // The hooks, with no onCall yet, record every call from here on, covering the comparison, a
    // new copy, a replace, a time-and-attribute step and a failed copy.
    EXPECT_EQ(CopyResult::DestInfoFailed, CompareFiles(src.c_str(), longDst.c_str()));
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), longDst.c_str())) << "new copy";
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), longDst.c_str()));
    // A new day on the source makes the copy differ again, so the second CopyOneFile has to
    // replace it.
    SetDay(src, 7);
    EXPECT_NE(CopyResult::Same, CompareFiles(src.c_str(), longDst.c_str()));
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), longDst.c_str())) << "replace";
    // The destination comes first and the source second, as in TimeAndAttributeStepOnItsOwn.
    EXPECT_EQ(CopyResult::Copied, CopyFileTimesAndAttributes(longDst.c_str(), src.c_str()));
    // Same length as longDst but a different last unit, so this path has no previous file and its
    // partial copy is deleted rather than kept.
    std::wstring other = longDst.substr(0, 259) + L"o";
    hooks.onCall = [&](const FileCall& call) -> DWORD
    { return call.name == "ReadFile" && call.offset > 0 ? ERROR_READ_FAULT : 0; };
    EXPECT_EQ(CopyResult::SourceReadFailed, CopyOneFile(src.c_str(), other.c_str()))
        << "partial copy deleted";
    // Without the prefix the check itself would go past the path limit, so it uses the long form.
    EXPECT_FALSE(FileExists(L"\\\\?\\" + other));

    std::vector<std::string> onDest;
    for (const FileCall& call : hooks.Calls())
    {
        for (const std::wstring* path : {&call.path, &call.newPath})
        {
            // The prefix is stripped for matching, so a call that used either form on the
            // destination is found and then checked.
            std::wstring plain = path->compare(0, 4, L"\\\\?\\") == 0 ? path->substr(4) : *path;
            if (plain == longDst || plain == other)
            {
                EXPECT_EQ(L"\\\\?\\" + plain, *path) << call.name;
                onDest.push_back(call.name);
            }
            if (plain == src)
            {
                EXPECT_EQ(src, *path) << call.name << ": the short source keeps its plain form";
            }
            // CreateDirectoryW is given the folder without its trailing backslash: 250 units,
            // which also needs the long form.
            if (call.name == "CreateDirectoryW" && plain == folder.substr(0, folder.size() - 1))
            {
                EXPECT_EQ(L"\\\\?\\" + plain, *path) << "the folder of 250 units";
            }
        }
    }
    // Each of these calls must have been seen on a destination path at least once, so the check
    // above covered all of them.
    for (const char* name : {"GetFileAttributesExW", "GetFileAttributesW", "CreateFileW", "SetFileTime",
                             "SetFileAttributesW", "MoveFileExW", "DeleteFileW"})
        EXPECT_NE(onDest.end(), std::find(onDest.begin(), onDest.end(), name))
            << name << " on the destination";
    EXPECT_EQ(Pattern(kLarge), ReadBytes(longForm));
    // FindFirstFileW on the long folder needs the prefix too.
    EXPECT_TRUE(Leftovers(L"\\\\?\\" + folder).empty());
}

// The pause wait sleeps 50 ms at a time, between two chunks, until the pause ends or a stop comes.
TEST_F(CopyOneFileTest, PausedCopyWaitsUntilUnpausedOrStopped)
{
    struct Case
    {
        const char* name;
        // True makes the third wait end the copy with a stop, false with an unpause.
        bool stop; // else unpause
        int32_t expected;
    };
    const Case cases[] = {
        {"unpaused after three waits", false, CopyResult::Copied},
        {"stopped after three waits", true, CopyResult::Stopped},
    };
    for (const Case& c : cases)
    {
        MakePair(kLarge);
        backuptest::FileCallHooks hooks;
        int readsWhilePaused = 0;
        hooks.onCall = [&](const FileCall& call) -> DWORD
        {
            // The first read pauses the copy, so the pause is seen between the first chunk and the
            // next.
            if (call.name == "ReadFile" && call.n == 1)
                PauseCopy();
            // The third wait ends the pause, so exactly three waits occur.
            if (call.name == "Sleep" && call.n == 3)
                c.stop ? StopCopy() : UnpauseCopy();
            // Any read after the first while fewer than three waits have been recorded would mean
            // the copy went on while paused.
            if (call.name == "ReadFile" && call.n > 1 && hooks.Count("Sleep") < 3)
                ++readsWhilePaused;
            return 0;
        };
        EXPECT_EQ(c.expected, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        std::vector<FileCall> waits = hooks.Calls("Sleep");
        ASSERT_EQ(3u, waits.size()) << c.name;
        for (const FileCall& wait : waits)
            EXPECT_EQ(50u, wait.bytes) << c.name;
        EXPECT_EQ(0, readsWhilePaused) << c.name;
        // Stopped during the pause, the copy is still in the chunk at offset 0, so 0; unpaused, it
        // runs to the end and shows 100.
        EXPECT_EQ(c.stop ? 0 : 100, GetCopyProgress()) << c.name << ": the pause came in the first chunk";
        if (c.stop)
            ExpectPreviousKept(c.name);
        else
            EXPECT_EQ(Pattern(kLarge), ReadBytes(dst)) << c.name;
    }
}

TEST_F(CopyOneFileTest, PauseAndStopFromBeforeTheCopyAreForgotten)
{
    MakePair(kSmall);
    // Both flags are set before the copy starts, and it must clear them rather than pause or stop.
    PauseCopy();
    StopCopy();
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Pattern(kSmall), ReadBytes(dst));
}

TEST_F(CopyOneFileTest, GuardRefusesASecondCopyWhileOneIsUnderWay)
{
    MakePair(kSmall);
    std::wstring other = dir / L"dst\\other.bin";
    int32_t inner = -1;
    int percentBefore = -1, percentAfter = -1;
    backuptest::FileCallHooks hooks;
    hooks.onCall = [&](const FileCall& call) -> DWORD
    {
        if (call.name == "ReadFile" && call.n == 1)
        {
            percentBefore = GetCopyProgress();
            // The nested call runs while the outer copy holds the guard, so it must be refused.
            inner = CopyOneFileGuarded(src.c_str(), other.c_str());
            // A refused copy leaves the shared percentage as it was.
            percentAfter = GetCopyProgress();
        }
        return 0;
    };
    EXPECT_EQ(CopyResult::Copied, CopyOneFileGuarded(src.c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::Busy, inner);
    EXPECT_EQ(percentBefore, percentAfter) << "the refused copy touches no flag";
    // The refused copy creates no file.
    EXPECT_FALSE(FileExists(other));
    // The guard is free again afterwards.
    EXPECT_EQ(CopyResult::Copied, CopyOneFileGuarded(src.c_str(), other.c_str()));
}

TEST_F(CopyOneFileTest, LastAccessTimeIsNotCompared)
{
    MakePair(300);
    ASSERT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    HANDLE file =
        CreateFileW(dst.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // Only the last access time is set; null pointers leave creation and last write unchanged.
    FILETIME access = {0x12345678, 0x01000000};
    SetFileTime(file, nullptr, &access, nullptr);
    CloseHandle(file);
    // Makes sure the access times really differ, so a result of Same shows they are ignored.
    ASSERT_NE(Record(src).ftLastAccessTime.dwHighDateTime, Record(dst).ftLastAccessTime.dwHighDateTime);
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
}

TEST_F(CopyOneFileTest, RealFilesCompareByAttributesSizeAndTimes)
{
    MakePair(300);
    ASSERT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    // The copy is identical until the hidden mark is added; the word is then put back before the
    // size check.
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(CopyResult::AttributesDiffer, CompareFiles(src.c_str(), dst.c_str()));
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_ARCHIVE);

    WriteBytes(dst, Pattern(301));
    // Day 1 matches the source's times, so only the size differs.
    SetDay(dst, 1);
    EXPECT_EQ(CopyResult::SizesDiffer, CompareFiles(src.c_str(), dst.c_str()));

    WriteBytes(dst, Pattern(300));
    // Day 9 differs from the source; which time is reported first depends on whether the file
    // system keeps the creation time set by SetDay, so either result passes.
    SetDay(dst, 9);
    int32_t changedTime = CompareFiles(src.c_str(), dst.c_str());
    EXPECT_TRUE(changedTime == CopyResult::CreationTimesDiffer ||
                changedTime == CopyResult::LastWriteTimesDiffer)
        << changedTime;

    EXPECT_EQ(CopyResult::SourceInfoFailed, CompareFiles((dir / L"missing").c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::DestInfoFailed, CompareFiles(src.c_str(), (dir / L"missing").c_str()));
}

TEST_F(CopyOneFileTest, TimeAndAttributeStepOnItsOwn)
{
    ASSERT_TRUE(WriteBytes(src, "same data"));
    SetDay(src, 5);
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(WriteBytes(dst, "same data"));

    EXPECT_EQ(CopyResult::Copied, CopyFileTimesAndAttributes(dst.c_str(), src.c_str()));
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::DestTimesFailed,
              CopyFileTimesAndAttributes((dir / L"missing").c_str(), src.c_str()));
    EXPECT_EQ(CopyResult::SourceInfoFailed,
              CopyFileTimesAndAttributes(dst.c_str(), (dir / L"missing").c_str()));
}

// The comparison itself, over attribute records given through the file-call table.
TEST(CompareFiles, FirstDifferenceInOrderDecides)
{
    // Both low and high halves of each time and size are set to distinct values, so a change to
    // one half can be detected.
    WIN32_FILE_ATTRIBUTE_DATA base = {};
    base.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    base.ftCreationTime = {1, 2};
    base.ftLastAccessTime = {3, 4};
    base.ftLastWriteTime = {5, 6};
    base.nFileSizeHigh = 0;
    base.nFileSizeLow = 1000;

    struct Case
    {
        const char* name;
        void (*change)(WIN32_FILE_ATTRIBUTE_DATA&);
        int32_t expected;
    };
    // Each case changes the destination record; where two fields change, the earlier field in the
    // comparison order decides: attributes, size, creation time, last write time.
    const Case cases[] = {
        {"equal", [](WIN32_FILE_ATTRIBUTE_DATA&) {}, CopyResult::Same},
        {"last access only", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.ftLastAccessTime.dwLowDateTime++; },
         CopyResult::Same},
        {"attributes", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN; },
         CopyResult::AttributesDiffer},
        {"attributes before size",
         [](WIN32_FILE_ATTRIBUTE_DATA& d)
         {
             d.dwFileAttributes = FILE_ATTRIBUTE_READONLY;
             d.nFileSizeLow = 1;
         },
         CopyResult::AttributesDiffer},
        {"low size half", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.nFileSizeLow = 999; },
         CopyResult::SizesDiffer},
        {"high size half", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.nFileSizeHigh = 1; },
         CopyResult::SizesDiffer},
        {"size before times",
         [](WIN32_FILE_ATTRIBUTE_DATA& d)
         {
             d.nFileSizeLow = 1;
             d.ftCreationTime.dwLowDateTime = 9;
         },
         CopyResult::SizesDiffer},
        {"creation, high half", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.ftCreationTime.dwHighDateTime = 7; },
         CopyResult::CreationTimesDiffer},
        {"creation before last write",
         [](WIN32_FILE_ATTRIBUTE_DATA& d)
         {
             d.ftCreationTime.dwLowDateTime = 7;
             d.ftLastWriteTime.dwLowDateTime = 7;
         },
         CopyResult::CreationTimesDiffer},
        {"last write, low half", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.ftLastWriteTime.dwLowDateTime = 8; },
         CopyResult::LastWriteTimesDiffer},
        {"last write, high half", [](WIN32_FILE_ATTRIBUTE_DATA& d) { d.ftLastWriteTime.dwHighDateTime = 8; },
         CopyResult::LastWriteTimesDiffer},
    };
    for (const Case& c : cases)
    {
        WIN32_FILE_ATTRIBUTE_DATA dest = base;
        c.change(dest);
        TCopyFileCalls calls = kSystemCopyFileCalls;
        // Static so the capture-less lambda below can reach it; a capturing lambda could not
        // convert to the function pointer in the table.
        static WIN32_FILE_ATTRIBUTE_DATA records[2];
        records[0] = base;
        records[1] = dest;
        calls.GetFileAttributesExW = [](LPCWSTR path, GET_FILEEX_INFO_LEVELS, LPVOID info) -> BOOL
        {
            *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info) = records[path[0] == L'd' ? 1 : 0];
            return TRUE;
        };
        // The shared table is replaced for this call only and restored right after, since EXPECT
        // does not return early and later tests need the system calls.
        CopyFileCalls = calls;
        EXPECT_EQ(c.expected, CompareFiles(L"source", L"dest")) << c.name;
        CopyFileCalls = kSystemCopyFileCalls;
    }
}

} // namespace
