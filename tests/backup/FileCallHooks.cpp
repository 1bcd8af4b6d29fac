#include "tests/backup/FileCallHooks.h"

namespace backuptest
{
namespace
{

// Set by the constructor and cleared by the destructor; every hook reads it, so the hooked table
// may only be installed between those two points.
FileCallHooks* active = nullptr;

// Moving the pointer by zero from FILE_CURRENT leaves it where it is and returns the current
// position, so the read or write is logged with where it starts.
uint64_t PositionOf(HANDLE file)
{
    LARGE_INTEGER zero = {}, position = {};
    SetFilePointerEx(file, zero, &position, FILE_CURRENT);
    return static_cast<uint64_t>(position.QuadPart);
}

FileCall Named(const char* name, const std::wstring& path)
{
    FileCall call;
    call.name = name;
    call.path = path;
    return call;
}

// A call on an open file: its path, and where in the file it begins.
FileCall OnHandle(const char* name, HANDLE file)
{
    // The handle is looked up in the map filled by Remember; a handle that was never remembered is
    // logged with an empty path.
    FileCall call = Named(name, active->PathOf(file));
    call.offset = PositionOf(file);
    return call;
}

// Logs the call, then fails it with the error the test chose (answering failed) or passes it on.
template <typename Result, typename Pass> Result Run(FileCall call, Result failed, Pass pass)
{
    // Log returns with its lock released before Decide runs, so onCall may call Calls, Count or
    // the worker without deadlock; it sees the call with its number, so a test can pick "the first
    // ReadFile" by n == 1. A nonzero answer sets that error and returns the failure value without
    // calling the system.
    if (DWORD error = active->Decide(active->Log(std::move(call))))
    {
        SetLastError(error);
        return failed;
    }
    return pass();
}

// Points at the constant system table rather than CopyFileCalls, so a hook reaches the real
// function instead of calling itself again.
const TCopyFileCalls& System = kSystemCopyFileCalls;

BOOL WINAPI HookedGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    return Run(Named("GetFileAttributesExW", path), FALSE,
               [&] { return System.GetFileAttributesExW(path, level, info); });
}

DWORD WINAPI HookedGetFileAttributesW(LPCWSTR path)
{
    return Run(Named("GetFileAttributesW", path), INVALID_FILE_ATTRIBUTES,
               [&] { return System.GetFileAttributesW(path); });
}

BOOL WINAPI HookedSetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    FileCall call = Named("SetFileAttributesW", path);
    call.value = attributes;
    return Run(call, FALSE, [&] { return System.SetFileAttributesW(path, attributes); });
}

HANDLE WINAPI HookedCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile)
{
    FileCall call = Named("CreateFileW", path);
    call.value = disposition;
    call.flags = flags;
    return Run(call, INVALID_HANDLE_VALUE,
               [&]
               {
                   // The system's error is saved before Remember and restored after it, so the
                   // caller's GetLastError reads the system's code and not whatever the locking
                   // and map insertion leave.
                   HANDLE file =
                       System.CreateFileW(path, access, share, security, disposition, flags, templateFile);
                   DWORD error = GetLastError();
                   if (file != INVALID_HANDLE_VALUE)
                       active->Remember(file, path);
                   SetLastError(error);
                   return file;
               });
}

BOOL WINAPI HookedReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD got, LPOVERLAPPED overlapped)
{
    FileCall call = OnHandle("ReadFile", file);
    call.bytes = bytes;
    // Zeroed before the decision, so a read the test fails reports no bytes read.
    if (got)
        *got = 0;
    return Run(call, FALSE, [&] { return System.ReadFile(file, buffer, bytes, got, overlapped); });
}

BOOL WINAPI HookedWriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written,
                            LPOVERLAPPED overlapped)
{
    FileCall call = OnHandle("WriteFile", file);
    call.bytes = bytes;
    if (written)
        *written = 0;
    return Run(call, FALSE, [&] { return System.WriteFile(file, buffer, bytes, written, overlapped); });
}

BOOL WINAPI HookedFlushFileBuffers(HANDLE file)
{
    return Run(OnHandle("FlushFileBuffers", file), FALSE, [&] { return System.FlushFileBuffers(file); });
}

BOOL WINAPI HookedSetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* access,
                              const FILETIME* write)
{
    return Run(OnHandle("SetFileTime", file), FALSE,
               [&] { return System.SetFileTime(file, creation, access, write); });
}

BOOL WINAPI HookedCloseHandle(HANDLE handle)
{
    // The path is looked up before the close; the entry stays in the map, and a reused handle
    // value gets its newer path because Remember overwrites.
    return Run(Named("CloseHandle", active->PathOf(handle)), FALSE,
               [&] { return System.CloseHandle(handle); });
}

