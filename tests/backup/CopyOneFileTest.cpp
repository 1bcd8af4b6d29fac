// The per-file comparison and copy on real files: result codes, chunks and percentages, the
// temporary file that replaces the destination in one step, pause, stop and the busy guard.
#include "backup/ScanCopyFilesThread.h"
#include "tests/backup/FileCallHooks.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace
{

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

WIN32_FILE_ATTRIBUTE_DATA Record(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data;
}

DWORD Attributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

// Sets the last-write (and, where the file system keeps it, creation) time to a fixed day.
void SetDay(const std::wstring& path, int day)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ULARGE_INTEGER t;
    t.QuadPart = 130000000000000000ull + static_cast<unsigned long long>(day) * 864000000000ull;
    FILETIME ft = {t.LowPart, t.HighPart};
    SetFileTime(file, &ft, &ft, &ft);
    CloseHandle(file);
}

// Names in folder that the copy may have left behind (its temporary files).
std::vector<std::wstring> Leftovers(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"~brk*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

class CopyOneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        src = dir / L"src\\data.bin";
        dstFolder = dir / L"dst\\";
        dst = dstFolder + L"data.bin";
        ResetCopyProgress();
    }

    // A source of the given size and a previous destination version with other content.
    void MakePair(size_t size)
    {
        ASSERT_TRUE(WriteBytes(src, Pattern(size)));
        SetDay(src, 1);
        ASSERT_TRUE(WriteBytes(dst, kPrevious));
        SetDay(dst, 0);
    }

    // The previous destination is still there, unchanged, and no temporary file is left.
    void ExpectPreviousKept(const char* what)
    {
        EXPECT_EQ(kPrevious, ReadBytes(dst)) << what;
        EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, Attributes(dst)) << what;
        EXPECT_TRUE(Leftovers(dstFolder).empty()) << what;
    }

    const std::string kPrevious = "previous version of the file";
    TempDir dir{L"copy"};
    std::wstring src, dstFolder, dst;
};

TEST_F(CopyOneFileTest, CopiesIntoMissingFoldersWithTimesAndAttributes)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(4321)));
    SetDay(src, 3);
    std::wstring deep = dir / L"dst\\a\\b\\c\\data.bin";

    EXPECT_EQ(CopyResult::DestInfoFailed, CompareFiles(src.c_str(), deep.c_str()));
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), deep.c_str()));
    EXPECT_EQ(Pattern(4321), ReadBytes(deep));
    EXPECT_EQ(100, GetCopyProgress());
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), deep.c_str()));
    EXPECT_TRUE(Leftovers(dir / L"dst\\a\\b\\c\\").empty());
}

TEST_F(CopyOneFileTest, ZeroLengthSourceGivesEmptyCopy)
{
    ASSERT_TRUE(WriteBytes(src, ""));
    SetDay(src, 2);
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    bool ok = false;
    EXPECT_EQ("", ReadBytes(dst, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(100, GetCopyProgress());
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
}

TEST_F(CopyOneFileTest, FileInPlaceOfTheFolderGives8)
{
    ASSERT_TRUE(WriteBytes(src, "x"));
    ASSERT_TRUE(WriteBytes(dir / L"dst", "a file where the folder should be"));
    EXPECT_EQ(CopyResult::DestFolderFailed, CopyOneFile(src.c_str(), dst.c_str()));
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
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        MakePair(1500);
        SetFileAttributesW(src.c_str(), c.sourceAttributes);
        SetFileAttributesW(dst.c_str(), c.destAttributes);
        ASSERT_EQ(c.destAttributes, Attributes(dst)) << c.name;

        EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        EXPECT_EQ(Pattern(1500), ReadBytes(dst)) << c.name;
        EXPECT_EQ(c.sourceAttributes, Attributes(dst)) << c.name;
        EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str())) << c.name;
    }
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CopyOneFileTest, PercentFollowsTheChunksOfA2500ByteFile)
{
    MakePair(2500);
    backuptest::FileCallHooks hooks;
    std::vector<int> atRead, atWrite; // the percentage as each read and each write finds it
    hooks.onRead = [&](int)
    {
        atRead.push_back(GetCopyProgress());
        return true;
    };
    hooks.onWrite = [&](int)
    {
        atWrite.push_back(GetCopyProgress());
        return true;
    };
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    // Reads of chunks 1, 2 and 3 find the value before chunk 1 and after chunks 1 and 2; the read
    // that finds the end comes within chunk 3, and the last write after it.
    EXPECT_EQ((std::vector<int>{0, 0, 40, 40}), atRead);
    ASSERT_FALSE(atWrite.empty());
    EXPECT_EQ(80, atWrite.back()) << "after chunk 3";
    EXPECT_EQ(100, GetCopyProgress());
    EXPECT_EQ(Pattern(2500), ReadBytes(dst));
}

