// Times a full backup, an unchanged re-run and a re-run after a tenth of the files changed, by the
// engine (scan phase, then copy phase, one worker per folder, as the copy window runs them) and by
// the peer (robocopy, or xcopy where robocopy is a stub) on the same generated tree, side by side,
// and one large file copied by the engine and by CopyFileW. Prints the times, the ratios, the
// engine's peak working set, the engine's file calls per file of the tree by kind and phase
// (counted through its file-call table), what each kind of call costs here, and the least the peer
// must do per file.
//
//   backup_bench [--files N] [--folders N] [--large N] [--large-mib N] [--keep]
#include "backup/ExtensionList.h"
#include "backup/ScanCopyFilesThread.h"
#include "backup/TimeEstimate.h"
#include "tests/bench/CallCosts.h"
#include "tests/bench/FileCallCounts.h"
#include "tests/support/TestFiles.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Settings read by main from the command line, with these as the defaults when a flag is absent.
struct Options
{
    // The count of small files; file i goes into folder i modulo the folder count, so 5000 over
    // 100 folders puts 50 in each.
    int files = 5000;
    // Raised to 1 in main when lower, since it is the divisor that spreads the small files.
    int folders = 100;
    // With 0, no large-file folder is added and the single large-file comparison is skipped.
    int large = 4;
    // Shifted left by 20 into bytes, so 64 gives 67108864.
    int largeMiB = 64;
    bool keep = false;
};

// The peak working set is the process's high-water mark and only rises, so the reading after the
// re-run is never below the one after the full backup. The peer runs as its own process and is not
// part of it.
size_t PeakWorkingSet()
{
    // Zeroed first, so a failed query reports a peak of 0.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// Fills the file with 32-bit words from a linear congruential generator, so the same seed always
// gives the same bytes; answers false if the file cannot be created or a write is short. A size of
// 0 leaves an empty file and answers true.
bool WriteFileOfSize(const std::wstring& path, uint64_t size, uint32_t seed)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // 65536 words, so each write is at most 262144 bytes.
    std::vector<uint32_t> block(1 << 16);
    uint64_t left = size;
    bool ok = true;
    while (left && ok)
    {
        // The seed moves on with every word, so every block differs from the one before.
        for (uint32_t& w : block)
            w = seed = seed * 1664525u + 1013904223u;
        // The last write is the remainder: 300000 bytes is one full block of 262144, then 37856
        // bytes from the front of the next block.
        DWORD n = static_cast<DWORD>(left < block.size() * 4 ? left : block.size() * 4), written = 0;
        // A short write counts as a failure and ends the loop after this block.
        ok = WriteFile(file, block.data(), n, &written, nullptr) && written == n;
        left -= n;
    }
    CloseHandle(file);
    return ok;
}

// The job counters the copy window keeps, updated by the callbacks under its lock.
struct Job
{
    // Guards every counter below, because the callbacks run on the workers' threads.
    CRITICAL_SECTION CounterLock;
    uint32_t FilesToCopy = 0, FilesDone = 0, Failed = 0;
    uint64_t BytesToCopy = 0, BytesDone = 0;
    // The scan adds each file's estimate and the copy subtracts the same estimate, so a file
    // scanned and then handled leaves no net change.
    int32_t RemainingMs = 0;
    // Fixed times in milliseconds; the disk is never probed here, so every run estimates alike.
    int32_t SmallFileTime = 2, MegabyteTime = 20;
    Job() { InitializeCriticalSection(&CounterLock); }
    ~Job() { DeleteCriticalSection(&CounterLock); }
};

