// What each kind of file call costs on this machine, measured on folders like the benchmark tree's,
// and what else a job spends per folder and per file outside the file calls.
#pragma once

#include "tests/bench/FileCallCounts.h"

#include <functional>
#include <string>
#include <vector>

// Seconds on the high-resolution counter.
double BenchNow();

struct CallCosts
{
    double us[kCallKinds] = {}; // microseconds per call, by kind

    // Variants the engine meets in some cases, printed beside the kinds.
    double recordReadNoFolderUs = 0; // GetFileAttributesExW where the folder is missing too
    double readAtEndUs = 0;          // a read that finds the end of the file
    double folderCreateNewUs = 0;    // CreateDirectoryW of a folder that does not exist yet
    double closeWrittenUs = 0;       // CloseHandle of a file just written

    double workerUs = 0; // one worker's life: created, started, polled with 1 ms sleeps, deleted
    double threadUs = 0; // a bare thread's life: created suspended, started, waited for, closed
    double sleep1Us = 0; // what Sleep(1) lasts here
    double ansiUs = 0;   // the 8-bit form of a path of the benchmark tree
};

// Measures in a folder of its own below scratch (a folder path ending with a backslash);
// runWorkers runs one worker over each of the folders given, as a phase of the job does.
CallCosts MeasureCallCosts(const std::wstring& scratch,
                           const std::function<void(const std::vector<std::wstring>&)>& runWorkers);

// Seconds that the given calls cost at these prices, with workers worker lives on top.
double EstimateSeconds(const CallCosts& costs, const CallCounts& calls, uint64_t workers);
