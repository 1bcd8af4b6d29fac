// The folder walker on real folder trees: listing order, filtering, the scan and copy phases and
// their callbacks, the destination length rule, pause, stop and the thread's life.
#include "backup/ExtensionList.h"
#include "backup/ScanCopyFilesThread.h"
#include "tests/backup/FileCallHooks.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <mutex>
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

struct Report
{
    std::wstring source;
    std::wstring dest;
    uint64_t size;
    int32_t result;
};

// What the callbacks saw, taken on the worker's thread.
class Reports
{
public:
    void Add(TScanCopyFiles* worker)
    {
        Report r{worker->GetSourceFile(), worker->GetDestFile(), worker->GetCurrentFileSize(),
                 worker->GetLastResult()};
        std::lock_guard<std::mutex> hold(lock_);
        list_.push_back(r);
    }
    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return list_;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return list_.size();
    }

private:
    std::mutex lock_;
    std::vector<Report> list_;
};

const char* const kTxtOnly[] = {"txt"};
const char* const kAllFiles[] = {"<all>"};

// Waits for a state of the worker's thread; the limit is only there to end a test that hangs.
bool WaitUntil(const std::function<bool()>& state)
{
    const DWORD kLimitMs = 120000;
    DWORD start = GetTickCount();
    while (!state())
    {
        if (GetTickCount() - start > kLimitMs)
            return false;
        Sleep(1);
    }
    return true;
}

bool WaitFinished(TScanCopyFiles* worker)
{
    return WaitUntil([worker] { return worker->IsFinished(); });
}

// Every file under folder, depth-first in the file system's listing order.
void ListFiles(const std::wstring& folder, std::vector<std::wstring>* files)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder + name + L"\\", files);
        else
            files->push_back(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

class WalkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = dir / L"host\\";
        usb = dir / L"usb\\";
        testsupport::MakeFolders(host);
        testsupport::MakeFolders(usb);
    }

    // A worker configured as the copy window configures it, not yet started.
    TScanCopyFiles* NewWorker(bool scanOnly, const char* const* exts = kTxtOnly, int32_t count = 1)
    {
        TScanCopyFiles* worker = new TScanCopyFiles();
        worker->RootDir = host;
        worker->SetScanOnly(scanOnly);
        worker->SetAfterFile([this](TScanCopyFiles* w) { reports.Add(w); });
        worker->SetBackup(true);
        worker->SetDestRoot(Narrow(usb).c_str());
        worker->SetExtensions(exts, count);
        worker->SetErrorCaption(L"Error");
        worker->SetErrorText(L"Fatal");
        return worker;
    }

    // Runs one worker to its end, as the copy window does; answers its FilesSeen.
    uint64_t Run(bool scanOnly, const char* const* exts = kTxtOnly, int32_t count = 1)
    {
        TScanCopyFiles* worker = NewWorker(scanOnly, exts, count);
        worker->StartWork();
        EXPECT_TRUE(WaitFinished(worker));
        uint64_t seen = worker->GetFilesSeen();
        worker->Terminate();
        delete worker;
        return seen;
    }

    std::wstring Dest(const std::wstring& source) { return MakeDestPath(source, true, usb); }

    // A restore reads below X:\Backup\<drive>\: the backup tree of the host folder in the root of
    // C:, removed again after the test.
    std::wstring RootBackupTree()
    {
        rootBackupTree = L"C:\\Backup\\" + host.substr(0, 1) + L"\\" + host.substr(3);
        return rootBackupTree;
    }

    void TearDown() override
    {
        if (rootBackupTree.empty())
            return;
        testsupport::RemoveTree(rootBackupTree);
        // Leave C:\Backup as empty as it was found.
        std::wstring up = rootBackupTree.substr(0, rootBackupTree.size() - 1);
        while (up.size() > 3 && RemoveDirectoryW((up = up.substr(0, up.find_last_of(L'\\'))).c_str()))
        {
        }
    }

    TempDir dir{L"walk"};
    std::wstring host, usb, rootBackupTree;
    Reports reports;
};