// One worker per folder, started, polled every millisecond until finished, then deleted.
void RunPhase(Job& job, const std::vector<std::wstring>& folders, const std::wstring& usb, bool scanOnly,
              const char* const* extList, int32_t extCount)
{
    // Narrowed once per phase; the string outlives every worker of the phase because each worker
    // is deleted inside the loop.
    std::string usbAnsi = testsupport::Narrow(usb);
    for (const std::wstring& folder : folders)
    {
        // The workers run one after another, never side by side, and each is a new object.
        TScanCopyFiles* worker = new TScanCopyFiles();
        worker->RootDir = folder;
        worker->SetScanOnly(scanOnly);
        if (scanOnly)
        {
            // In the scan phase every file found adds to the totals to copy.
            worker->SetAfterFile(
                [&job](TScanCopyFiles* w)
                {
                    EnterCriticalSection(&job.CounterLock);
                    uint64_t size = w->GetCurrentFileSize();
                    ++job.FilesToCopy;
                    job.BytesToCopy += size;
                    job.RemainingMs += EstimateMs(job.SmallFileTime, job.MegabyteTime, size);
                    LeaveCriticalSection(&job.CounterLock);
                });
        }
        else
        {
            worker->SetAfterFile(
                [&job](TScanCopyFiles* w)
                {
                    EnterCriticalSection(&job.CounterLock);
                    uint64_t size = w->GetCurrentFileSize();
                    // Only a Copied result counts as done; any other result counts as a failure
                    // and is printed with both paths.
                    if (w->GetLastResult() == CopyResult::Copied)
                    {
                        ++job.FilesDone;
                        job.BytesDone += size;
                    }
                    else
                    {
                        ++job.Failed;
                        std::wstring line = w->GetSourceFile() + L"; " + w->GetDestFile();
                        fwprintf(stderr, L"failed %d: %ls\n", w->GetLastResult(), line.c_str());
                    }
                    // Subtracted whatever the result, mirroring the scan's addition.
                    job.RemainingMs -= EstimateMs(job.SmallFileTime, job.MegabyteTime, size);
                    LeaveCriticalSection(&job.CounterLock);
                });
        }
        worker->SetBackup(true);
        worker->SetDestRoot(usbAnsi.c_str());
        worker->SetExtensions(extList, extCount);
        worker->SetErrorCaption(L"Error");
        worker->SetErrorText(L"Fatal");
        worker->StartWork();
        // Polling by Sleep(1) adds up to one sleep's length to each worker's time; that length is
        // measured and printed later as the cost of Sleep(1).
        while (!worker->IsFinished())
            Sleep(1);
        // Termination is only a request; by now the work is finished, and the deletion follows it.
        worker->Terminate();
        delete worker;
    }
}

// One run of the engine over the tree: its time, the scan phase's, and the file calls of each phase.
struct EngineRun
{
    // From the scan's start to the copy's end, so the copy phase alone is this minus scanSeconds.
    double seconds = 0;
    double scanSeconds = 0;
    // Differences of the process-wide file-call counts taken around each phase.
    CallCounts scan, copy;
};

EngineRun EngineBackup(Job& job, const std::vector<std::wstring>& folders, const std::wstring& usb)
{
    const char* extList[kExtListSlots];
    int32_t extCount = 0;
    // The list may point into this buffer, so it lives until both phases have used the list.
    char othersExt[kOthersExtBufferSize];
    TFileTypeBoxes boxes = {};
    // Every file type, with no extra extensions, so every file of the tree is picked up.
    boxes.AllExt = true;
    BuildExtensionList(boxes, L"", othersExt, extList, &extCount);
    EngineRun run;
    CallCounts before = FileCallsSoFar();
    double start = BenchNow();
    RunPhase(job, folders, usb, true, extList, extCount);
    run.scanSeconds = BenchNow() - start;
    CallCounts between = FileCallsSoFar();
    RunPhase(job, folders, usb, false, extList, extCount);
    // Measured from the same start as the scan, so it covers both phases.
    run.seconds = BenchNow() - start;
    run.scan = between - before;
    run.copy = FileCallsSoFar() - between;
    return run;
}

// The peer: robocopy, or xcopy where robocopy is only a stub (Wine 8.0 copies nothing with it).
enum class Peer
{
    Robocopy,
    Xcopy
};