TEST_F(CopyOneFileTest, StopKeepsThePreviousDestinationInEveryChunk)
{
    struct Case
    {
        const char* name;
        int stopAtRead;   // 0: not during a read
        bool stopAtFlush; // after the last chunk, while its data is written out
        int percentAfter;
    };
    const Case cases[] = {
        {"first chunk", 1, false, 0},
        {"middle chunk", 2, false, 40},
        {"last chunk", 3, false, 80},
        {"after the last chunk", 0, true, 80},
    };
    for (const Case& c : cases)
    {
        MakePair(2500);
        backuptest::FileCallHooks hooks;
        hooks.onRead = [&](int n)
        {
            if (n == c.stopAtRead)
                StopCopy();
            return true;
        };
        // Each refill writes out the chunks before it: writes 1 and 2 come in chunks 2 and 3, the
        // third once the loop is over.
        hooks.onWrite = [&](int n)
        {
            if (c.stopAtFlush && n == 3)
                StopCopy();
            return true;
        };
        EXPECT_EQ(CopyResult::Stopped, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        EXPECT_EQ(c.percentAfter, GetCopyProgress()) << c.name;
        ExpectPreviousKept(c.name);
    }
}

TEST_F(CopyOneFileTest, StopWithoutPreviousDestinationLeavesNothing)
{
    ASSERT_TRUE(WriteBytes(src, Pattern(2500)));
    testsupport::MakeFolders(dstFolder);
    backuptest::FileCallHooks hooks;
    hooks.onRead = [&](int n)
    {
        if (n == 2)
            StopCopy();
        return true;
    };
    EXPECT_EQ(CopyResult::Stopped, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_FALSE(FileExists(dst));
    EXPECT_TRUE(Leftovers(dstFolder).empty());
}

TEST_F(CopyOneFileTest, ReadAndWriteFailuresKeepThePreviousDestination)
{
    struct Case
    {
        const char* name;
        int failRead;
        int failWrite;
        int32_t expected;
    };
    const Case cases[] = {
        {"first read fails", 1, 0, CopyResult::SourceReadFailed},
        {"middle read fails", 2, 0, CopyResult::SourceReadFailed},
        {"a middle write fails", 0, 1, CopyResult::DestWriteFailed},
        {"the last write fails", 0, 3, CopyResult::DestWriteFailed},
    };
    for (const Case& c : cases)
    {
        MakePair(2500);
        backuptest::FileCallHooks hooks;
        hooks.onRead = [&](int n) { return n != c.failRead; };
        hooks.onWrite = [&](int n) { return n != c.failWrite; };
        EXPECT_EQ(c.expected, CopyOneFile(src.c_str(), dst.c_str())) << c.name;
        ExpectPreviousKept(c.name);
    }
}

TEST_F(CopyOneFileTest, SourceLockedWithoutSharingGives10)
{
    MakePair(100);
    HANDLE lock = CreateFileW(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    EXPECT_EQ(CopyResult::SourceReadFailed, CopyOneFile(src.c_str(), dst.c_str()));
    CloseHandle(lock);
    ExpectPreviousKept("locked source");
}

TEST_F(CopyOneFileTest, DestinationThatCannotBeReplacedGives9)
{
    MakePair(100);
    HANDLE lock = CreateFileW(dst.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    EXPECT_EQ(CopyResult::DestWriteFailed, CopyOneFile(src.c_str(), dst.c_str()));
    CloseHandle(lock);
    ExpectPreviousKept("destination held open");
}

TEST_F(CopyOneFileTest, MissingSourceGives3)
{
    testsupport::MakeFolders(dstFolder);
    EXPECT_EQ(CopyResult::SourceInfoFailed, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_FALSE(FileExists(dst));
}

TEST_F(CopyOneFileTest, SourceDeletedBeforeItsTimesAreReadGives3WithCompleteData)
{
    MakePair(2500);
    backuptest::FileCallHooks hooks;
    hooks.onAttributes = [&](int n, const wchar_t*)
    {
        if (n == 2) // the time-and-attribute step, after the data is written and both files closed
            DeleteFileW(src.c_str());
        return true;
    };
    EXPECT_EQ(CopyResult::SourceInfoFailed, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Pattern(2500), ReadBytes(dst));
    EXPECT_TRUE(Leftovers(dstFolder).empty());
}

TEST_F(CopyOneFileTest, SourceRecordUnreadableForItsTimesGives107)
{
    MakePair(10);
    backuptest::FileCallHooks hooks;
    hooks.onAttributes = [&](int n, const wchar_t*) { return n != 2; };
    EXPECT_EQ(CopyResult::SourceTimesFailed, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Pattern(10), ReadBytes(dst));
}

TEST_F(CopyOneFileTest, StopEndsAPausedCopy)
{
    MakePair(2500);
    backuptest::FileCallHooks hooks;
    hooks.onRead = [&](int n)
    {
        if (n == 1)
            PauseCopy();
        return true;
    };
    std::thread stopper(
        []
        {
            Sleep(300);
            StopCopy();
        });
    DWORD start = GetTickCount();
    EXPECT_EQ(CopyResult::Stopped, CopyOneFile(src.c_str(), dst.c_str()));
    stopper.join();
    EXPECT_GE(GetTickCount() - start, 250u) << "the copy waited while paused";
    EXPECT_EQ(1, hooks.reads) << "no chunk after the first was read";
    ExpectPreviousKept("stopped while paused");
}

TEST_F(CopyOneFileTest, UnpauseLetsTheCopyFinish)
{
    MakePair(2500);
    backuptest::FileCallHooks hooks;
    hooks.onRead = [&](int n)
    {
        if (n == 2)
            PauseCopy();
        return true;
    };
    std::thread resumer(
        []
        {
            Sleep(200);
            UnpauseCopy();
        });
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    resumer.join();
    EXPECT_EQ(Pattern(2500), ReadBytes(dst));
}

TEST_F(CopyOneFileTest, PauseAndStopFromBeforeTheCopyAreForgotten)
{
    MakePair(2500);
    PauseCopy();
    StopCopy();
    EXPECT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Pattern(2500), ReadBytes(dst));
}

TEST_F(CopyOneFileTest, GuardRefusesASecondCopyWhileOneIsUnderWay)
{
    MakePair(2500);
    std::wstring other = dir / L"dst\\other.bin";
    int32_t inner = -1;
    int percentBefore = -1, percentAfter = -1;
    backuptest::FileCallHooks hooks;
    hooks.onRead = [&](int n)
    {
        if (n == 3)
        {
            percentBefore = GetCopyProgress();
            inner = CopyOneFileGuarded(src.c_str(), other.c_str());
            percentAfter = GetCopyProgress();
        }
        return true;
    };
    EXPECT_EQ(CopyResult::Copied, CopyOneFileGuarded(src.c_str(), dst.c_str()));
    EXPECT_EQ(CopyResult::Busy, inner);
    EXPECT_EQ(percentBefore, percentAfter) << "the refused copy touches no flag";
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
    FILETIME access = {0x12345678, 0x01000000};
    SetFileTime(file, nullptr, &access, nullptr);
    CloseHandle(file);
    ASSERT_NE(Record(src).ftLastAccessTime.dwHighDateTime, Record(dst).ftLastAccessTime.dwHighDateTime);
    EXPECT_EQ(CopyResult::Same, CompareFiles(src.c_str(), dst.c_str()));
}

TEST_F(CopyOneFileTest, RealFilesCompareByAttributesSizeAndTimes)
{
    MakePair(300);
    ASSERT_EQ(CopyResult::Copied, CopyOneFile(src.c_str(), dst.c_str()));
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(CopyResult::AttributesDiffer, CompareFiles(src.c_str(), dst.c_str()));
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_ARCHIVE);

    WriteBytes(dst, Pattern(301));
    SetDay(dst, 1);
    EXPECT_EQ(CopyResult::SizesDiffer, CompareFiles(src.c_str(), dst.c_str()));

    WriteBytes(dst, Pattern(300));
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
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The comparison itself, over attribute records given through the query hook.
TEST(CompareFiles, FirstDifferenceInOrderDecides)
{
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
        static WIN32_FILE_ATTRIBUTE_DATA records[2];
        records[0] = base;
        records[1] = dest;
        calls.GetFileAttributesExW = [](LPCWSTR path, GET_FILEEX_INFO_LEVELS, LPVOID info) -> BOOL
        {
            *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info) = records[path[0] == L'd' ? 1 : 0];
            return TRUE;
        };
        CopyFileCalls = calls;
        EXPECT_EQ(c.expected, CompareFiles(L"source", L"dest")) << c.name;
        CopyFileCalls = kSystemCopyFileCalls;
    }
}

} // namespace
