/*
 * Counts the engine's file calls by kind: StartCountingFileCalls fills the engine's CopyFileCalls
 * table with wrappers, and each wrapper bumps one atomic counter of its kind and passes the call
 * on to the system table. FileCallsSoFar copies the counters out into a CallCounts, and the
 * operators subtract or add two such snapshots kind by kind, so a phase's calls are the snapshot
 * after it minus the one before it.
 */
#include "tests/bench/FileCallCounts.h"

#include "backup/ScanCopyFilesThread.h"

#include <atomic>

// Indexed by CallKind, so the order of these names must match the order of the enum.
const char* const kCallKindNames[kCallKinds] = {
    "attribute record read",
    "attribute record read, missing",
    "attribute word read",
    "attribute word read, missing",
    "attribute word set",
    "open of a source",
    "creation of a new file",
    "open of a copy for its times",
    "read",
    "write",
    "flush",
    "times set",
    "close",
    "rename (replace)",
    "deletion",
    "folder creation",
    "listing opened",
    "listing entry fetched",
    "listing closed",
    "sleep of a paused copy",
};

namespace
{

// Zero-initialized as a namespace-scope static, so the counts run from the program's start and are
// never reset.
std::atomic<uint64_t> counts[kCallKinds];

void Count(CallKind kind)
{
    // Relaxed order is enough because only the totals are read; no other data is published through
    // these counters.
    counts[kind].fetch_add(1, std::memory_order_relaxed);
}

// The wrappers forward to the system table and not to CopyFileCalls, so a wrapper never calls
// itself once it has been installed.
const TCopyFileCalls& System = kSystemCopyFileCalls;

BOOL WINAPI CountedGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    BOOL found = System.GetFileAttributesExW(path, level, info);
    // Counted after the call, because the kind depends on whether the path was found.
    Count(found ? kRecordRead : kRecordReadMissing);
    return found;
}

DWORD WINAPI CountedGetFileAttributesW(LPCWSTR path)
{
    DWORD attributes = System.GetFileAttributesW(path);
    Count(attributes != INVALID_FILE_ATTRIBUTES ? kWordRead : kWordReadMissing);
    return attributes;
}

BOOL WINAPI CountedSetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    Count(kAttributeSet);
    return System.SetFileAttributesW(path, attributes);
}

HANDLE WINAPI CountedCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile)
{
    // A handle without GENERIC_WRITE is a source; with write access, OPEN_EXISTING means an
    // existing copy opened to set its times, and any other disposition (for example CREATE_ALWAYS)
    // counts as a new file.
    Count(!(access & GENERIC_WRITE)      ? kOpenSource
          : disposition == OPEN_EXISTING ? kOpenForTimes
                                         : kCreateNew);
    return System.CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI CountedReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD got, LPOVERLAPPED overlapped)
{
    Count(kRead);
    return System.ReadFile(file, buffer, bytes, got, overlapped);
}

BOOL WINAPI CountedWriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written,
                             LPOVERLAPPED overlapped)
{
    Count(kWrite);
    return System.WriteFile(file, buffer, bytes, written, overlapped);
}

BOOL WINAPI CountedFlushFileBuffers(HANDLE file)
{
    Count(kFlush);
    return System.FlushFileBuffers(file);
}

BOOL WINAPI CountedSetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* access,
                               const FILETIME* write)
{
    Count(kTimeSet);
    return System.SetFileTime(file, creation, access, write);
}

BOOL WINAPI CountedCloseHandle(HANDLE handle)
{
    Count(kClose);
    return System.CloseHandle(handle);
}

BOOL WINAPI CountedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    Count(kRename);
    return System.MoveFileExW(from, to, flags);
}

BOOL WINAPI CountedDeleteFileW(LPCWSTR path)
{
    Count(kDelete);
    return System.DeleteFileW(path);
}

BOOL WINAPI CountedCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    Count(kFolderCreate);
    return System.CreateDirectoryW(path, security);
}

HANDLE WINAPI CountedFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                      FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)
{
    Count(kListingOpen);
    return System.FindFirstFileExW(pattern, level, data, search, filter, flags);
}

BOOL WINAPI CountedFindNextFileW(HANDLE listing, LPWIN32_FIND_DATAW data)
{
    Count(kListingNext);
    return System.FindNextFileW(listing, data);
}

BOOL WINAPI CountedFindClose(HANDLE listing)
{
    Count(kListingClose);
    return System.FindClose(listing);
}

void WINAPI CountedSleep(DWORD ms)
{
    Count(kPauseSleep);
    System.Sleep(ms);
}

} // namespace

uint64_t CallCounts::Total() const
{
    uint64_t total = 0;
    for (uint64_t count : n)
        total += count;
    return total;
}

// Unsigned per kind, so before must be a snapshot taken earlier than this one; otherwise the
// difference wraps around.
CallCounts CallCounts::operator-(const CallCounts& before) const
{
    CallCounts d;
    for (int k = 0; k < kCallKinds; ++k)
        d.n[k] = n[k] - before.n[k];
    return d;
}

CallCounts CallCounts::operator+(const CallCounts& other) const
{
    CallCounts s;
    for (int k = 0; k < kCallKinds; ++k)
        s.n[k] = n[k] + other.n[k];
    return s;
}

void StartCountingFileCalls()
{
    // Positional aggregate initialization: the entries must follow the field order of
    // TCopyFileCalls.
    TCopyFileCalls calls = {
        &CountedGetFileAttributesExW,
        &CountedGetFileAttributesW,
        &CountedSetFileAttributesW,
        &CountedCreateFileW,
        &CountedReadFile,
        &CountedWriteFile,
        &CountedFlushFileBuffers,
        &CountedSetFileTime,
        &CountedCloseHandle,
        &CountedMoveFileExW,
        &CountedDeleteFileW,
        &CountedCreateDirectoryW,
        &CountedFindFirstFileExW,
        &CountedFindNextFileW,
        &CountedFindClose,
        &CountedSleep,
    };
    // Replaces the whole table, so any hooks that were installed earlier are dropped.
    CopyFileCalls = calls;
}

CallCounts FileCallsSoFar()
{
    CallCounts c;
    // Each kind is loaded separately, so while workers are running the snapshot is not consistent
    // across kinds.
    for (int k = 0; k < kCallKinds; ++k)
        c.n[k] = counts[k].load(std::memory_order_relaxed);
    return c;
}
