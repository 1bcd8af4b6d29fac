// Times a full backup and an unchanged re-run by the engine (scan phase, then copy phase, one
// worker per folder, as the copy window runs them) against robocopy on the same generated tree,
// and one large file copied by the engine and by CopyFileW; prints the times, the ratios and the
// engine's peak working set.
//
//   backup_bench [--files N] [--folders N] [--large N] [--large-mib N] [--keep]
#include "backup/ExtensionList.h"
#include "backup/ScanCopyFilesThread.h"
#include "backup/TimeEstimate.h"
#include "tests/support/TestFiles.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Options
{
    int files = 5000;
    int folders = 100;
    int large = 4;
    int largeMiB = 64;
    bool keep = false;
};

double Now()
{
    static LARGE_INTEGER frequency = []
    {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency.QuadPart;
}

size_t PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

bool WriteFileOfSize(const std::wstring& path, uint64_t size, uint32_t seed)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<uint32_t> block(1 << 16);
    uint64_t left = size;
    bool ok = true;
    while (left && ok)
    {
        for (uint32_t& w : block)
            w = seed = seed * 1664525u + 1013904223u;
        DWORD n = static_cast<DWORD>(left < block.size() * 4 ? left : block.size() * 4), written = 0;
        ok = WriteFile(file, block.data(), n, &written, nullptr) && written == n;
        left -= n;
    }
    CloseHandle(file);
    return ok;
}

// The job counters the copy window keeps, updated by the callbacks under its lock.
struct Job
{
    CRITICAL_SECTION CounterLock;
    uint32_t FilesToCopy = 0, FilesDone = 0, Failed = 0;
    uint64_t BytesToCopy = 0, BytesDone = 0;
    int32_t RemainingMs = 0;
    int32_t SmallFileTime = 2, MegabyteTime = 20;
    Job() { InitializeCriticalSection(&CounterLock); }
    ~Job() { DeleteCriticalSection(&CounterLock); }
};

