// A program built with the simulator installs it from the file named in its environment, for the
// rest of its run; a simulator made later in the run answers until it is destroyed.
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{

int DisksListed()
{
    char paths[kMaxBridgeDisks][kDevicePathSize];
    return EnumBridgeDisks(paths, true);
}

TEST(EnvironmentInstall, FileNamedByTheEnvironmentStaysInstalled)
{
    SetEnvironmentVariableW(L"BRISKO_ENCLOSURE", nullptr);
    EXPECT_FALSE(sim::InstallFromEnvironment());

    testsupport::TempDir dir(L"simenv");
    ASSERT_TRUE(
        testsupport::WriteBytes(dir / L"enclosure.txt", "[disk]\npath = \\\\?\\usbstor#disk#1\nchip = q3\n"));
    SetEnvironmentVariableW(L"BRISKO_ENCLOSURE", (dir / L"enclosure.txt").c_str());
    ASSERT_TRUE(sim::InstallFromEnvironment());
    EXPECT_EQ(1, DisksListed());
    {
        sim::Enclosure empty;
        EXPECT_EQ(0, DisksListed()) << "the newest simulator answers";
    }
    EXPECT_EQ(1, DisksListed()) << "the installed simulator answers again";
    ASSERT_TRUE(testsupport::WriteBytes(dir / L"enclosure.txt", "windows = C:\\windows\n"));
    EXPECT_EQ(0, DisksListed()) << "the file is watched";
}

} // namespace
