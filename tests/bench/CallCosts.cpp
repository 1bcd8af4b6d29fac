/*
 * Measures the average cost in microseconds of Win32 file, folder, listing, thread, sleep and
 * path-conversion calls on a scratch tree, then turns those costs into a run-time estimate.
 * MeasureCallCosts builds folders of files, times each call kind over a batch with
 * MicrosecondsPerCall, and stores the results in a CallCosts. Its phases must run in this order,
 * because later phases use handles and files left by earlier ones: reads use the handles opened
 * before them, and renames move the files created earlier. EstimateSeconds weighs a tally of calls
 * by these costs and adds a cost for each worker.
 */
#include "tests/bench/CallCosts.h"

#include "tests/support/TestFiles.h"

#include <windows.h>

#include <vector>

namespace
{

// The folders of the measurement hold as many files as those of the benchmark tree, since a lookup
// of a missing name reads its folder.
const int kFolders = 10;
const int kFilesPerFolder = 50;
// 10 × 50 = 500, so each per-file measurement touches every file exactly once through index i.
const int kCalls = kFolders * kFilesPerFolder;
const DWORD kFileBytes = 16 * 1024;
const int kFlushes = 100; // each one waits for the disk
const int kWorkers = 100;
const int kSleeps = 200;
const int kConversions = 5000;

// The engine's buffer size, so that a read asks for what the engine asks for.
const DWORD kReadBytes = 1024 * 1000;

// Times the whole loop of call(0) to call(n-1), loop overhead included, and returns the average;
// for example 500 calls taking 0.01 s give 0.01 × 1e6 / 500 = 20 µs.
template <typename Call> double MicrosecondsPerCall(int n, Call call)
{
    double start = BenchNow();
    for (int i = 0; i < n; ++i)
        call(i);
    return (BenchNow() - start) * 1e6 / n;
}

// No backslash is added, so folder must end with one; stem "file" and 7 give folder +
// "file00007.dat".
std::wstring Numbered(const std::wstring& folder, const wchar_t* stem, int i)
{
    wchar_t name[32];
    wsprintfW(name, L"%s%05d.dat", stem, i);
    return folder + name;
}

} // namespace

// Seconds on the performance counter; the frequency is queried only once, when the function-local
// static is first initialized.
double BenchNow()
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