BOOL WINAPI HookedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    FileCall call = Named("MoveFileExW", from);
    call.newPath = to;
    call.flags = flags;
    return Run(call, FALSE, [&] { return System.MoveFileExW(from, to, flags); });
}

BOOL WINAPI HookedDeleteFileW(LPCWSTR path)
{
    return Run(Named("DeleteFileW", path), FALSE, [&] { return System.DeleteFileW(path); });
}

BOOL WINAPI HookedCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    return Run(Named("CreateDirectoryW", path), FALSE,
               [&] { return System.CreateDirectoryW(path, security); });
}

HANDLE WINAPI HookedFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                     FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)
{
    FileCall call = Named("FindFirstFileExW", pattern);
    call.value = static_cast<DWORD>(level);
    call.flags = flags;
    return Run(call, INVALID_HANDLE_VALUE,
               [&]
               {
                   HANDLE listing = System.FindFirstFileExW(pattern, level, data, search, filter, flags);
                   DWORD error = GetLastError();
                   if (listing != INVALID_HANDLE_VALUE)
                       active->Remember(listing, pattern);
                   SetLastError(error);
                   return listing;
               });
}

BOOL WINAPI HookedFindNextFileW(HANDLE listing, LPWIN32_FIND_DATAW data)
{
    return Run(Named("FindNextFileW", active->PathOf(listing)), FALSE,
               [&] { return System.FindNextFileW(listing, data); });
}

BOOL WINAPI HookedFindClose(HANDLE listing)
{
    return Run(Named("FindClose", active->PathOf(listing)), FALSE, [&] { return System.FindClose(listing); });
}

void WINAPI HookedSleep(DWORD ms)
{
    // Sleep cannot fail: the decision is asked so tests can act on it, but its answer is ignored
    // and the sleep always runs. The milliseconds go in bytes.
    FileCall call = Named("Sleep", L"");
    call.bytes = ms;
    active->Decide(active->Log(call));
    System.Sleep(ms);
}

} // namespace

FileCallHooks::FileCallHooks()
{
    active = this;
    // Starting from the system table keeps any entry not replaced below pointing at the real
    // function.
    TCopyFileCalls calls = kSystemCopyFileCalls;
    calls.GetFileAttributesExW = &HookedGetFileAttributesExW;
    calls.GetFileAttributesW = &HookedGetFileAttributesW;
    calls.SetFileAttributesW = &HookedSetFileAttributesW;
    calls.CreateFileW = &HookedCreateFileW;
    calls.ReadFile = &HookedReadFile;
    calls.WriteFile = &HookedWriteFile;
    calls.FlushFileBuffers = &HookedFlushFileBuffers;
    calls.SetFileTime = &HookedSetFileTime;
    calls.CloseHandle = &HookedCloseHandle;
    calls.MoveFileExW = &HookedMoveFileExW;
    calls.DeleteFileW = &HookedDeleteFileW;
    calls.CreateDirectoryW = &HookedCreateDirectoryW;
    calls.FindFirstFileExW = &HookedFindFirstFileExW;
    calls.FindNextFileW = &HookedFindNextFileW;
    calls.FindClose = &HookedFindClose;
    calls.Sleep = &HookedSleep;
    // The table is installed only after every hook is in place, so the engine never sees a
    // half-built table.
    CopyFileCalls = calls;
}

FileCallHooks::~FileCallHooks()
{
    // The system table goes back before active is cleared; the reverse order would leave hooks
    // reachable while active is null.
    CopyFileCalls = kSystemCopyFileCalls;
    active = nullptr;
}

// Returns a copy taken under the lock, so callers iterate without holding it while hooks keep
// logging.
std::vector<FileCall> FileCallHooks::Calls()
{
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
}

// Filters a copy of the log and keeps its order.
std::vector<FileCall> FileCallHooks::Calls(const std::string& name)
{
    std::vector<FileCall> some;
    for (const FileCall& call : Calls())
        if (call.name == name)
            some.push_back(call);
    return some;
}

int FileCallHooks::Count(const std::string& name)
{
    std::lock_guard<std::mutex> hold(lock_);
    // An unseen name is inserted with 0 and answers 0.
    return counts_[name];
}

FileCall FileCallHooks::Log(FileCall call)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Numbers run from 1 for each name; the returned copy carries that number to Decide.
    call.n = ++counts_[call.name];
    calls_.push_back(call);
    return call;
}

DWORD FileCallHooks::Decide(const FileCall& call)
{
    // With no onCall set, every call is passed on.
    return onCall ? onCall(call) : 0;
}

void FileCallHooks::Remember(HANDLE handle, const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    // A later handle with the same value replaces the earlier path.
    handles_[handle] = path;
}

std::wstring FileCallHooks::PathOf(HANDLE handle)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = handles_.find(handle);
    // An unknown handle answers an empty path.
    return found == handles_.end() ? std::wstring() : found->second;
}

} // namespace backuptest
