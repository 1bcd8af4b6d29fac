// The worker of a backup or restore job (one folder tree per worker) and the per-file comparison
// and copy beneath it.
#pragma once

#include "vcl/Thread.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// ---- Copy result codes ----------------------------------------------------------------------
// One set of numbers for the comparison, the copy, the time-and-attribute step and the worker.
namespace CopyResult
{
const int32_t Copied = 0;            // data, times and attributes equal the source's
const int32_t Busy = 1;              // another copy was under way; nothing done
const int32_t Stopped = 2;           // stopped; the destination is as it was before
const int32_t SourceInfoFailed = 3;  // the source's attribute record could not be read
const int32_t DestInfoFailed = 4;    // the destination's attribute record could not be read
const int32_t DestResetFailed = 5;   // the destination's attributes could not be reset
const int32_t PartialNotDeleted = 6; // the partly written copy could not be deleted
const int32_t DestPathTooLong = 7;   // destination longer than 260 code units (worker)
const int32_t DestFolderFailed = 8;  // the destination's folder could not be created
const int32_t DestWriteFailed = 9;   // the destination could not be created, written or replaced
const int32_t SourceReadFailed = 10; // the source could not be opened or read
const int32_t Same = 100;            // all compared fields equal: skip the file
const int32_t AttributesDiffer = 101;
const int32_t SizesDiffer = 102;
const int32_t CreationTimesDiffer = 103;
const int32_t LastWriteTimesDiffer = 105;
const int32_t DestTimesFailed = 106;   // times or attributes of the copy could not be set
const int32_t SourceTimesFailed = 107; // the source's record could not be read for its times
} // namespace CopyResult

// The longest destination path the worker copies, in UTF-16 code units.
const size_t kMaxDestPathUnits = 260;
// The copy moves its data in chunks of this many bytes; pause and stop are looked at per chunk.
const uint32_t kCopyChunkBytes = 1000;

// ---- Per-file comparison and copy ---------------------------------------------------------
// Full UTF-16 paths; the source comes first except in CopyFileTimesAndAttributes. Every call on one
// path is given the same form of it: the plain path within the usual length limit, the \\?\ form
// past it.

// Compares the two paths' attribute records, read now; answers 3, 4, 100, 101, 102, 103 or 105.
// The last-access time is not compared.
int32_t CompareFiles(const wchar_t* source, const wchar_t* dest);

// Copies source to dest in 1000-byte chunks and gives the copy the source's times and attributes.
// A new dest is written in place; an existing one through a temporary file beside it, which is
// flushed to the disk and then replaces it in one step; the times and attributes go on the final
// name after that. After a stop or a failure the partial copy is deleted and an existing dest is
// left as it was. Answers 0, 2, 3, 5, 6, 8, 9, 10, 106 or 107.
int32_t CopyOneFile(const wchar_t* source, const wchar_t* dest);

// The worker's entry: answers 1 while another copy is under way, else what CopyOneFile answers.
int32_t CopyOneFileGuarded(const wchar_t* source, const wchar_t* dest);

// Gives dest the source's three times and attribute word. Answers 0, 3, 106 or 107.
int32_t CopyFileTimesAndAttributes(const wchar_t* dest, const wchar_t* source);

// Process-wide steering of the copy under way (called through the worker's control operations).
void PauseCopy();
void UnpauseCopy();
void StopCopy();
void ResetCopyProgress();
// Percentage (0 to 100) of the file under copy, or that the last copy reached.
int32_t GetCopyProgress();