CallCosts MeasureCallCosts(const std::wstring& scratch,
                           const std::function<void(const std::vector<std::wstring>&)>& runWorkers)
{
    CallCosts c;
    const std::wstring root = scratch + L"calls\\";
    std::vector<std::wstring> folders, files, missing, fresh, targets;
    // Vectors are filled folder by folder, so entry f × 50 + i belongs to folder f. Only the
    // "file" names are written now; "none" names never exist, "new" names are created by
    // kCreateNew, and "old" names are written just before the renames.
    for (int f = 0; f < kFolders; ++f)
    {
        wchar_t name[32];
        wsprintfW(name, L"folder%03d\\", f);
        folders.push_back(root + name);
        testsupport::MakeFolders(folders.back());
        for (int i = 0; i < kFilesPerFolder; ++i)
        {
            files.push_back(Numbered(folders.back(), L"file", i));
            testsupport::WriteBytes(files.back(), std::string(kFileBytes, 'x'));
            missing.push_back(Numbered(folders.back(), L"none", i));
            fresh.push_back(Numbered(folders.back(), L"new", i));
            targets.push_back(Numbered(folders.back(), L"old", i));
        }
    }
    // A name whose folder does not exist, timed apart from a missing name in an existing folder.
    const std::wstring noFolder = root + L"nowhere\\file.dat";

    // Lookups.
    WIN32_FILE_ATTRIBUTE_DATA record;
    c.us[kRecordRead] = MicrosecondsPerCall(
        kCalls, [&](int i) { GetFileAttributesExW(files[i].c_str(), GetFileExInfoStandard, &record); });
    c.us[kRecordReadMissing] = MicrosecondsPerCall(
        kCalls, [&](int i) { GetFileAttributesExW(missing[i].c_str(), GetFileExInfoStandard, &record); });
    c.recordReadNoFolderUs = MicrosecondsPerCall(
        kCalls, [&](int) { GetFileAttributesExW(noFolder.c_str(), GetFileExInfoStandard, &record); });
    c.us[kWordRead] = MicrosecondsPerCall(kCalls, [&](int i) { GetFileAttributesW(files[i].c_str()); });
    c.us[kWordReadMissing] =
        MicrosecondsPerCall(kCalls, [&](int i) { GetFileAttributesW(missing[i].c_str()); });
    c.us[kAttributeSet] = MicrosecondsPerCall(
        kCalls, [&](int i) { SetFileAttributesW(files[i].c_str(), FILE_ATTRIBUTE_ARCHIVE); });

    // A source's open, its read and the read that finds its end, its close.
    std::vector<HANDLE> handles(kCalls);
    std::vector<char> buffer(kReadBytes);
    DWORD got = 0;
    // Handles stay open through both read phases and are closed in kClose, with handle i paired to
    // file i.
    c.us[kOpenSource] = MicrosecondsPerCall(
        kCalls,
        [&](int i)
        {
            handles[i] = CreateFileW(files[i].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        });
    // The buffer is larger than the 16 KiB file, so this first read takes the whole file.
    c.us[kRead] = MicrosecondsPerCall(kCalls, [&](int i)
                                      { ReadFile(handles[i], buffer.data(), kReadBytes, &got, nullptr); });
    // The same handles are now at their end, so this read returns zero bytes.
    c.readAtEndUs = MicrosecondsPerCall(kCalls, [&](int i)
                                        { ReadFile(handles[i], buffer.data(), kReadBytes, &got, nullptr); });
    c.us[kClose] = MicrosecondsPerCall(kCalls, [&](int i) { CloseHandle(handles[i]); });

    // A new copy: created, written, given its times, closed, reopened for its times.
    c.us[kCreateNew] = MicrosecondsPerCall(kCalls,
                                           [&](int i)
                                           {
                                               handles[i] =
                                                   CreateFileW(fresh[i].c_str(), GENERIC_WRITE, 0, nullptr,
                                                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
                                           });
    DWORD written = 0;
    c.us[kWrite] = MicrosecondsPerCall(
        kCalls, [&](int i) { WriteFile(handles[i], buffer.data(), kFileBytes, &written, nullptr); });
    // Only the first 100 of the 500 new handles are flushed, after their 16 KiB writes.
    c.us[kFlush] = MicrosecondsPerCall(kFlushes, [&](int i) { FlushFileBuffers(handles[i]); });
    // The same FILETIME is given as creation, access and write time for every new file.
    FILETIME time = {0x12345678, 0x01D00000};
    c.us[kTimeSet] =
        MicrosecondsPerCall(kCalls, [&](int i) { SetFileTime(handles[i], &time, &time, &time); });
    // Closing handles that were written is timed apart from closing read-only handles.
    c.closeWrittenUs = MicrosecondsPerCall(kCalls, [&](int i) { CloseHandle(handles[i]); });
    c.us[kOpenForTimes] =
        MicrosecondsPerCall(kCalls,
                            [&](int i)
                            {
                                // Overwrites the closed handles with new ones, which are closed by
                                // the loop below.
                                handles[i] = CreateFileW(
                                    fresh[i].c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING, nullptr);
                            });
    for (HANDLE h : handles)
        CloseHandle(h);

    // The replace of an existing file, and the deletion.
    for (const std::wstring& target : targets)
        testsupport::WriteBytes(target, "previous");
    // Each rename replaces a target holding "previous" with a new copy, so afterwards only the
    // targets exist and the delete then removes them.
    c.us[kRename] = MicrosecondsPerCall(kCalls,
                                        [&](int i) {
                                            MoveFileExW(fresh[i].c_str(), targets[i].c_str(),
                                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                                        });
    c.us[kDelete] = MicrosecondsPerCall(kCalls, [&](int i) { DeleteFileW(targets[i].c_str()); });

    // Folders: one that exists, new ones.
    c.us[kFolderCreate] =
        MicrosecondsPerCall(kCalls, [&](int i) { CreateDirectoryW(folders[i % kFolders].c_str(), nullptr); });
    // The folders above already exist, so kFolderCreate times a create that finds its folder; this
    // phase creates sub00000 to sub00499 directly under root.
    c.folderCreateNewUs = MicrosecondsPerCall(kCalls,
                                              [&](int i)
                                              {
                                                  wchar_t name[32];
                                                  wsprintfW(name, L"sub%05d", i);
                                                  CreateDirectoryW((root + name).c_str(), nullptr);
                                              });

    // Listings of the folders: opened, read to their end, closed.
    WIN32_FIND_DATAW entry;
    handles.assign(kCalls, INVALID_HANDLE_VALUE);
    c.us[kListingOpen] = MicrosecondsPerCall(
        kCalls,
        [&](int i)
        {
            // i % kFolders cycles over the 10 folders, so each folder gets 50 separate open
            // listings.
            handles[i] = FindFirstFileExW((folders[i % kFolders] + L"*.*").c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        });
    // Entries are counted only when FindNextFileW succeeds, so the final failing call of each
    // listing is timed but not counted.
    int entries = 0;
    double start = BenchNow();
    for (HANDLE listing : handles)
        while (FindNextFileW(listing, &entry))
            ++entries;
    // Averaged per returned entry rather than per handle; gives 0 when nothing was returned, which
    // avoids a division by zero.
    c.us[kListingNext] = entries ? (BenchNow() - start) * 1e6 / entries : 0;
    c.us[kListingClose] = MicrosecondsPerCall(kCalls, [&](int i) { FindClose(handles[i]); });
    // Set to a fixed 50000 µs rather than measured.
    c.us[kPauseSleep] = 50000;

    // Outside the file calls: a worker's life, a short sleep, the 8-bit form of a path.
    std::vector<std::wstring> empty;
    for (int i = 0; i < kWorkers; ++i)
    {
        wchar_t name[32];
        wsprintfW(name, L"empty%03d\\", i);
        empty.push_back(root + name);
        testsupport::MakeFolders(empty.back());
    }
    start = BenchNow();
    // runWorkers gets 100 empty folders. For example, 0.1 s of runWorkers gives 1000 µs per
    // worker, less one listing open, two next calls and one close.
    runWorkers(empty);
    // The listing of the empty folder is counted with the listings.
    c.workerUs = (BenchNow() - start) * 1e6 / kWorkers -
                 (c.us[kListingOpen] + 2 * c.us[kListingNext] + c.us[kListingClose]);
    // A thread's full life: created suspended, resumed, waited for until it returns, then its
    // handle closed.
    c.threadUs = MicrosecondsPerCall(kWorkers,
                                     [](int)
                                     {
                                         HANDLE thread = CreateThread(
                                             nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr,
                                             CREATE_SUSPENDED, nullptr);
                                         ResumeThread(thread);
                                         WaitForSingleObject(thread, INFINITE);
                                         CloseHandle(thread);
                                     });
    // Measured rather than taken as 1000 µs, since the actual length of Sleep(1) depends on the
    // system timer resolution.
    c.sleep1Us = MicrosecondsPerCall(kSleeps, [](int) { Sleep(1); });
    char ansi[4 * MAX_PATH];
    const std::wstring& path = files[0];
    c.ansiUs = MicrosecondsPerCall(
        kConversions,
        [&](int)
        {
            // The first call, with a null buffer, returns only the size needed; the second does
            // the conversion into the 4 × MAX_PATH buffer.
            WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
            WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
        });
    // Removes everything created under root, including the sub and empty folders.
    testsupport::RemoveTree(root);
    return c;
}

// The total is in microseconds until the final division. For example, 1000 calls at 20 µs plus 2
// workers at 500 µs give 21000 µs = 0.021 s. The separate fields such as readAtEndUs are not
// counted here.
double EstimateSeconds(const CallCosts& costs, const CallCounts& calls, uint64_t workers)
{
    double us = workers * costs.workerUs;
    for (int k = 0; k < kCallKinds; ++k)
        us += calls.n[k] * costs.us[k];
    return us / 1e6;
}