TEST_F(WalkerTest, WalksDepthFirstInListingOrderAndReportsTheFilesToCopy)
{
    WriteBytes(host + L"x.txt", "xx");
    WriteBytes(host + L"sub\\y.txt", "yyy");
    WriteBytes(host + L"sub\\deeper\\w.txt", "w");
    WriteBytes(host + L"sub\\skip.bin", "not a listed type");
    WriteBytes(host + L"z.txt", "zzzz");
    testsupport::MakeFolders(host + L"empty");
    std::vector<std::wstring> all;
    ListFiles(host, &all);
    std::vector<std::wstring> expected;
    for (const std::wstring& f : all)
        if (f.substr(f.size() - 4) == L".txt")
            expected.push_back(f);

    EXPECT_EQ(5u, Run(true)) << "every file is met, listed type or not";
    std::vector<Report> scanned = reports.Take();
    ASSERT_EQ(expected.size(), scanned.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i], scanned[i].source) << i;
        EXPECT_EQ(Dest(expected[i]), scanned[i].dest) << i;
        EXPECT_EQ(ReadBytes(expected[i]).size(), scanned[i].size) << i;
        EXPECT_EQ(0, scanned[i].result) << "the scan leaves LastResult alone";
        EXPECT_FALSE(FileExists(scanned[i].dest)) << "the scan copies nothing";
    }
}

TEST_F(WalkerTest, CopyPhaseCopiesAndAnUnchangedRerunReportsNothing)
{
    WriteBytes(host + L"a.txt", std::string(2500, 'a'));
    WriteBytes(host + L"sub\\b.TXT", "b");
    WriteBytes(host + L"c.doc", "c");

    EXPECT_EQ(3u, Run(false));
    std::vector<Report> copied = reports.Take();
    ASSERT_EQ(2u, copied.size());
    for (const Report& r : copied)
    {
        EXPECT_EQ(CopyResult::Copied, r.result) << Narrow(r.source);
        EXPECT_EQ(ReadBytes(r.source), ReadBytes(r.dest)) << Narrow(r.source);
        EXPECT_EQ(CopyResult::Same, CompareFiles(r.source.c_str(), r.dest.c_str())) << Narrow(r.source);
    }
    EXPECT_FALSE(FileExists(Dest(host + L"c.doc")));

    EXPECT_EQ(3u, Run(false)) << "the re-run still meets every file";
    EXPECT_EQ(2u, reports.Count()) << "matching destinations get no callback";
    EXPECT_EQ(3u, Run(true));
    EXPECT_EQ(2u, reports.Count()) << "nor in the scan phase";
}

