// Time estimate of a job from a disk-speed probe, and the clock of the copy window's labels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The waits and the counter readings of a job (the probe's retries, the copy window's polls and
// its wait before it closes), at the platform boundary so that tests can see each wait and give the
// probe the readings of a disk of any speed. They default to the system's functions.
struct TJobClockCalls
{
    VOID(WINAPI* Sleep)(DWORD);
    BOOL(WINAPI* QueryPerformanceCounter)(LARGE_INTEGER*);
    BOOL(WINAPI* QueryPerformanceFrequency)(LARGE_INTEGER*);
};
extern TJobClockCalls JobClockCalls;
// The system's functions, for a test to restore (or to forward to).
extern const TJobClockCalls kSystemJobClockCalls;

// The probe file, written and deleted in the root of the USB disk by every job.
extern const wchar_t kProbeFileName[]; // "temp.~txt"
// The probe buffer, and the byte count of the small probe.
const uint32_t kProbeBufferBytes = 1048576;
const uint32_t kSmallProbeBytes = 10;

// Creates path (replacing a file of that name), writes byteCount bytes of data, closes it, finds it
// again and deletes it. *ms receives the time from the creation to the file found again, before the
// deletion is tried. False when any step fails.
bool TimeWriteProbe(const wchar_t* path, const void* data, uint32_t byteCount, int32_t* ms);

// Four probes with diskRoot + "temp.~txt" (diskRoot is the text of ComboBoxDiskLetter, e.g. F:\).
// On success sets *smallFileTime (twice a 10-byte probe) and *megabyteTime (a 1 MiB probe), both
// at least 1 ms; on failure leaves them as they were.
bool MeasureDiskSpeed(const std::wstring& diskRoot, int32_t* smallFileTime, int32_t* megabyteTime);

// Estimated milliseconds of a file of byteCount bytes, from the copy window's SmallFileTime and
// MegabyteTime. No lock needed: both stay constant while workers run.
int32_t EstimateMs(int32_t smallFileTime, int32_t megabyteTime, uint64_t byteCount);

// Hours, minutes and seconds of a count of seconds; one day or more reads 23:59:59. A null out
// argument is not written.
void SplitSeconds(int32_t seconds, int32_t* hours, int32_t* minutes, int32_t* secs);
