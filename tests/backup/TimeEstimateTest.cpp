// The time estimate, the clock split and the disk probe with its probe file.
#include "backup/TimeEstimate.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

using testsupport::FileExists;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace
{

TEST(EstimateMs, SmallFilesCostTheSmallFileTime)
{
    struct Case
    {
        int32_t small, megabyte;
        uint64_t bytes;
        int32_t expected;
    };
    const Case cases[] = {
        {40, 25, 0, 40},
        {40, 25, 10, 40},
        {40, 25, 11, 40},
        {40, 25, 10ull << 20, 250},
        {40, 25, 1ull << 30, 25600},
        {1, 1, 1048575, 1}, // t truncates to 0
        {0, 3, 524288, 1},  // multiply first: 3 * n / 2^20 is 1, not 3 * 0
        {5, 1000, 11, 5},
        {5, 1000, 10486, 10},
        {2, 1, 1ull << 40, 1048576},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, EstimateMs(c.small, c.megabyte, c.bytes))
            << c.small << "/" << c.megabyte << " ms, " << c.bytes << " bytes";
}

TEST(SplitSeconds, HoursMinutesSecondsUpTo23_59_59)
{
    struct Case
    {
        int32_t seconds, h, m, s;
    };
    const Case cases[] = {
        {0, 0, 0, 0},        {59, 0, 0, 59},           {60, 0, 1, 0},       {3599, 0, 59, 59},
        {3600, 1, 0, 0},     {3661, 1, 1, 1},          {86399, 23, 59, 59}, {86400, 23, 59, 59},
        {90061, 23, 59, 59}, {2147483647, 23, 59, 59},
    };
    for (const Case& c : cases)
    {
        int32_t h = -1, m = -1, s = -1;
        SplitSeconds(c.seconds, &h, &m, &s);
        EXPECT_EQ(c.h, h) << c.seconds;
        EXPECT_EQ(c.m, m) << c.seconds;
        EXPECT_EQ(c.s, s) << c.seconds;
    }
}

TEST(SplitSeconds, NullOutArgumentsAreNotWritten)
{
    int32_t h = -1, m = -1, s = -1;
    SplitSeconds(3661, nullptr, &m, nullptr);
    EXPECT_EQ(1, m);
    SplitSeconds(3661, &h, nullptr, &s);
    EXPECT_EQ(1, h);
    EXPECT_EQ(1, s);
    SplitSeconds(3661, nullptr, nullptr, nullptr);
}

// The probe's waits are recorded instead of waited, so that a test sees each one the probe makes
// (and a probe that waits 102 times takes no 20 s). With the counter faked, the counter stands
// still but for the steps a test gives it (one before each reading) and the waits.
struct TProbeClock
{
    std::vector<DWORD> Waits;
    std::function<void(size_t)> OnWait; // runs at each wait, with its index
    bool FakeCounter = false;
    LONGLONG Frequency = 10000000;
    LONGLONG Ticks = 0;
    std::deque<LONGLONG> Steps;
    int Readings = 0;
};
TProbeClock* g_clock = nullptr;

VOID WINAPI RecordedSleep(DWORD ms)
{
    g_clock->Waits.push_back(ms);
    if (g_clock->OnWait)
        g_clock->OnWait(g_clock->Waits.size() - 1);
    g_clock->Ticks += static_cast<LONGLONG>(ms) * g_clock->Frequency / 1000;
}

BOOL WINAPI ClockCounter(LARGE_INTEGER* counter)
{
    if (!g_clock->FakeCounter)
        return kSystemJobClockCalls.QueryPerformanceCounter(counter);
    if (!g_clock->Steps.empty())
    {
        g_clock->Ticks += g_clock->Steps.front();
        g_clock->Steps.pop_front();
    }
    ++g_clock->Readings;
    counter->QuadPart = g_clock->Ticks;
    return TRUE;
}

BOOL WINAPI ClockFrequency(LARGE_INTEGER* frequency)
{
    if (!g_clock->FakeCounter)
        return kSystemJobClockCalls.QueryPerformanceFrequency(frequency);
    frequency->QuadPart = g_clock->Frequency;
    return TRUE;
}

class ProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_clock = &clock;
        JobClockCalls = {&RecordedSleep, &ClockCounter, &ClockFrequency};
    }
    void TearDown() override
    {
        JobClockCalls = kSystemJobClockCalls;
        g_clock = nullptr;
    }
    std::wstring Probe() const { return root.Path() + kProbeFileName; }
    static std::vector<DWORD> Times(size_t n, DWORD ms) { return std::vector<DWORD>(n, ms); }

    TempDir root{L"probe"};
    TProbeClock clock;
};

TEST_F(ProbeTest, MeasuresAndLeavesNoProbeFile)
{
    ASSERT_TRUE(WriteBytes(Probe(), "an old probe file"));
    int32_t small = -7, megabyte = -7;
    EXPECT_TRUE(MeasureDiskSpeed(root.Path(), &small, &megabyte));
    EXPECT_GE(small, 1);
    EXPECT_GE(megabyte, 1);
    EXPECT_FALSE(FileExists(Probe()));
    EXPECT_EQ(Times(4, 200), clock.Waits) << "each of the four probes is found at once and confirms its "
                                             "deletion by a second one 200 ms later";
}