TEST_F(WalkerTest, HiddenAndSystemFilesAreCopiedLikeAnyOther)
{
    WriteBytes(host + L"h.txt", "hidden");
    WriteBytes(host + L"s.txt", "system");
    SetFileAttributesW((host + L"h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesW((host + L"s.txt").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    Run(false, kAllFiles, 1);
    EXPECT_EQ(2u, reports.Count());
    EXPECT_EQ("hidden", ReadBytes(Dest(host + L"h.txt")));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesW(Dest(host + L"h.txt").c_str()));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesW(Dest(host + L"s.txt").c_str()));
    SetFileAttributesW((host + L"h.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((host + L"s.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WalkerTest, NothingToWalk)
{
    struct Case
    {
        const char* name;
        std::wstring root;
    };
    testsupport::MakeFolders(host + L"only-dots");
    const Case cases[] = {
        {"empty RootDir", L""},
        {"folder with only . and ..", host + L"only-dots\\"},
        {"missing folder", host + L"missing\\"},
    };
    for (const Case& c : cases)
    {
        TScanCopyFiles* worker = NewWorker(false, kAllFiles, 1);
        worker->RootDir = c.root;
        worker->StartWork();
        EXPECT_TRUE(WaitFinished(worker)) << c.name;
        EXPECT_EQ(0u, worker->GetFilesSeen()) << c.name;
        delete worker;
        EXPECT_EQ(0u, reports.Count()) << c.name;
    }
}

TEST_F(WalkerTest, DestinationsOver260UnitsAreRefusedWith7)
{
    // dest = usb + "Backup\" + "C" + "\" + source without "C:\": 6 + usb units longer than source.
    size_t extra = usb.size() + 6;
    std::wstring name260(260 - extra - host.size() - 4, L'n');
    std::wstring name261 = name260 + L"m";
    std::wstring src260 = host + name260 + L".txt", src261 = host + name261 + L".txt";
    ASSERT_EQ(260u, Dest(src260).size());
    ASSERT_EQ(261u, Dest(src261).size());
    ASSERT_TRUE(WriteBytes(src260, "260"));
    ASSERT_TRUE(WriteBytes(src261, "261"));

    backuptest::FileCallHooks hooks;
    EXPECT_EQ(2u, Run(true));
    EXPECT_EQ(2u, reports.Count()) << "the scan does not test the length";
    Run(false);
    std::vector<Report> all = reports.Take();
    ASSERT_EQ(4u, all.size());
    for (size_t i = 2; i < 4; ++i)
    {
        if (all[i].source == src261)
        {
            EXPECT_EQ(CopyResult::DestPathTooLong, all[i].result);
            EXPECT_EQ(Dest(src261), all[i].dest);
        }
        else
        {
            EXPECT_EQ(CopyResult::Copied, all[i].result) << "260 units are still copied";
        }
    }
    EXPECT_FALSE(FileExists(L"\\\\?\\" + Dest(src261)));
    EXPECT_EQ("260", ReadBytes(L"\\\\?\\" + Dest(src260)));

    // Windows reads a destination of 260 units only in the \\?\ form: every call on it, from the
    // comparison on, is given that form, or it would read as missing on every run.
    int onDest = 0;
    for (const FileCall& call : hooks.Calls())
        for (const std::wstring* path : {&call.path, &call.newPath})
            if (path->size() >= 260 && path->find(name260 + L".txt") != std::wstring::npos)
            {
                ++onDest;
                EXPECT_EQ(L"\\\\?\\" + Dest(src260), *path) << call.name << " " << call.n;
            }
    EXPECT_GE(onDest, 4) << "the comparisons of both phases, the copy's open and its times";
}

TEST_F(WalkerTest, FailedCopiesAreReportedWithTheirCode)
{
    WriteBytes(host + L"sub\\a.txt", "a");
    WriteBytes(host + L"b.txt", "b");
    // A file where the folder of a.txt's destination should be.
    WriteBytes(usb + L"Backup\\" + host.substr(0, 1) + L"\\" + host.substr(3) + L"sub", "in the way");
    Run(false);
    std::vector<Report> all = reports.Take();
    ASSERT_EQ(2u, all.size());
    for (const Report& r : all)
    {
        bool blocked = r.source == host + L"sub\\a.txt";
        EXPECT_EQ(blocked ? CopyResult::DestFolderFailed : CopyResult::Copied, r.result) << Narrow(r.source);
    }
}

TEST_F(WalkerTest, PauseBeforeTheFirstEntryHoldsTheWalkThere)
{
    WriteBytes(host + L"a.txt", "a");
    WriteBytes(host + L"b.txt", "b");
    TScanCopyFiles* worker = NewWorker(false);
    worker->PauseWork();
    worker->StartWork();
    Sleep(300); // a walk that did not hold would go on meanwhile
    EXPECT_FALSE(worker->IsFinished());
    EXPECT_EQ(0u, worker->GetFilesSeen());
    EXPECT_EQ(0u, reports.Count());
    worker->ResumeWork();
    EXPECT_TRUE(WaitFinished(worker));
    EXPECT_EQ(2u, worker->GetFilesSeen());
    EXPECT_EQ(2u, reports.Count());
    delete worker;
}

TEST_F(WalkerTest, PauseAfterTheGateLetsThatFileCopyAndHoldsTheNextEntry)
{
    WriteBytes(host + L"a.txt", std::string(3000, 'a'));
    WriteBytes(host + L"b.txt", std::string(3000, 'b'));
    TScanCopyFiles* worker = NewWorker(false);
    backuptest::FileCallHooks hooks;
    // The first comparison comes after the gate of the first entry, before its copy begins.
    hooks.onCall = [&](const FileCall& call) -> DWORD
    {
        if (call.name == "GetFileAttributesExW" && call.n == 1)
            worker->PauseWork();
        return 0;
    };
    worker->StartWork();
    ASSERT_TRUE(WaitUntil([this] { return reports.Count() > 0; })) << "the first file was not reported";
    Sleep(300); // a walk that did not hold would meet the second file meanwhile
    ASSERT_EQ(1u, reports.Count());
    EXPECT_EQ(CopyResult::Copied, reports.Take()[0].result) << "that file is copied unpaused";
    EXPECT_FALSE(worker->IsFinished()) << "the walk waits at its next entry";
    EXPECT_EQ(1u, worker->GetFilesSeen());
    worker->ResumeWork();
    EXPECT_TRUE(WaitFinished(worker));
    EXPECT_EQ(2u, reports.Count());
    delete worker;
}

// Walks share threads from one worker to the next: a worker held at its gate must not hold up
// another one that runs meanwhile, and each walk reports on a thread of its own, never the
// creator's.
TEST_F(WalkerTest, AWorkerHeldAtItsGateDoesNotHoldUpAnother)
{
    WriteBytes(host + L"a.txt", "a");
    const std::wstring other = dir / L"other\\";
    WriteBytes(other + L"b.txt", "b");
    std::mutex lock;
    std::vector<DWORD> threads;
    auto note = [&](TScanCopyFiles* w)
    {
        reports.Add(w);
        std::lock_guard<std::mutex> hold(lock);
        threads.push_back(GetCurrentThreadId());
    };

    TScanCopyFiles* held = NewWorker(true);
    held->SetAfterFile(note);
    held->PauseWork();
    held->StartWork();
    TScanCopyFiles* runs = NewWorker(true);
    runs->RootDir = other;
    runs->SetAfterFile(note);
    runs->StartWork();
    EXPECT_TRUE(WaitFinished(runs)) << "the second worker waited for the held one";
    delete runs;
    ASSERT_EQ(1u, reports.Count());
    EXPECT_EQ(other + L"b.txt", reports.Take()[0].source);
    EXPECT_FALSE(held->IsFinished());

    held->ResumeWork();
    EXPECT_TRUE(WaitFinished(held));
    delete held;
    ASSERT_EQ(2u, reports.Count());
    EXPECT_EQ(host + L"a.txt", reports.Take()[1].source);
    for (DWORD thread : threads)
        EXPECT_NE(GetCurrentThreadId(), thread) << "a callback ran on the creator's thread";

    delete NewWorker(false); // never started: its deletion waits for nothing
    EXPECT_EQ(2u, reports.Count());
}

TEST_F(WalkerTest, StopWhilePausedEndsTheWalkAtTheGate)
{
    for (int i = 0; i < 5; ++i)
        WriteBytes(host + std::wstring(1, L'a' + i) + L".txt", "x");
    TScanCopyFiles* worker = NewWorker(true);
    worker->SetAfterFile(
        [this](TScanCopyFiles* w)
        {
            reports.Add(w);
            w->PauseWork(); // hold the walk at its next entry
        });
    worker->StartWork();
    ASSERT_TRUE(WaitUntil([this] { return reports.Count() > 0; })) << "the first file was not reported";
    Sleep(300); // a walk that did not hold would go on meanwhile
    EXPECT_FALSE(worker->IsFinished());
    EXPECT_EQ(1u, worker->GetFilesSeen());
    worker->StopWork();
    EXPECT_TRUE(WaitFinished(worker));
    EXPECT_EQ(1u, worker->GetFilesSeen());
    EXPECT_EQ(1u, reports.Count());
    worker->Terminate();
    delete worker;
}

TEST_F(WalkerTest, StopDuringACopyKeepsThePreviousDestinationAndReportsNothing)
{
    // Whichever of the two the listing gives first is stopped in its first chunk.
    const std::wstring files[] = {host + L"one.txt", host + L"two.txt"};
    for (const std::wstring& f : files)
    {
        WriteBytes(f, std::string(5000, 'n'));
        ASSERT_TRUE(WriteBytes(Dest(f), "old"));
    }
    TScanCopyFiles* worker = NewWorker(false);
    backuptest::FileCallHooks hooks;
    hooks.onCall = [&](const FileCall& call) -> DWORD
    {
        if (call.name == "ReadFile" && call.n == 1)
            worker->StopWork();
        return 0;
    };
    worker->StartWork();
    EXPECT_TRUE(WaitFinished(worker));
    EXPECT_EQ(CopyResult::Stopped, worker->GetLastResult());
    EXPECT_EQ(1u, worker->GetFilesSeen()) << "the walk ends after the stopped file";
    EXPECT_EQ(0u, reports.Count()) << "the stopped file gets no callback";
    for (const std::wstring& f : files)
        EXPECT_EQ("old", ReadBytes(Dest(f))) << Narrow(f);
    delete worker;
}

TEST_F(WalkerTest, RestoreCopiesTheBackupTreeBackToTheHostPaths)
{
    std::wstring backupRoot = RootBackupTree();
    WriteBytes(backupRoot + L"r.txt", "restored");
    WriteBytes(backupRoot + L"deep\\s.txt", "deep");
    TScanCopyFiles* worker = NewWorker(false);
    worker->RootDir = backupRoot;
    worker->SetBackup(false);
    worker->StartWork();
    EXPECT_TRUE(WaitFinished(worker));
    delete worker;
    EXPECT_EQ("restored", ReadBytes(host + L"r.txt"));
    EXPECT_EQ("deep", ReadBytes(host + L"deep\\s.txt"));
    for (const Report& r : reports.Take())
        EXPECT_EQ(CopyResult::Copied, r.result) << Narrow(r.dest);
}

// A file of the engine's temporary form is the leftover of a copy that was cut off (by a power loss,
// say): the walk deletes it and neither counts, compares nor copies it, in either direction.
TEST_F(WalkerTest, LeftoversOfCutOffCopiesAreDeletedAndNeverReported)
{
    const std::wstring leftovers[] = {L"~brk0041A3F2.tmp", L"sub\\~brk00000000.tmp",
                                      L"sub\\~brkFFFFFFFF.tmp"};
    const std::wstring userFiles[] = {L"a.txt", L"sub\\~brk123.tmp", L"x~brk0041A3F2.tmp",
                                      L"~brk0041A3F2.tmp.txt", L"~brk0041A3F3.tmp\\inside.txt"};
    for (const std::wstring& f : leftovers)
        ASSERT_TRUE(WriteBytes(host + f, std::string(3000, 'L')));
    for (const std::wstring& f : userFiles)
        ASSERT_TRUE(WriteBytes(host + f, "user's"));

    EXPECT_EQ(5u, Run(true, kAllFiles, 1)) << "the leftovers are not counted";
    std::vector<std::wstring> reported;
    for (const Report& r : reports.Take())
        reported.push_back(r.source);
    std::vector<std::wstring> expected;
    for (const std::wstring& f : userFiles)
        expected.push_back(host + f);
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, reported);
    for (const std::wstring& f : leftovers)
        EXPECT_FALSE(FileExists(host + f)) << Narrow(f) << " is deleted";

    // The copy phase of a backup, then a restore of a backup tree that holds a leftover.
    EXPECT_EQ(5u, Run(false, kAllFiles, 1));
    for (const std::wstring& f : userFiles)
        EXPECT_EQ("user's", ReadBytes(Dest(host + f))) << Narrow(f);
    const std::wstring backupTree = RootBackupTree();
    for (const std::wstring& f : userFiles)
        ASSERT_TRUE(WriteBytes(backupTree + f, "user's"));
    ASSERT_TRUE(WriteBytes(backupTree + L"sub\\~brk1234ABCD.tmp", "left in the backup"));
    testsupport::RemoveTree(host);
    testsupport::MakeFolders(host);
    TScanCopyFiles* worker = NewWorker(false, kAllFiles, 1);
    worker->RootDir = backupTree;
    worker->SetBackup(false);
    worker->StartWork();
    EXPECT_TRUE(WaitFinished(worker));
    EXPECT_EQ(5u, worker->GetFilesSeen());
    delete worker;
    EXPECT_FALSE(FileExists(host + L"sub\\~brk1234ABCD.tmp")) << "not restored";
    EXPECT_FALSE(FileExists(backupTree + L"sub\\~brk1234ABCD.tmp")) << "deleted from the backup";
    for (const std::wstring& f : userFiles)
        EXPECT_EQ("user's", ReadBytes(host + f)) << Narrow(f) << " restored";
}

// Windows before 7 refuses the listing's basic information level and its large fetch: the walk then
// lists with the standard level and no flags, and asks no more for what was refused.
TEST_F(WalkerTest, ListingFallsBackWhereTheBasicLevelIsRefused)
{
    const std::wstring files[] = {L"a.txt", L"sub\\b.txt", L"sub\\deeper\\c.txt", L"d.txt"};
    for (const std::wstring& f : files)
        ASSERT_TRUE(WriteBytes(host + f, "x"));
    backuptest::FileCallHooks hooks;
    hooks.onCall = [](const FileCall& call) -> DWORD
    {
        bool refused = call.name == "FindFirstFileExW" &&
                       (call.value != FindExInfoStandard || (call.flags & FIND_FIRST_EX_LARGE_FETCH));
        return refused ? ERROR_INVALID_PARAMETER : 0;
    };
    EXPECT_EQ(4u, Run(true));
    std::vector<std::wstring> reported;
    for (const Report& r : reports.Take())
        reported.push_back(r.source);
    std::sort(reported.begin(), reported.end());
    std::vector<std::wstring> expected;
    for (const std::wstring& f : files)
        expected.push_back(host + f);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, reported);

    int refused = 0, standard = 0;
    for (const FileCall& call : hooks.Calls("FindFirstFileExW"))
    {
        if (call.value == FindExInfoStandard && call.flags == 0)
            ++standard;
        else
            ++refused;
    }
    EXPECT_EQ(3, standard) << "one listing per folder";
    EXPECT_LE(refused, 1) << "the refused level is remembered for the process";
}

} // namespace
