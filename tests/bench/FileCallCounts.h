// Counts every file call that the engine makes, through its file-call table, by kind.
#pragma once

#include <cstdint>

enum CallKind
{
    kRecordRead,        // GetFileAttributesExW that found the path
    kRecordReadMissing, // GetFileAttributesExW that did not
    kWordRead,          // GetFileAttributesW that found the path
    kWordReadMissing,   // GetFileAttributesW that did not
    kAttributeSet,      // SetFileAttributesW
    kOpenSource,        // CreateFileW for reading
    kCreateNew,         // CreateFileW of a new file (destination or temporary copy)
    kOpenForTimes,      // CreateFileW of an existing file for writing
    kRead,              // ReadFile
    kWrite,             // WriteFile
    kFlush,             // FlushFileBuffers
    kTimeSet,           // SetFileTime
    kClose,             // CloseHandle
    kRename,            // MoveFileExW
    kDelete,            // DeleteFileW
    kFolderCreate,      // CreateDirectoryW
    kListingOpen,       // FindFirstFileExW
    kListingNext,       // FindNextFileW
    kListingClose,      // FindClose
    kPauseSleep,        // Sleep of a paused copy
    kCallKinds
};

// What the benchmark prints for each kind.
extern const char* const kCallKindNames[kCallKinds];

struct CallCounts
{
    uint64_t n[kCallKinds] = {};
    uint64_t Total() const;
    CallCounts operator-(const CallCounts& before) const;
    CallCounts operator+(const CallCounts& other) const;
};

// Puts the counting calls into the engine's table (they pass every call on to the system).
void StartCountingFileCalls();
// The counts since the start.
CallCounts FileCallsSoFar();
