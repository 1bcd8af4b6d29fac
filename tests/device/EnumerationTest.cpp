// Listing the bridge disks and naming the drive letters of a disk, against the simulated enclosure.
#include "device/DeviceApi.h"
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using sim::MakeVolume;
using sim::Request;

// Suffix appended to each test path, written in the form of an interface GUID.
const char kGuid[] = "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";

// Simulated disk with the given path and number, given a chip through Chip. The listing tests use
// it so that they turn on path text and limits rather than on identification.
sim::Disk BridgeDisk(const std::string& path, DWORD number)
{
    sim::Disk disk = sim::MakeDisk(path, number);
    disk.Chip("q3"
              "46");
    return disk;
}

class Enumeration : public ::testing::Test
{
protected:
    // Every row starts as '#', so a test can tell which bytes the enumeration wrote.
    Enumeration() { std::memset(paths, '#', sizeof paths); }
    void TearDown() override
    {
        // Runs after every test in this fixture and in DriveLetters.
        EXPECT_EQ(0, enclosure.OpenHandles());
        EXPECT_EQ(0, enclosure.OpenLists()) << "the device list is destroyed";
        EXPECT_EQ(0, enclosure.OutstandingAllocations()) << "the detail buffer is freed";
    }
    // Reads each of the first count rows as a C string, so every listed row must end with a
    // terminator.
    std::vector<std::string> Listed(int count) const
    {
        std::vector<std::string> listed;
        for (int i = 0; i < count; ++i)
            listed.push_back(paths[i]);
        return listed;
    }

    char paths[kMaxBridgeDisks][kDevicePathSize];
    sim::Enclosure enclosure;
};

TEST_F(Enumeration, CandidatesByPathText)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool fireWire;
        bool listed;
    };
    // Matching is case-sensitive. Lowercase "usbsto" or "scsi" anywhere in the path lists the
    // disk; "sbp2" lists it only with the FireWire flag. In capitals, only a path that also holds
    // lowercase "scsi" is listed. An "ide" path is never listed.
    const Case cases[] = {
        {"usbstor", "\\\\?\\usbstor#disk&ven_qx#1", false, true},
        {"usbsto is enough", "\\\\?\\usbsto#disk#1", false, true},
        {"USBSTOR in capitals only", "\\\\?\\USBSTOR#DISK&VEN_QX#1", false, false},
        {"USBSTOR in capitals with scsi", "\\\\?\\USBSTOR#scsi#1", false, true},
        {"scsi", "\\\\?\\scsi#disk&ven_qx#1", false, true},
        {"sbp2 with the FireWire flag", "\\\\?\\sbp2#disk#1", true, true},
        {"sbp2 without the FireWire flag", "\\\\?\\sbp2#disk#1", false, false},
        {"sbp2 and scsi without the FireWire flag", "\\\\?\\sbp2#scsi#1", false, true},
        {"SBP2 in capitals with the flag", "\\\\?\\SBP2#disk#1", true, false},
        {"ide", "\\\\?\\ide#diskqx#1", true, false},
    };
    for (const Case& c : cases)
    {
        enclosure.Config().disks = {BridgeDisk(c.path + kGuid, 1)};
        enclosure.ClearRecords();
        int count = EnumBridgeDisks(paths, c.fireWire);
        ASSERT_EQ(c.listed ? 1 : 0, count) << c.name;
        if (c.listed)
            EXPECT_EQ(c.path + kGuid, paths[0]) << c.name;
        else
            EXPECT_TRUE(enclosure.opens.empty()) << c.name << ": a path that is no candidate is not opened";
    }
}

TEST_F(Enumeration, AcceptedByInquiryOrElseByStatusWord)
{
    struct Case
    {
        const char* name;
        sim::Reply inquiry;
        sim::Reply statusWord;
        bool listed;
        size_t requests;
    };
    // An INQUIRY naming q3 or q5 accepts the disk after one pass-through. Any other chip, or a
    // failed INQUIRY, leads to a second request for the status word, and the disk is listed only
    // if that answers. When neither answers, both requests were still sent.
    const Case cases[] = {
        {"q3 in INQUIRY", sim::Answer(sim::InquiryData("q3")), sim::Rejected(), true, 1},
        {"q5 in INQUIRY", sim::Answer(sim::InquiryData("q5")), sim::Rejected(), true, 1},
        {"other chip, status word answers", sim::Answer(sim::InquiryData("q946")),
         sim::Answer(sim::StatusWordData(0)), true, 2},
        {"INQUIRY fails, status word answers", sim::CallFails(), sim::Answer(sim::StatusWordData(0)), true,
         2},
        {"neither answers", sim::Answer(sim::InquiryData("q946")), sim::Rejected(), false, 2},
    };
    for (const Case& c : cases)
    {
        sim::Disk disk = sim::MakeDisk(sim::UsbDiskPath(1), 1);
        disk.ReplyTo(Request::Inquiry) = c.inquiry;
        disk.ReplyTo(Request::StatusWord) = c.statusWord;
        enclosure.Config().disks = {disk};
        enclosure.ClearRecords();
        EXPECT_EQ(c.listed ? 1 : 0, EnumBridgeDisks(paths, true)) << c.name;
        EXPECT_EQ(c.requests, enclosure.passThroughs.size()) << c.name;
    }
}