// Answers the peer's run time in seconds, including its process start, or -1 when it cannot be
// started.
double RunPeer(Peer peer, const std::wstring& from, const std::wstring& to, bool rerun)
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // Both paths must end in one backslash, which is cut off: a backslash just before a closing
    // quote would escape that quote in the peer's parsed command line.
    std::wstring f = from.substr(0, from.size() - 1), t = to.substr(0, to.size() - 1);
    // robocopy copies the subfolders with data, attributes and times, without retries; it skips
    // unchanged files by itself, so a re-run needs no flag. xcopy gets its destination back with a
    // trailing backslash and, on a re-run, /D so that only newer files are copied.
    std::wstring command = peer == Peer::Robocopy
                               ? std::wstring(L"\"") + system + L"\\robocopy.exe\" \"" + f + L"\" \"" + t +
                                     L"\" /E /COPY:DAT /R:0 /W:0"
                               : std::wstring(L"\"") + system + L"\\xcopy.exe\" \"" + f + L"\" \"" + t +
                                     L"\\\" /E /I /H /K /Y /Q" + (rerun ? L" /D" : L"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The peer's output goes to NUL so that its printing neither costs console time nor mixes with
    // the report.
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    (void)inherit;
    // Made inheritable because the child can only use handles inherited through
    // STARTF_USESTDHANDLES with inheritance on.
    SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdOutput = startup.hStdError = nul;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    double start = BenchNow();
    // CreateProcessW may write into the command-line buffer, so it gets the string's own writable
    // storage rather than a constant.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    {
        fprintf(stderr, "the peer could not be started (%lu)\n", GetLastError());
        CloseHandle(nul);
        return -1;
    }
    // No time limit: a peer that hangs stops the benchmark.
    WaitForSingleObject(process.hProcess, INFINITE);
    double took = BenchNow() - start;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // robocopy codes below 8 report success with details; xcopy reports success only with 0.
    // Either way the time is still returned.
    if ((peer == Peer::Robocopy && code >= 8) || (peer == Peer::Xcopy && code != 0))
        fprintf(stderr, "the peer ended with %lu\n", code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nul);
    return took;
}

// What a copy of the tree holds: files whose data equals their source's, and of those, the ones that
// also carry the source's last-write time, creation time and attribute word.
struct Likeness
{
    // Counts summed over the whole tree; the time and attribute counts are only of files whose
    // data already matched.
    uint64_t files = 0, bytes = 0, lastWrite = 0, creation = 0, attributes = 0;
};

// Both folder paths must end in a backslash. Walks the source side recursively; files found only
// in the copy are never counted.
void Compare(const std::wstring& folder, const std::wstring& other, Likeness* like)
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
        {
            Compare(folder + name + L"\\", other + name + L"\\", like);
            continue;
        }
        // Whole files are read and compared in memory; a mismatch contributes nothing at all.
        if (testsupport::ReadBytes(folder + name) != testsupport::ReadBytes(other + name))
            continue;
        WIN32_FILE_ATTRIBUTE_DATA s = {}, d = {};
        GetFileAttributesExW((folder + name).c_str(), GetFileExInfoStandard, &s);
        GetFileAttributesExW((other + name).c_str(), GetFileExInfoStandard, &d);
        ++like->files;
        like->bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        // Each comparison adds 1 when the values are equal and 0 otherwise.
        like->lastWrite += CompareFileTime(&s.ftLastWriteTime, &d.ftLastWriteTime) == 0;
        like->creation += CompareFileTime(&s.ftCreationTime, &d.ftCreationTime) == 0;
        like->attributes += s.dwFileAttributes == d.dwFileAttributes;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The peer that copies here: robocopy, unless it copies nothing (a stub), then xcopy.
Peer PeerHere(const std::wstring& scratch)
{
    // A separate scratch pair with one small file, apart from the benchmark tree.
    const std::wstring from = scratch + L"from\\", to = scratch + L"to\\";
    testsupport::WriteBytes(from + L"probe.txt", "probe");
    // Its time and exit code are ignored; only whether the file arrived decides.
    RunPeer(Peer::Robocopy, from, to, false);
    bool copies = testsupport::FileExists(to + L"probe.txt");
    // Removed so the probe folders take no part in later runs.
    testsupport::RemoveTree(scratch);
    if (!copies)
        printf(
            "robocopy copies nothing here (a stub): the peer is xcopy /E /I /H /K /Y /Q, re-runs with /D\n");
    return copies ? Peer::Robocopy : Peer::Xcopy;
}