// Every file call that the comparison, the copy and the walk make on the way to a result, at the
// platform boundary: a test can make any of them fail or see their order, a benchmark can count
// them per file. They default to the system's functions.
struct TCopyFileCalls
{
    // Attribute records and words.
    BOOL(WINAPI* GetFileAttributesExW)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
    DWORD(WINAPI* GetFileAttributesW)(LPCWSTR);
    BOOL(WINAPI* SetFileAttributesW)(LPCWSTR, DWORD);
    // Opening, data and times: the source, a new destination, the temporary file.
    HANDLE(WINAPI* CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* FlushFileBuffers)(HANDLE);
    BOOL(WINAPI* SetFileTime)(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*);
    BOOL(WINAPI* CloseHandle)(HANDLE);
    // Names and folders: the replace, the deletion, the folder creation.
    BOOL(WINAPI* MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
    BOOL(WINAPI* DeleteFileW)(LPCWSTR);
    BOOL(WINAPI* CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES);
    // The walk's folder listing.
    HANDLE(WINAPI* FindFirstFileExW)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
    BOOL(WINAPI* FindNextFileW)(HANDLE, LPWIN32_FIND_DATAW);
    BOOL(WINAPI* FindClose)(HANDLE);
    // The wait of a paused copy between two chunks.
    void(WINAPI* Sleep)(DWORD);
};
extern TCopyFileCalls CopyFileCalls;
// The system's functions, for a test to restore (or to forward to).
extern const TCopyFileCalls kSystemCopyFileCalls;

// ---- The worker thread --------------------------------------------------------------------
class TScanCopyFiles;

// Called on the worker's thread after each file that differs from its destination (scan phase:
// each file to copy; copy phase: each file copied or failed, not the one a stop ended). The copy
// window implements it (OnFileScanned, OnFileCopied); it may call the worker's getters. The worker
// holds none of its own locks while it runs.
using TAfterFileEvent = std::function<void(TScanCopyFiles* worker)>;

// Walks RootDir depth-first in listing order, keeps the files of the job's types, maps each to its
// destination, skips those whose destination matches, and reports (scan only) or copies the rest.
// A file of the engine's temporary form that it meets is the leftover of a cut-off copy: it is
// deleted, and neither counted nor reported.
// Life: construct (suspended), assign RootDir and call the setters, StartWork; while it runs the
// control operations and getters may be called from the main thread; when IsFinished answers
// true, Terminate and delete it (deletion waits until its walk has returned).
class TScanCopyFiles : public TThread
{
public:
    TScanCopyFiles();
    ~TScanCopyFiles() override;

    // Folder to walk, ending with a backslash. Assigned by the creator before StartWork.
    std::wstring RootDir;

    // Setters: before StartWork only.
    void SetAfterFile(TAfterFileEvent afterFile);
    void SetExtensions(const char* const* extensions, int32_t extCount); // borrowed, not copied
    void SetBackup(bool isBackup);
    void SetDestRoot(const char* ansiRoot); // the USB disk's root in the ANSI code page, e.g. "E:\"
    void SetScanOnly(bool scanOnly);
    void SetErrorCaption(const std::wstring& caption);
    void SetErrorText(const std::wstring& text);

    // Calls AfterFile with this worker when one is set.
    void CallAfterFile();

    // Getters: copies taken under the worker's lock; any thread.
    std::wstring GetSourceFile();
    std::wstring GetDestFile();
    uint64_t GetCurrentFileSize();
    int32_t GetLastResult();
    uint64_t GetFilesSeen();
    int32_t CopyProgress(); // GetCopyProgress: process-wide

    // Control (main thread).
    void StartWork();
    void PauseWork();
    void ResumeWork();
    void StopWork();
    bool IsFinished();

protected:
    void Execute() override;

private:
    void WalkFolder(const std::wstring& folder);
    bool MeetFile(const std::wstring& folder, const WIN32_FIND_DATAW& entry); // false: stop the walk
    bool TakesPart(const std::wstring& sourceFile);

    std::wstring SourceFile;
    std::wstring DestFile;
    std::wstring DestRoot;
    std::wstring ErrorCaption;
    std::wstring ErrorText;
    TAfterFileEvent AfterFile;
    uint64_t FileSize;
    uint64_t FilesSeen;
    int32_t LastResult;
    int32_t ExtCount;
    HANDLE PauseGate;
    const char* const* Extensions;
    bool IsBackup;
    bool ScanOnly;
    std::atomic<bool> Finished;
    std::atomic<bool> StopRequested;

    // Guards SourceFile, DestFile, FileSize, FilesSeen and LastResult against the main thread.
    CRITICAL_SECTION Lock;
    std::string ansiPath_; // the walk's 8-bit form of SourceFile, reused from file to file
};
