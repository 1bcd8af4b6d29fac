/*
 * Times write probes on a disk and turns the times into per-file estimates and an
 * hours-minutes-seconds split. MeasureDiskSpeed runs TimeWriteProbe four times on one path; each
 * probe creates and writes the file, waits until it is seen again, reads the elapsed time, then
 * waits until it is deleted. EstimateMs scales the megabyte time by the byte count, with the
 * small-file time as a floor. The waits and counter readings go through JobClockCalls; the file
 * calls go straight to the system.
 */
#include "backup/TimeEstimate.h"

#include <windows.h>

#include <vector>

const wchar_t kProbeFileName[] = L"temp.~txt";

TJobClockCalls JobClockCalls = {&::Sleep, &::QueryPerformanceCounter, &::QueryPerformanceFrequency};
const TJobClockCalls kSystemJobClockCalls = {&::Sleep, &::QueryPerformanceCounter,
                                             &::QueryPerformanceFrequency};

namespace
{

// The probe file is looked for, and its deletion confirmed, in at most this many attempts.
const int kProbeAttempts = 102;
// With 102 attempts, finding the probe waits at most about 1.02 s in total, and confirming its
// deletion about 20.4 s.
const DWORD kFindRetryMs = 10;
const DWORD kDeleteRetryMs = 200;

const int32_t kSecondsPerMinute = 60;
const int32_t kSecondsPerHour = 3600;
const int32_t kSecondsPerDay = 86400;

} // namespace

// The clock starts before the creation, so the time includes opening, writing, closing and finding
// the file again.
bool TimeWriteProbe(const wchar_t* path, const void* data, uint32_t byteCount, int32_t* ms)
{
    LARGE_INTEGER frequency, start, end;
    JobClockCalls.QueryPerformanceFrequency(&frequency);
    JobClockCalls.QueryPerformanceCounter(&start);

    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (byteCount != 0)
    {
        DWORD written = 0;
        if (!WriteFile(file, data, byteCount, &written, nullptr))
        {
            CloseHandle(file);
            return false;
        }
    }
    CloseHandle(file);

    // Found again once a creation that must be new is refused because the file exists.
    bool found = false;
    for (int attempt = 0; attempt < kProbeAttempts && !found; ++attempt)
    {
        HANDLE again =
            CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_NEW, FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING, nullptr);
        // A successful CREATE_NEW means the file was not seen yet; that handle is closed and the
        // attempt repeats after 10 ms.
        if (again == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
        {
            found = true;
            break;
        }
        if (again != INVALID_HANDLE_VALUE)
            CloseHandle(again);
        JobClockCalls.Sleep(kFindRetryMs);
    }
    if (!found)
        return false;

    // Whole milliseconds, rounded down: 30000 counts at a frequency of 10000000 give 3 ms.
    JobClockCalls.QueryPerformanceCounter(&end);
    *ms = static_cast<int32_t>((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);

    // Gone only once a deletion finds nothing left.
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt)
    {
        // A successful deletion does not end the loop; the next attempt, 200 ms later, must fail
        // with file-not-found.
        if (!DeleteFileW(path) && GetLastError() == ERROR_FILE_NOT_FOUND)
            return true;
        JobClockCalls.Sleep(kDeleteRetryMs);
    }
    return false;
}

bool MeasureDiskSpeed(const std::wstring& diskRoot, int32_t* smallFileTime, int32_t* megabyteTime)
{
    std::wstring probe = diskRoot + kProbeFileName;
    std::vector<char> buffer(kProbeBufferBytes, 0);

    // The first small probe only has to succeed: it warms the disk up, the third is measured.
    int32_t small = 0, megabyte = 0, unused = 0;
    if (!TimeWriteProbe(probe.c_str(), buffer.data(), kSmallProbeBytes, &small))
        return false;
    if (!TimeWriteProbe(probe.c_str(), buffer.data(), kProbeBufferBytes, &megabyte))
        return false;
    // Raised to 1 so that the stored time is at least 1 ms, as the header promises.
    if (megabyte == 0)
        megabyte = 1;
    if (!TimeWriteProbe(probe.c_str(), buffer.data(), kSmallProbeBytes, &small))
        return false;
    // A measured 3 ms becomes 6 ms.
    small *= 2;
    if (small == 0)
        small = 1;
    // With zero bytes nothing is written; only its success counts, and it leaves no probe file
    // behind.
    if (!TimeWriteProbe(probe.c_str(), buffer.data(), 0, &unused))
        return false;

    *smallFileTime = small;
    *megabyteTime = megabyte;
    return true;
}

// With megabyteTime 40 and smallFileTime 6, a file of 3145728 bytes gives 40 * 3145728 / 1048576 =
// 120 ms, and one of 1000 bytes gives 0, which the floor raises to 6.
int32_t EstimateMs(int32_t smallFileTime, int32_t megabyteTime, uint64_t byteCount)
{
    if (byteCount <= kSmallProbeBytes)
        return smallFileTime;
    uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(megabyteTime)) * byteCount / kProbeBufferBytes;
    int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(t));
    return ms > smallFileTime ? ms : smallFileTime;
}

// For 3725 seconds: 1 h, 2 min, 5 s. Zero or a negative count stays in the seconds, with hours and
// minutes at 0.
void SplitSeconds(int32_t seconds, int32_t* hours, int32_t* minutes, int32_t* secs)
{
    int32_t h = 0, m = 0, s = seconds;
    if (seconds >= kSecondsPerDay)
    {
        h = 23;
        m = 59;
        s = 59;
    }
    else if (seconds >= kSecondsPerHour)
    {
        h = seconds / kSecondsPerHour;
        m = seconds % kSecondsPerHour / kSecondsPerMinute;
        s = seconds % kSecondsPerMinute;
    }
    else if (seconds >= kSecondsPerMinute)
    {
        m = seconds / kSecondsPerMinute;
        s = seconds % kSecondsPerMinute;
    }
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = m;
    if (secs)
        *secs = s;
}