// SetupAPI must be asked once, for the disk interface class, with no enumerator and no window, and
// with only DIGCF_PRESENT | DIGCF_DEVICEINTERFACE set.
TEST_F(Enumeration, AsksSetupApiForThePresentDiskInterfaces)
{
    enclosure.Config().disks = {BridgeDisk(sim::UsbDiskPath(1), 1)};
    EXPECT_EQ(1, EnumBridgeDisks(paths, true));
    ASSERT_EQ(1u, enclosure.classDevs.size());
    const sim::ClassDevsCall& call = enclosure.classDevs[0];
    EXPECT_TRUE(call.guid == GUID_DEVINTERFACE_DISK);
    EXPECT_TRUE(call.enumeratorNull);
    EXPECT_TRUE(call.windowNull);
    EXPECT_EQ(static_cast<DWORD>(DIGCF_PRESENT | DIGCF_DEVICEINTERFACE), call.flags);
}

TEST_F(Enumeration, KeepsTheFirstSixteenInOrder)
{
    std::vector<std::string> expected;
    // Disk i is given path i and number i for i = 1..17. The expected list starts with the first
    // sixteen paths.
    for (int i = 1; i <= 17; ++i)
    {
        enclosure.Config().disks.push_back(BridgeDisk(sim::UsbDiskPath(i), i));
        if (i <= 16)
            expected.push_back(sim::UsbDiskPath(i));
    }
    // A disk that is not listed does not count.
    enclosure.Config().disks[3].listed = false;
    // Index 3 holds UsbDiskPath(4). With it unlisted, paths 1–3 and 5–17 make sixteen.
    expected.erase(expected.begin() + 3);
    expected.push_back(sim::UsbDiskPath(17));

    int count = EnumBridgeDisks(paths, true);
    ASSERT_EQ(16, count);
    EXPECT_EQ(expected, Listed(count));

    // With all 17 disks listed, the walk stops at sixteen, and path 17 is never opened.
    enclosure.Config().disks[3].listed = true;
    enclosure.ClearRecords();
    count = EnumBridgeDisks(paths, true);
    ASSERT_EQ(16, count);
    for (const sim::OpenCall& open : enclosure.opens)
        EXPECT_NE(sim::UsbDiskPath(17), open.path) << "the walk ends after 16 paths";
}

TEST_F(Enumeration, PathLengths)
{
    // Builds a path of exactly length characters: the prefix, then 'x' padding, then kGuid. The
    // length must be at least the size of prefix plus suffix.
    auto pathOf = [](size_t length)
    {
        std::string path = "\\\\?\\usbstor#";
        path += std::string(length - path.size() - std::strlen(kGuid), 'x');
        return path + kGuid;
    };
    struct Case
    {
        const char* name;
        size_t length;
        bool kept;
    };
    // A 255-character path plus its terminator fits a row; 256 or more characters do not. A path
    // that does not fit is skipped, and the next disk is still listed.
    const Case cases[] = {
        {"255 characters fit", 255, true},
        {"256 characters are passed over", 256, false},
        {"1000 characters are passed over", 1000, false},
    };
    for (const Case& c : cases)
    {
        std::string path = pathOf(c.length);
        enclosure.Config().disks = {BridgeDisk(path, 1), BridgeDisk(sim::UsbDiskPath(2), 2)};
        // Reset between cases, because both Listed and the check behind the last path read the
        // rows.
        std::memset(paths, '#', sizeof paths);
        int count = EnumBridgeDisks(paths, true);
        std::vector<std::string> expected;
        if (c.kept)
            expected.push_back(path);
        expected.push_back(sim::UsbDiskPath(2));
        EXPECT_EQ(expected, Listed(count)) << c.name;
        // The row just after the last listed path must still start with '#'. A skipped path
        // therefore leaves no partial copy behind.
        EXPECT_EQ('#', paths[count][0]) << c.name << ": no buffer behind the last path is written";
    }
}