// One worker per folder, started, polled every millisecond until finished, then deleted.
void RunPhase(Job& job, const std::vector<std::wstring>& folders, const std::wstring& usb, bool scanOnly,
              const char* const* extList, int32_t extCount)
{
    std::string usbAnsi = testsupport::Narrow(usb);
    for (const std::wstring& folder : folders)
    {
        TScanCopyFiles* worker = new TScanCopyFiles();
        worker->RootDir = folder;
        worker->SetScanOnly(scanOnly);
        if (scanOnly)
        {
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
        while (!worker->IsFinished())
            Sleep(1);
        worker->Terminate();
        delete worker;
    }
}

double EngineBackup(Job& job, const std::vector<std::wstring>& folders, const std::wstring& usb,
                    double* scanSeconds = nullptr)
{
    const char* extList[kExtListSlots];
    int32_t extCount = 0;
    char othersExt[kOthersExtBufferSize];
    TFileTypeBoxes boxes = {};
    boxes.AllExt = true;
    BuildExtensionList(boxes, L"", othersExt, extList, &extCount);
    double start = Now();
    RunPhase(job, folders, usb, true, extList, extCount);
    if (scanSeconds)
        *scanSeconds = Now() - start;
    RunPhase(job, folders, usb, false, extList, extCount);
    return Now() - start;
}

// The peer: robocopy, or xcopy where robocopy is only a stub (Wine 8.0 copies nothing with it).
enum class Peer
{
    Robocopy,
    Xcopy
};

double RunPeer(Peer peer, const std::wstring& from, const std::wstring& to, bool rerun)
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring f = from.substr(0, from.size() - 1), t = to.substr(0, to.size() - 1);
    std::wstring command = peer == Peer::Robocopy
                               ? std::wstring(L"\"") + system + L"\\robocopy.exe\" \"" + f + L"\" \"" + t +
                                     L"\" /E /COPY:DAT /R:0 /W:0"
                               : std::wstring(L"\"") + system + L"\\xcopy.exe\" \"" + f + L"\" \"" + t +
                                     L"\\\" /E /I /H /K /Y /Q" + (rerun ? L" /D" : L"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    (void)inherit;
    SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdOutput = startup.hStdError = nul;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    double start = Now();
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    {
        fprintf(stderr, "the peer could not be started (%lu)\n", GetLastError());
        CloseHandle(nul);
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    double took = Now() - start;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if ((peer == Peer::Robocopy && code >= 8) || (peer == Peer::Xcopy && code != 0))
        fprintf(stderr, "the peer ended with %lu\n", code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nul);
    return took;
}

// Files and bytes below folder that equal their counterpart below other.
void CountEqual(const std::wstring& folder, const std::wstring& other, uint64_t* files, uint64_t* bytes)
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
            CountEqual(folder + name + L"\\", other + name + L"\\", files, bytes);
        else if (testsupport::ReadBytes(folder + name) == testsupport::ReadBytes(other + name))
            ++*files, *bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void PrintRatio(const char* what, double engine, double peer)
{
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
    const std::wstring src = root / L"src\\", usbEngine = root / L"usbE\\", usbRobo = root / L"usbR\\";
    testsupport::MakeFolders(usbEngine);
    testsupport::MakeFolders(usbRobo);

    // The tree: files of 1 to 64 KiB spread over the folders, and the large files in one more.
    double start = Now();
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
        uint64_t size = 1024 + (seed >> 8) % (63 * 1024 + 1);
        wchar_t name[32];
        wsprintfW(name, L"file%05d.dat", i);
        WriteFileOfSize(folders[i % o.folders] + name, size, seed);
        totalBytes += size;
    }
    std::wstring largeFolder = src + L"large\\";
    testsupport::MakeFolders(largeFolder);
    for (int i = 0; i < o.large; ++i)
    {
        wchar_t name[32];
        wsprintfW(name, L"large%d.bin", i);
        WriteFileOfSize(largeFolder + name, static_cast<uint64_t>(o.largeMiB) << 20, 777 + i);
        totalBytes += static_cast<uint64_t>(o.largeMiB) << 20;
    }
    if (o.large > 0)
        folders.push_back(largeFolder);
    printf("tree: %d files of 1-64 KiB in %d folders + %d x %d MiB, %.1f MiB, generated in %.1f s\n", o.files,
           o.folders, o.large, o.largeMiB, totalBytes / 1048576.0, Now() - start);

    // Full backup, then an unchanged re-run, by each. Each is run twice, in the order engine, peer,
    // peer, engine, into fresh destinations, and the better time counts: the writeback of one run's
    // data then burdens both alike.
    const std::wstring usbEngine2 = root / L"usbE2\\", usbRobo2 = root / L"usbR2\\";
    testsupport::MakeFolders(usbEngine2);
    testsupport::MakeFolders(usbRobo2);
    Job full, full2;
    double scanFull = 0, scanFull2 = 0;
    double engineFull = EngineBackup(full, folders, usbEngine, &scanFull);
    size_t peakAfterFull = PeakWorkingSet();
    Peer peer = Peer::Robocopy;
    double peerFull = RunPeer(peer, src, usbRobo, false);
    if (!testsupport::FileExists(usbRobo + L"folder000"))
    {
        printf(
            "robocopy copied nothing (a stub here): the peer is xcopy /E /I /H /K /Y /Q, re-run with /D\n");
        peer = Peer::Xcopy;
        peerFull = RunPeer(peer, src, usbRobo, false);
    }
    const char* peerName = peer == Peer::Robocopy ? "robocopy" : "xcopy";
    double peerFull2 = RunPeer(peer, src, usbRobo2, false);
    double engineFull2 = EngineBackup(full2, folders, usbEngine2, &scanFull2);
    printf("full backups: engine %.3f s (scan %.3f s) and %.3f s (scan %.3f s), %s %.3f s and %.3f s\n",
           engineFull, scanFull, engineFull2, scanFull2, peerName, peerFull, peerFull2);
    engineFull = engineFull2 < engineFull ? engineFull2 : engineFull;
    peerFull = peerFull2 < peerFull ? peerFull2 : peerFull;

    Job rerun, rerun2;
    double engineRerun = EngineBackup(rerun, folders, usbEngine);
    double peerRerun = RunPeer(peer, src, usbRobo, true);
    double peerRerun2 = RunPeer(peer, src, usbRobo, true);
    double engineRerun2 = EngineBackup(rerun2, folders, usbEngine);
    size_t peakAfterRerun = PeakWorkingSet();
    printf("unchanged re-runs: engine %.3f s and %.3f s, %s %.3f s and %.3f s\n", engineRerun, engineRerun2,
           peerName, peerRerun, peerRerun2);
    engineRerun = engineRerun2 < engineRerun ? engineRerun2 : engineRerun;
    peerRerun = peerRerun2 < peerRerun ? peerRerun2 : peerRerun;

    // A re-run after every tenth small file changed: those replace their previous copies.
    int changed = 0;
    for (int i = 0; i < o.files; i += 10)
    {
        wchar_t name[32];
        wsprintfW(name, L"file%05d.dat", i);
        std::wstring path = folders[i % o.folders] + name;
        std::string bytes = testsupport::ReadBytes(path);
        if (!bytes.empty())
            bytes[0] = static_cast<char>(bytes[0] + 1);
        testsupport::WriteBytes(path, bytes);
        ++changed;
    }
    Job changedRun;
    double engineChanged = EngineBackup(changedRun, folders, usbEngine);
    double peerChanged = RunPeer(peer, src, usbRobo, true);
    printf("changed re-run: %d files changed, engine copied %u\n", changed, changedRun.FilesDone);

    std::wstring engineTree = usbEngine + L"Backup\\" + src.substr(0, 1) + L"\\" + src.substr(3);
    uint64_t equalFiles = 0, equalBytes = 0, peerFiles = 0, peerBytes = 0;
    CountEqual(src, engineTree, &equalFiles, &equalBytes);
    CountEqual(src, usbRobo, &peerFiles, &peerBytes);

    printf("engine full backup: %u files to copy (%.1f MiB), %u copied, %u failed; tree equal: %llu files\n",
           full.FilesToCopy, full.BytesToCopy / 1048576.0, full.FilesDone, full.Failed,
           static_cast<unsigned long long>(equalFiles));
    printf("engine re-run: %u files to copy, %u copied; %s tree equal: %llu files\n", rerun.FilesToCopy,
           rerun.FilesDone, peerName, static_cast<unsigned long long>(peerFiles));
    char label[64];
    sprintf(label, "full backup (vs %s)", peerName);
    PrintRatio(label, engineFull, peerFull);
    sprintf(label, "unchanged re-run (vs %s)", peerName);
    PrintRatio(label, engineRerun, peerRerun);
    sprintf(label, "re-run, 10%% changed (vs %s)", peerName);
    PrintRatio(label, engineChanged, peerChanged);
    printf("engine peak working set: %.1f MiB after the full backup, %.1f MiB after the re-run\n",
           peakAfterFull / 1048576.0, peakAfterRerun / 1048576.0);

    // One large file: the engine's copy against CopyFileW.
    if (o.large > 0)
    {
        std::wstring big = largeFolder + L"large0.bin";
        std::wstring byEngine = root / L"big_engine.bin", bySystem = root / L"big_system.bin";
        double bytes = static_cast<double>(static_cast<uint64_t>(o.largeMiB) << 20);
        // Alternating, best of three each, so that neither profits from the other's cache state.
        double engineLarge = 1e9, systemLarge = 1e9;
        int32_t result = 0;
        BOOL copied = TRUE;
        for (int round = 0; round < 3; ++round)
        {
            DeleteFileW(byEngine.c_str());
            DeleteFileW(bySystem.c_str());
            double t0 = Now();
            result = CopyOneFileGuarded(big.c_str(), byEngine.c_str());
            double t1 = Now();
            copied = CopyFileW(big.c_str(), bySystem.c_str(), FALSE);
            double t2 = Now();
            engineLarge = t1 - t0 < engineLarge ? t1 - t0 : engineLarge;
            systemLarge = t2 - t1 < systemLarge ? t2 - t1 : systemLarge;
        }
        printf("large file (%d MiB): engine %.3f s (%.0f MiB/s, result %d), CopyFileW %.3f s (%.0f MiB/s%s); "
               "engine throughput %.0f%% of CopyFileW\n",
               o.largeMiB, engineLarge, bytes / 1048576.0 / engineLarge, result, systemLarge,
               bytes / 1048576.0 / systemLarge, copied ? "" : ", failed", 100.0 * systemLarge / engineLarge);
    }

    if (o.keep)
    {
        printf("kept: %ls\n", root.Path().c_str());
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 0); // skips the TempDir's removal
    }
    return 0;
}