// Changes the first byte of every tenth small file; answers how many were changed.
int ChangeEveryTenthFile(const std::vector<std::wstring>& folders, int files, int smallFolders)
{
    // Counts every file visited, even if its rewrite fails; with 5000 files that is 500 (files 0,
    // 10, …, 4990).
    int changed = 0;
    for (int i = 0; i < files; i += 10)
    {
        wchar_t name[32];
        wsprintfW(name, L"file%05d.dat", i);
        // The same folder rule as the generator, so the path names the file that was written
        // there.
        std::wstring path = folders[i % smallFolders] + name;
        std::string bytes = testsupport::ReadBytes(path);
        if (!bytes.empty())
            bytes[0] = static_cast<char>(bytes[0] + 1);
        testsupport::WriteBytes(path, bytes);
        ++changed;
    }
    return changed;
}

double Best(double a, double b)
{
    // The smaller time, so the better of two runs.
    return a < b ? a : b;
}

void PrintRatio(const char* what, double engine, double peer)
{
    // With a peer time that is not positive, such as -1 from a failed start, the ratio prints as
    // 0.
    printf("%-34s engine %8.3f s   peer %8.3f s   engine/peer %5.2f\n", what, engine, peer,
           peer > 0 ? engine / peer : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // A flag without a value, or a value that is not a number, yields 0.
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--files")
            o.files = next();
        else if (a == "--folders")
            o.folders = next();
        else if (a == "--large")
            o.large = next();
        else if (a == "--large-mib")
            o.largeMiB = next();
        else if (a == "--keep")
            o.keep = true;
    }
    if (o.folders < 1)
        o.folders = 1;

    testsupport::TempDir root(L"bench");
    // Every path keeps its trailing backslash, as RunPeer and Compare require.
    const std::wstring src = root / L"src\\", usbEngine = root / L"usbE\\", usbPeer = root / L"usbR\\";
    testsupport::MakeFolders(usbEngine);
    testsupport::MakeFolders(usbPeer);

    // The tree: files of 1 to 64 KiB spread over the folders, and the large files in one more.
    double start = BenchNow();
    std::vector<std::wstring> folders;
    uint64_t totalBytes = 0;
    uint32_t seed = 12345;
    for (int f = 0; f < o.folders; ++f)
    {
        wchar_t name[32];
        wsprintfW(name, L"folder%03d\\", f);
        folders.push_back(src + name);
        testsupport::MakeFolders(folders.back());
    }
    for (int i = 0; i < o.files; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // 1024 plus a remainder of 0 to 64512, so sizes run from 1024 to 65536 bytes; the upper
        // bits are used because a power-of-two generator's low bits repeat quickly.
        uint64_t size = 1024 + (seed >> 8) % (63 * 1024 + 1);
        wchar_t name[32];
        wsprintfW(name, L"file%05d.dat", i);
        // The seed that chose the size also seeds the file's data; a failed write is not reported.
        WriteFileOfSize(folders[i % o.folders] + name, size, seed);
        totalBytes += size;
    }
    std::wstring largeFolder = src + L"large\\";
    testsupport::MakeFolders(largeFolder);
    for (int i = 0; i < o.large; ++i)
    {
        wchar_t name[32];
        wsprintfW(name, L"large%d.bin", i);
        // Each large file gets its own seed, so no two are equal.
        WriteFileOfSize(largeFolder + name, static_cast<uint64_t>(o.largeMiB) << 20, 777 + i);
        totalBytes += static_cast<uint64_t>(o.largeMiB) << 20;
    }
    // Appended last, so the large files get a worker of their own in each phase.
    if (o.large > 0)
        folders.push_back(largeFolder);
    printf("tree: %d files of 1-64 KiB in %d folders + %d x %d MiB, %.1f MiB, generated in %.1f s\n", o.files,
           o.folders, o.large, o.largeMiB, totalBytes / 1048576.0, BenchNow() - start);

    // Counting starts before the first engine run, so FileCallsSoFar differences cover every phase
    // measured below.
    StartCountingFileCalls();
    const uint64_t treeFiles = static_cast<uint64_t>(o.files) + o.large;
    // One worker per folder, the large-file folder included.
    const uint64_t workersPerPhase = folders.size();
    Peer peer = PeerHere(root / L"probe\\");
    const char* peerName = peer == Peer::Robocopy ? "robocopy" : "xcopy";

    // Each case runs twice, in the order engine, peer, peer, engine, and the better time of each
    // counts: the writeback of one run's data then burdens both alike. The calls are the same in
    // both runs of the engine; the first one's are shown.
    const std::wstring usbEngine2 = root / L"usbE2\\", usbPeer2 = root / L"usbR2\\";
    testsupport::MakeFolders(usbEngine2);
    testsupport::MakeFolders(usbPeer2);
    // A fresh Job per run, so each run's counters start at zero.
    Job full, full2;
    EngineRun engineFull = EngineBackup(full, folders, usbEngine);
    size_t peakAfterFull = PeakWorkingSet();
    double peerFull = RunPeer(peer, src, usbPeer, false);
    // A second, empty destination, so that this run also copies everything.
    double peerFull2 = RunPeer(peer, src, usbPeer2, false);
    EngineRun engineFull2 = EngineBackup(full2, folders, usbEngine2);
    printf("full backups: engine %.3f s (scan %.3f s) and %.3f s (scan %.3f s), %s %.3f s and %.3f s\n",
           engineFull.seconds, engineFull.scanSeconds, engineFull2.seconds, engineFull2.scanSeconds, peerName,
           peerFull, peerFull2);

    Job rerun, rerun2;
    // The re-runs reuse the first destinations, already filled by the first full backups.
    EngineRun engineRerun = EngineBackup(rerun, folders, usbEngine);
    double peerRerun = RunPeer(peer, src, usbPeer, true);
    double peerRerun2 = RunPeer(peer, src, usbPeer, true);
    EngineRun engineRerun2 = EngineBackup(rerun2, folders, usbEngine);
    size_t peakAfterRerun = PeakWorkingSet();
    printf("unchanged re-runs: engine %.3f s and %.3f s, %s %.3f s and %.3f s\n", engineRerun.seconds,
           engineRerun2.seconds, peerName, peerRerun, peerRerun2);

    // A re-run after every tenth small file changed: those replace their previous copies. The files
    // are changed again before the second pair of runs.
    Job changedRun, changedRun2;
    // The first engine run and the first peer run each see these changes; the second change below
    // makes the second pair copy the same files again, because each first run brought its copies
    // up to date.
    int changed = ChangeEveryTenthFile(folders, o.files, o.folders);
    EngineRun engineChanged = EngineBackup(changedRun, folders, usbEngine);
    double peerChanged = RunPeer(peer, src, usbPeer, true);
    ChangeEveryTenthFile(folders, o.files, o.folders);
    double peerChanged2 = RunPeer(peer, src, usbPeer, true);
    EngineRun engineChanged2 = EngineBackup(changedRun2, folders, usbEngine);
    printf("changed re-runs: %d files changed, engine copied %u and %u; engine %.3f s and %.3f s, %s %.3f s "
           "and %.3f s\n",
           changed, changedRun.FilesDone, changedRun2.FilesDone, engineChanged.seconds,
           engineChanged2.seconds, peerName, peerChanged, peerChanged2);

    std::wstring engineTree = usbEngine + L"Backup\\" + src.substr(0, 1) + L"\\" + src.substr(3);
    Likeness byEngine, byPeer;
    // Both copies were last brought up to date by the second changed run of each side, so they are
    // compared against the twice-changed source.
    Compare(src, engineTree, &byEngine);
    Compare(src, usbPeer, &byPeer);
    printf("engine full backup: %u files to copy (%.1f MiB), %u copied, %u failed\n", full.FilesToCopy,
           full.BytesToCopy / 1048576.0, full.FilesDone, full.Failed);
    printf("engine re-run: %u files to copy, %u copied\n", rerun.FilesToCopy, rerun.FilesDone);
    for (const auto& side : {std::make_pair("engine", &byEngine), std::make_pair(peerName, &byPeer)})
        printf("%s's copy: %llu of %llu files with equal data, of them %llu with the source's last-write "
               "time, %llu with its creation time, %llu with its attribute word\n",
               side.first, static_cast<unsigned long long>(side.second->files),
               static_cast<unsigned long long>(treeFiles),
               static_cast<unsigned long long>(side.second->lastWrite),
               static_cast<unsigned long long>(side.second->creation),
               static_cast<unsigned long long>(side.second->attributes));

    const double bestFull = Best(engineFull.seconds, engineFull2.seconds);
    const double bestPeerFull = Best(peerFull, peerFull2);
    const double bestRerun = Best(engineRerun.seconds, engineRerun2.seconds);
    const double bestPeerRerun = Best(peerRerun, peerRerun2);
    const double bestChanged = Best(engineChanged.seconds, engineChanged2.seconds);
    const double bestPeerChanged = Best(peerChanged, peerChanged2);
    char label[64];
    // %% becomes a single %, which PrintRatio then prints unchanged through %s.
    sprintf(label, "full backup (vs %s)", peerName);
    PrintRatio(label, bestFull, bestPeerFull);
    sprintf(label, "unchanged re-run (vs %s)", peerName);
    PrintRatio(label, bestRerun, bestPeerRerun);
    sprintf(label, "re-run, 10%% changed (vs %s)", peerName);
    PrintRatio(label, bestChanged, bestPeerChanged);
    printf("engine peak working set: %.1f MiB after the full backup, %.1f MiB after the re-run\n",
           peakAfterFull / 1048576.0, peakAfterRerun / 1048576.0);

    // One large file: the engine's copy against CopyFileW.
    double engineLarge = 0, systemLarge = 0;
    if (o.large > 0)
    {
        std::wstring big = largeFolder + L"large0.bin";
        std::wstring byEngineFile = root / L"big_engine.bin", bySystem = root / L"big_system.bin";
        double bytes = static_cast<double>(static_cast<uint64_t>(o.largeMiB) << 20);
        // Alternating, best of three each, so that neither profits from the other's cache state.
        engineLarge = systemLarge = 1e9;
        int32_t result = 0;
        BOOL copied = TRUE;
        for (int round = 0; round < 3; ++round)
        {
            // Both copies are removed before every round, so each round writes new files.
            DeleteFileW(byEngineFile.c_str());
            DeleteFileW(bySystem.c_str());
            double t0 = BenchNow();
            // Only the last round's result is printed.
            result = CopyOneFileGuarded(big.c_str(), byEngineFile.c_str());
            double t1 = BenchNow();
            copied = CopyFileW(big.c_str(), bySystem.c_str(), FALSE);
            double t2 = BenchNow();
            engineLarge = Best(t1 - t0, engineLarge);
            systemLarge = Best(t2 - t1, systemLarge);
        }
        // Turns the best time into MiB per second; 64 MiB in 0.5 s is 128.
        engineLarge = bytes / 1048576.0 / engineLarge;
        systemLarge = bytes / 1048576.0 / systemLarge;
        printf(
            "large file (%d MiB): engine %.0f MiB/s (result %d), CopyFileW %.0f MiB/s%s; engine throughput "
            "%.0f%% of CopyFileW\n",
            o.largeMiB, engineLarge, result, systemLarge, copied ? "" : " (failed)",
            100.0 * engineLarge / systemLarge);
    }

    // Where the time goes: the engine's calls per file of the tree, by kind and phase, beside what
    // each kind costs here.
    CallCosts costs = MeasureCallCosts(root.Path(),
                                       [&](const std::vector<std::wstring>& empty)
                                       {
                                           // A Job of its own, so the benchmark's counters stay
                                           // untouched; only the all-files marker is in the
                                           // extension list.
                                           Job job;
                                           const char* const all[] = {kAllFilesMarker};
                                           RunPhase(job, empty, usbEngine, true, all, 1);
                                       });
    // The first run of each pair, whose calls stand for both.
    const EngineRun* cases[] = {&engineFull, &engineRerun, &engineChanged};
    printf("\nengine's file calls per file of the tree (%llu files; %llu workers per phase):\n",
           static_cast<unsigned long long>(treeFiles), static_cast<unsigned long long>(workersPerPhase));
    printf("%-32s %-16s %-16s %-16s %s\n", "", "full backup", "unchanged re-run", "10% changed",
           "us per call");
    printf("%-32s %-7s %-8s %-7s %-8s %-7s %-8s %s\n", "", "scan", "copy", "scan", "copy", "scan", "copy",
           "here");
    for (int k = 0; k < kCallKinds; ++k)
    {
        bool any = false;
        for (const EngineRun* c : cases)
            any = any || c->scan.n[k] || c->copy.n[k];
        // Kinds that no shown run used get no row.
        if (!any)
            continue;
        printf("%-32s", kCallKindNames[k]);
        for (const EngineRun* c : cases)
            printf(" %-7.3f %-8.3f", c->scan.n[k] / double(treeFiles), c->copy.n[k] / double(treeFiles));
        printf(" %.1f\n", costs.us[k]);
    }
    printf("%-32s", "all calls");
    for (const EngineRun* c : cases)
        printf(" %-7.3f %-8.3f", c->scan.Total() / double(treeFiles), c->copy.Total() / double(treeFiles));
    printf("\n%-32s", "the calls at these costs (s)");
    for (const EngineRun* c : cases)
        printf(" %-7.3f %-8.3f", EstimateSeconds(costs, c->scan, workersPerPhase),
               EstimateSeconds(costs, c->copy, workersPerPhase));
    printf("\n%-32s", "measured (s)");
    // The copy phase's time is the run's total minus its scan.
    for (const EngineRun* c : cases)
        printf(" %-7.3f %-8.3f", c->scanSeconds, c->seconds - c->scanSeconds);
    printf("\n");
    printf("other costs here: a worker's life %.0f us (%.1f ms per phase; a bare thread's %.0f us), Sleep(1) "
           "lasts %.0f us, the 8-bit "
           "form of a path %.2f us; a lookup where the folder is missing too %.1f us, a read at the end of "
           "a file %.1f us, a close of a file just written %.1f us, a new folder %.1f us\n",
           costs.workerUs, costs.workerUs * workersPerPhase / 1000, costs.threadUs, costs.sleep1Us,
           costs.ansiUs, costs.recordReadNoFolderUs, costs.readAtEndUs, costs.closeWrittenUs,
           costs.folderCreateNewUs);

    // The peer's floor: what its copies hold (data, the source's last-write time and attribute word,
    // every folder) cannot be made with less than this per file.
    const double newFileFloor = costs.us[kListingNext] + costs.us[kOpenSource] + costs.us[kCreateNew] +
                                costs.us[kRead] + costs.readAtEndUs + costs.us[kWrite] + costs.us[kTimeSet] +
                                costs.us[kClose] + costs.closeWrittenUs;
    // An unchanged file costs the peer one listing step and one read of the copy's record.
    const double checkFloor = costs.us[kListingNext] + costs.us[kRecordRead];
    printf("the peer's least per file: a new copy lists the source, opens it, creates the copy, reads "
           "until the end, writes, sets the last-write time and closes both (%.0f us); an unchanged file "
           "lists the source and reads the copy's time (%.0f us); a changed one both (%.0f us)\n",
           newFileFloor, checkFloor, checkFloor + newFileFloor);
    // The changed case checks every file, and the changed ones also pay a new copy's floor;
    // changed counts only small files.
    printf("so at these costs: full backup >= %.3f s, unchanged re-run >= %.3f s, 10%% changed >= %.3f s, "
           "before the peer's start and its folders\n",
           treeFiles * newFileFloor / 1e6, treeFiles * checkFloor / 1e6,
           (treeFiles * checkFloor + changed * newFileFloor) / 1e6);

    // One line per figure, for tools/bench to take medians over several runs.
    printf("\nresult full %.3f %.3f\n", bestFull, bestPeerFull);
    printf("result unchanged %.3f %.3f\n", bestRerun, bestPeerRerun);
    printf("result changed %.3f %.3f\n", bestChanged, bestPeerChanged);
    printf("result large %.0f %.0f\n", engineLarge, systemLarge);
    printf("result peak %.1f %.1f\n", peakAfterFull / 1048576.0, peakAfterRerun / 1048576.0);
    // The scan and copy counts are summed before division, giving all calls per file for each
    // case.
    printf("result calls %.3f %.3f %.3f\n", (engineFull.scan + engineFull.copy).Total() / double(treeFiles),
           (engineRerun.scan + engineRerun.copy).Total() / double(treeFiles),
           (engineChanged.scan + engineChanged.copy).Total() / double(treeFiles));

    if (o.keep)
    {
        printf("kept: %ls\n", root.Path().c_str());
        // Flushed first, since ending the process this way does not flush buffered output.
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 0); // skips the TempDir's removal
    }
    return 0;
}