TEST_F(Enumeration, PathTooLongForTheDetailBufferEndsTheWalk)
{
    // Unlike the 1000-character case, an 1100-character path does not fit the detail buffer. It
    // ends the walk, so disk 3 after it is never listed.
    std::string huge = "\\\\?\\usbstor#" + std::string(1100, 'x') + kGuid;
    enclosure.Config().disks = {BridgeDisk(sim::UsbDiskPath(1), 1), BridgeDisk(huge, 2),
                                BridgeDisk(sim::UsbDiskPath(3), 3)};
    int count = EnumBridgeDisks(paths, true);
    EXPECT_EQ(std::vector<std::string>{sim::UsbDiskPath(1)}, Listed(count));
}

TEST_F(Enumeration, NothingWhenSetupApiOrTheDetailBufferFails)
{
    enclosure.Config().disks = {BridgeDisk(sim::UsbDiskPath(1), 1)};
    // When the class device list cannot be made, nothing is listed and no path is opened.
    enclosure.Config().classDevsFails = true;
    EXPECT_EQ(0, EnumBridgeDisks(paths, true)) << "SetupAPI fails";
    EXPECT_TRUE(enclosure.opens.empty());

    enclosure.Config().classDevsFails = false;
    enclosure.Config().failAllocation = 0;
    // TearDown still checks that nothing stays allocated after this failure.
    EXPECT_EQ(0, EnumBridgeDisks(paths, true)) << "no detail buffer";
}

// ---- Drive letters -------------------------------------------------------------------------------

class DriveLetters : public Enumeration
{
protected:
    // Every drive-letter test has one bridge disk with number 2, so volumes made with number 2
    // belong to it.
    DriveLetters() { enclosure.Config().disks = {BridgeDisk(disk, 2)}; }
    std::string Letters()
    {
        char letters[kDriveLetterBufferSize];
        std::memset(letters, '#', sizeof letters);
        int count = -1;
        GetDriveLettersOfDevice(disk.c_str(), letters, &count);
        EXPECT_TRUE(count >= 0 && count <= kMaxDriveLetters) << count;
        // The check starts at index count and expects '#'. This means the letters are written
        // without a terminator, and nothing past them is touched.
        for (int i = (count < 0 ? 0 : count); i < kDriveLetterBufferSize; ++i)
            EXPECT_EQ('#', letters[i]) << "byte " << i << " behind the letters";
        return std::string(letters, count < 0 ? 0 : count);
    }
    const std::string disk = sim::UsbDiskPath(1);
};

TEST_F(DriveLetters, TableOfCases)
{
    struct Case
    {
        const char* name;
        std::vector<sim::Volume> volumes;
        std::string windows;
        std::string expected;
    };
    // Each variant spoils one field the match could use: an unreadable number, a CD-ROM device
    // type, partition 7, or a volume that cannot be opened.
    sim::Volume unreadable = MakeVolume('F', 2);
    unreadable.numberReadable = false;
    sim::Volume otherType = MakeVolume('G', 2);
    otherType.number.DeviceType = FILE_DEVICE_CD_ROM;
    sim::Volume otherPartition = MakeVolume('H', 2);
    otherPartition.number.PartitionNumber = 7;
    sim::Volume closed = MakeVolume('I', 2);
    closed.present = false;

    // Nine volumes are made from L down to D. The expected "DEFGHIJK" shows that letters come out
    // in alphabetical order whatever the volume order, and that L, the ninth, is dropped.
    std::vector<sim::Volume> nine;
    for (char letter = 'L'; letter >= 'D'; --letter)
        nine.push_back(MakeVolume(letter, 2));

    // The letter of the Windows folder is left out even on this disk. With "D:\WINNT", D is
    // dropped and C is kept. "AZ" shows that both ends of the alphabet are visited.
    const Case cases[] = {
        {"volumes of this disk only",
         {MakeVolume('E', 2), MakeVolume('F', 3), MakeVolume('G', 2)},
         "C:\\windows",
         "EG"},
        {"no volume", {}, "C:\\windows", ""},
        {"Windows drive left out even on this disk",
         {MakeVolume('C', 2), MakeVolume('D', 2)},
         "C:\\windows",
         "D"},
        {"Windows on D", {MakeVolume('C', 2), MakeVolume('D', 2)}, "D:\\WINNT", "C"},
        {"network drive left out",
         {MakeVolume('E', 2, DRIVE_REMOTE), MakeVolume('F', 2, DRIVE_REMOVABLE)},
         "C:\\windows",
         "F"},
        {"unreadable, other type or unopened volumes left out",
         {unreadable, otherType, closed},
         "C:\\windows",
         ""},
        {"partition number is not compared", {otherPartition}, "C:\\windows", "H"},
        {"nine volumes give the first eight in order", nine, "C:\\windows", "DEFGHIJK"},
        {"Z is reached", {MakeVolume('Z', 2), MakeVolume('A', 2)}, "C:\\windows", "AZ"},
    };
    for (const Case& c : cases)
    {
        enclosure.Config().volumes = c.volumes;
        enclosure.Config().windowsFolder = c.windows;
        EXPECT_EQ(c.expected, Letters()) << c.name;
    }
}

