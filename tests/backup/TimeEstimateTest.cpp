// The time estimate, the clock split and the disk probe with its probe file.
#include "backup/TimeEstimate.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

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

class ProbeTest : public ::testing::Test
{
protected:
    std::wstring Probe() const { return root.Path() + kProbeFileName; }
    TempDir root{L"probe"};
};

TEST_F(ProbeTest, MeasuresAndLeavesNoProbeFile)
{
    ASSERT_TRUE(WriteBytes(Probe(), "an old probe file"));
    int32_t small = -7, megabyte = -7;
    EXPECT_TRUE(MeasureDiskSpeed(root.Path(), &small, &megabyte));
    EXPECT_GE(small, 1);
    EXPECT_GE(megabyte, 1);
    EXPECT_FALSE(FileExists(Probe()));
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
        DWORD start = GetTickCount();
        EXPECT_FALSE(MeasureDiskSpeed(root.Path(), &small, &megabyte)) << c.name;
        if (c.atCreation)
        {
            EXPECT_LT(GetTickCount() - start, 2000u) << c.name << ": fails at the creation";
        }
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
}

TEST_F(ProbeTest, EachProbeWaitsForItsDeletionToBeConfirmed)
{
    int32_t ms = -1;
    DWORD start = GetTickCount();
    EXPECT_TRUE(TimeWriteProbe(Probe().c_str(), "0123456789", 10, &ms));
    EXPECT_GE(GetTickCount() - start, 190u) << "a second deletion 200 ms later finds nothing";
    EXPECT_GE(ms, 0);
    EXPECT_FALSE(FileExists(Probe()));
}

TEST_F(ProbeTest, ProbeHeldOpenUntilLaterIsDeletedOnARetry)
{
    // Another program holds the file (without delete sharing) for a while after the probe wrote it.
    ASSERT_TRUE(WriteBytes(Probe(), ""));
    HANDLE holder = CreateFileW(Probe().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    std::thread release(
        [holder]
        {
            Sleep(1000);
            CloseHandle(holder);
        });
    int32_t ms = -1;
    EXPECT_TRUE(TimeWriteProbe(Probe().c_str(), "x", 1, &ms));
    release.join();
    EXPECT_FALSE(FileExists(Probe()));
}

TEST_F(ProbeTest, ProbeHeldOpenForGoodFailsAfter102Attempts)
{
    ASSERT_TRUE(WriteBytes(Probe(), ""));
    HANDLE holder = CreateFileW(Probe().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    int32_t ms = -1;
    DWORD start = GetTickCount();
    EXPECT_FALSE(TimeWriteProbe(Probe().c_str(), "x", 1, &ms));
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 101u * 200u) << "102 attempts, 200 ms apart";
    EXPECT_GE(ms, 0) << "the time is stored before the deletion";
    CloseHandle(holder);
}

} // namespace