// The four probes read the counter as a disk of the case's speed would make it read.
TEST_F(ProbeTest, SmallFileTimeIsTwiceTheThirdProbeAndMegabyteTimeTheSecond)
{
    struct Case
    {
        const char* name;
        LONGLONG frequency;
        LONGLONG ticks[4]; // each probe's time in counter ticks
        int32_t small, megabyte;
    };
    const Case cases[] = {
        {"an ordinary disk", 10000000, {50000, 300000, 40000, 10000}, 8, 30},
        {"the first small probe only has to succeed", 10000000, {9000000, 300000, 30000, 10000}, 6, 30},
        {"a disk too fast to measure", 10000000, {0, 0, 0, 0}, 1, 1},
        {"parts of a millisecond are cut off", 3579545, {3579, 7159090, 7159, 0}, 2, 2000},
    };
    for (const Case& c : cases)
    {
        clock = TProbeClock();
        clock.FakeCounter = true;
        clock.Frequency = c.frequency;
        for (LONGLONG t : c.ticks)
            clock.Steps.insert(clock.Steps.end(), {1000, t}); // the probe's start, then its end
        int32_t small = -7, megabyte = -7;
        EXPECT_TRUE(MeasureDiskSpeed(root.Path(), &small, &megabyte)) << c.name;
        EXPECT_EQ(c.small, small) << c.name;
        EXPECT_EQ(c.megabyte, megabyte) << c.name;
        EXPECT_EQ(8, clock.Readings) << c.name
                                     << ": one reading at the start and one at the end of each probe";
    }
}

TEST_F(ProbeTest, ProbeThatCannotBeCreatedFails)
{
    struct Case
    {
        const char* name;
        bool readOnlyFile;
        bool folder;
        bool atCreation;
    };
    // Under Wine a process with root rights may open a read-only file for writing; the probe then
    // fails at the deletion instead, 102 attempts later.
    const Case cases[] = {{"read-only temp.~txt", true, false, false},
                          {"folder temp.~txt", false, true, true}};
    for (const Case& c : cases)
    {
        clock.Waits.clear();
        if (c.readOnlyFile)
        {
            ASSERT_TRUE(WriteBytes(Probe(), "keep"));
            SetFileAttributesW(Probe().c_str(), FILE_ATTRIBUTE_READONLY);
        }
        if (c.folder)
        {
            ASSERT_TRUE(CreateDirectoryW(Probe().c_str(), nullptr));
        }
        int32_t small = -7, megabyte = -7;
        EXPECT_FALSE(MeasureDiskSpeed(root.Path(), &small, &megabyte)) << c.name;
        if (c.atCreation)
            EXPECT_TRUE(clock.Waits.empty()) << c.name << ": fails at the creation, without a wait";
        else
            EXPECT_TRUE(clock.Waits.empty() || clock.Waits == Times(102, 200)) << c.name;
        EXPECT_EQ(-7, small) << c.name;
        EXPECT_EQ(-7, megabyte) << c.name;
        EXPECT_TRUE(FileExists(Probe())) << c.name << ": left alone";
        testsupport::RemoveTree(Probe());
    }
}

TEST_F(ProbeTest, MissingDiskFails)
{
    int32_t small = 0, megabyte = 0;
    EXPECT_FALSE(MeasureDiskSpeed(root.Path() + L"no such folder\\", &small, &megabyte));
    EXPECT_TRUE(clock.Waits.empty());
}

TEST_F(ProbeTest, EachProbeWaitsForItsDeletionToBeConfirmed)
{
    int32_t ms = -1;
    EXPECT_TRUE(TimeWriteProbe(Probe().c_str(), "0123456789", 10, &ms));
    EXPECT_EQ(Times(1, 200), clock.Waits) << "a second deletion 200 ms later finds nothing";
    EXPECT_GE(ms, 0);
    EXPECT_FALSE(FileExists(Probe()));
}

TEST_F(ProbeTest, ProbeHeldOpenUntilLaterIsDeletedOnARetry)
{
    // Another program holds the file open until the probe's second wait. Its handle has no access
    // of its own, so the probe can still write the file; the first deletion then leaves the file in
    // place, pending until that handle is closed, and refuses the next ones.
    ASSERT_TRUE(WriteBytes(Probe(), ""));
    HANDLE holder = CreateFileW(Probe().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    clock.OnWait = [holder](size_t index)
    {
        if (index == 1)
            CloseHandle(holder);
    };
    int32_t ms = -1;
    EXPECT_TRUE(TimeWriteProbe(Probe().c_str(), "x", 1, &ms));
    EXPECT_EQ(Times(2, 200), clock.Waits) << "the third deletion finds nothing";
    EXPECT_FALSE(FileExists(Probe()));
}

TEST_F(ProbeTest, ProbeHeldOpenForGoodFailsAfter102Attempts)
{
    ASSERT_TRUE(WriteBytes(Probe(), ""));
    HANDLE holder = CreateFileW(Probe().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    // The counter moves only with the waits, all of which come after the file was found.
    clock.FakeCounter = true;
    int32_t ms = -1;
    EXPECT_FALSE(TimeWriteProbe(Probe().c_str(), "x", 1, &ms));
    EXPECT_EQ(Times(102, 200), clock.Waits) << "102 attempts, each followed by a wait of 200 ms";
    EXPECT_EQ(0, ms) << "the time is stored before the deletion";
    CloseHandle(holder);
}

} // namespace