// The Windows drive C is never asked its type. The network drive E is asked its type but never
// opened, so only the disk and F are opened.
TEST_F(DriveLetters, NetworkAndWindowsDrivesAreNeverOpened)
{
    enclosure.Config().volumes = {MakeVolume('C', 2), MakeVolume('E', 2, DRIVE_REMOTE), MakeVolume('F', 2)};
    EXPECT_EQ("F", Letters());
    std::vector<std::string> opened;
    for (const sim::OpenCall& open : enclosure.opens)
        opened.push_back(open.path);
    EXPECT_EQ((std::vector<std::string>{disk, "\\\\.\\F:"}), opened);
    EXPECT_EQ((std::vector<std::string>{"E:\\", "F:\\"}), enclosure.driveTypeRoots);
}

// Each open asks for no access, no sharing and no flags, with OPEN_EXISTING. The storage number
// request sends no input and takes 12 bytes of output.
TEST_F(DriveLetters, StorageNumberRequest)
{
    enclosure.Config().volumes = {MakeVolume('E', 2)};
    EXPECT_EQ("E", Letters());
    ASSERT_EQ(2u, enclosure.opens.size());
    for (const sim::OpenCall& open : enclosure.opens)
    {
        EXPECT_EQ(0u, open.access) << open.path;
        EXPECT_EQ(0u, open.share) << open.path;
        EXPECT_EQ(static_cast<DWORD>(OPEN_EXISTING), open.disposition) << open.path;
        EXPECT_EQ(0u, open.flags) << open.path;
    }
    ASSERT_EQ(2u, enclosure.storageNumbers.size());
    for (const sim::StorageNumberCall& call : enclosure.storageNumbers)
    {
        EXPECT_EQ(0u, call.inSize) << call.path;
        EXPECT_EQ(12u, call.outSize) << call.path;
    }
}

// When the disk's own number cannot be read, present or not, only the disk is opened and no volume
// is tried.
TEST_F(DriveLetters, DiskWithoutANumberHasNoLetters)
{
    enclosure.Config().volumes = {MakeVolume('E', 2)};
    for (bool present : {true, false})
    {
        enclosure.DiskAt(0).numberReadable = false;
        enclosure.DiskAt(0).present = present;
        enclosure.ClearRecords();
        EXPECT_EQ("", Letters()) << "present " << present;
        EXPECT_EQ(1u, enclosure.opens.size()) << "no volume is opened";
    }
}

} // namespace

namespace
{

// While an Enclosure exists, CreateFileA in the call table points away from the system function,
// but GetLastError does not. Leaving the scope restores the system functions.
TEST(DeviceCallTable, HoldsTheSystemFunctionsOutsideTheSimulator)
{
    EXPECT_TRUE(DeviceCalls().CreateFileA == ::CreateFileA);
    {
        sim::Enclosure enclosure;
        EXPECT_FALSE(DeviceCalls().CreateFileA == ::CreateFileA);
        EXPECT_TRUE(DeviceCalls().GetLastError == ::GetLastError);
    }
    EXPECT_TRUE(DeviceCalls().CreateFileA == ::CreateFileA);
    EXPECT_TRUE(DeviceCalls().DeviceIoControl == ::DeviceIoControl);
    EXPECT_TRUE(DeviceCalls().MessageBoxA == ::MessageBoxA);
}

// With no enclosure, the real system calls run, so nothing may be listed, no letters found, and no
// chip info read.
TEST(DeviceCallTable, SystemWithoutAnEnclosureListsNothing)
{
    // The real calls: this machine has no bridge disk, and a made-up path has no letters.
    char paths[kMaxBridgeDisks][kDevicePathSize];
    EXPECT_EQ(0, EnumBridgeDisks(paths, true));
    char letters[kDriveLetterBufferSize];
    int count = -1;
    GetDriveLettersOfDevice(sim::UsbDiskPath(1).c_str(), letters, &count);
    EXPECT_EQ(0, count);
    uint8_t chipInfo[kChipInfoSize] = {};
    EXPECT_FALSE(ReadChipInfo(sim::UsbDiskPath(1).c_str(), chipInfo, sizeof chipInfo));
}

} // namespace
