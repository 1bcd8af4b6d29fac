// Test hooks on the copy's file calls: reads served one chunk at a time, so that a test can act in
// a given chunk, and reads, writes or attribute queries that fail on demand.
#pragma once

#include "backup/ScanCopyFilesThread.h"

#include <functional>

namespace backuptest
{

// While it lives, the copy's reads return at most one chunk (1000 bytes) per call and the hooks
// below run; afterwards the system's calls are back.
class FileCallHooks
{
public:
    FileCallHooks();
    ~FileCallHooks();
    FileCallHooks(const FileCallHooks&) = delete;
    FileCallHooks& operator=(const FileCallHooks&) = delete;

    // Runs before the n-th read (from 1) that asks for data; false makes that read fail.
    std::function<bool(int n)> onRead;
    // Runs before the n-th write; false makes that write fail.
    std::function<bool(int n)> onWrite;
    // Runs before the n-th attribute query; false makes it fail with ERROR_ACCESS_DENIED.
    std::function<bool(int n, const wchar_t* path)> onAttributes;

    int reads = 0;
    int writes = 0;
    int attributeQueries = 0;
};

} // namespace backuptest
