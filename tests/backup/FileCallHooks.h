// Test hooks on the engine's file-call table: every call is logged in order with the path it was
// given (or the path of the handle it was given), passed to the system with the product's own
// sizes, or failed where the test says so.
#pragma once

#include "backup/ScanCopyFilesThread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace backuptest
{

// One call through the table, as the hooks saw it before passing it on.
struct FileCall
{
    std::string name;     // the function's name: "CreateFileW", "ReadFile", "MoveFileExW", ...
    int n = 0;            // its number among the calls of that name so far, from 1
    std::wstring path;    // the path given, or the path that the handle given was opened with
    std::wstring newPath; // MoveFileExW: the name that the file takes
    uint64_t offset = 0;  // ReadFile, WriteFile: the position in the file where the call begins
    DWORD bytes = 0;      // ReadFile, WriteFile: the count asked for; Sleep: the milliseconds
    DWORD value = 0;      // SetFileAttributesW: the attribute word; CreateFileW: the disposition;
                          // FindFirstFileExW: the information level
    DWORD flags = 0;      // CreateFileW: the flags and attributes; FindFirstFileExW: the extra flags
};

// While it lives, every call of the engine's file-call table runs through it; afterwards the
// system's calls are back. One at a time.
class FileCallHooks
{
public:
    FileCallHooks();
    ~FileCallHooks();
    FileCallHooks(const FileCallHooks&) = delete;
    FileCallHooks& operator=(const FileCallHooks&) = delete;

    // Runs before each call, on the thread that makes it, with no lock held: 0 passes the call on
    // to the system, any other value fails it with that error code (the system is not called).
    std::function<DWORD(const FileCall&)> onCall;

    // The calls so far, in order; those of one name; their number.
    std::vector<FileCall> Calls();
    std::vector<FileCall> Calls(const std::string& name);
    int Count(const std::string& name);

    // Used by the hooked functions.
    FileCall Log(FileCall call);
    DWORD Decide(const FileCall& call);
    void Remember(HANDLE handle, const std::wstring& path);
    std::wstring PathOf(HANDLE handle);

private:
    std::mutex lock_;
    std::vector<FileCall> calls_;
    std::map<std::string, int> counts_;
    std::map<HANDLE, std::wstring> handles_;
};

} // namespace backuptest
