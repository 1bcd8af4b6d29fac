// The simulated enclosure's text file: what it sets up, what it refuses, and a watched file that
// another process rewrites while the device calls run.
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using sim::Request;

const char kSample[] = "# two disks and their volumes\n"
                       "windows = D:\\windows\n"
                       "\n"
                       "[disk]\n"
                       "path = \\\\?\\usbstor#disk&ven_qx#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}\n"
                       "number = 7 4 0\n"
                       "chip = q946\n"
                       "status = 0x0060\n"
                       "pin9 = 1\n"
                       "pin5 = 0\n"
                       "button = 1\n"
                       "firmware = 1 2 3 120\n"
                       "chipid = text q623A3 x\n"
                       "vendor = scsi 2 hex 01 02 0304\n"
                       "[disk]\n"
                       "path = \\\\?\\scsi#disk#2\n"
                       "listed = 0\n"
                       "present = 0\n"
                       "number = fail\n"
                       "inquiry = fail error 31 corrupt\n"
                       "pagedf = error 5\n"
                       "[volume]\n"
                       "letter = e\n"
                       "disk = 4\n"
                       "type = removable\n"
                       "[volume]\n"
                       "letter = N\n"
                       "number = 7 9 2\n"
                       "type = remote\n"
                       "present = 0\n";

// Parses the sample and reads back each disk, reply and volume that it sets up, including defaults
// that come from keys the sample leaves out.
TEST(EnclosureFile, SampleSetsUpDisksRepliesAndVolumes)
{
    sim::World world;
    std::string error;
    // ParseWorld returns false and fills error with the failing line, so the message is streamed
    // only when parsing fails.
    ASSERT_TRUE(sim::ParseWorld(kSample, &world, &error)) << error;
    EXPECT_EQ("D:\\windows", world.windowsFolder);
    ASSERT_EQ(2u, world.disks.size());

    const sim::Disk& first = world.disks[0];
    EXPECT_EQ("\\\\?\\usbstor#disk&ven_qx#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}", first.path)
        << "a '#' inside a value is kept";
    // The first disk has no listed or present line, so these come from the Disk defaults;
    // numberReadable is set because its number line parsed as three numbers.
    EXPECT_TRUE(first.listed && first.present && first.numberReadable);
    EXPECT_EQ(7u, first.number.DeviceType);
    EXPECT_EQ(4u, first.number.DeviceNumber);
    // The chip line builds the standard inquiry reply, so the expected bytes come from the same
    // helper with the same chip name.
    EXPECT_EQ(sim::InquiryData("q946"), first.ReplyTo(Request::Inquiry).data);
    // Status 0x0060 has bits 5 and 6 set; pin9 = 1 ORs in 0x0200, giving 0x0260, and pin5 = 0
    // clears 0x0020, giving 0x0240.
    EXPECT_EQ(sim::StatusWordData(0x0240), first.ReplyTo(Request::StatusWord).data)
        << "pin 9 set, pin 5 cleared";
    // button = 1 writes the same value into both pressed bytes of the page.
    EXPECT_EQ(sim::ButtonPageData(1, 1), first.ReplyTo(Request::PageDF).data);
    sim::ChipInfoFields info;
    // Firmware takes its core from the chip line read earlier in the same section: "q946" minus
    // its first character gives "946".
    info.core = "946";
    info.firmware[0] = 1;
    info.firmware[1] = 2;
    info.firmware[2] = 3;
    info.firmware[3] = 120;
    EXPECT_EQ(sim::ChipInfoData(info), first.ReplyTo(Request::ChipInfo).data);
    // Everything after the word "text" and one separator is kept verbatim, inner space included.
    EXPECT_EQ("q623A3 x", first.ReplyTo(Request::ChipIdString).data);
    EXPECT_EQ(2, first.ReplyTo(Request::VendorSector).scsiStatus);
    // The hex words "01 02 0304" are joined to "01020304" and read two digits at a time, giving
    // four bytes.
    EXPECT_EQ(std::string("\x01\x02\x03\x04"), first.ReplyTo(Request::VendorSector).data);

    const sim::Disk& second = world.disks[1];
    EXPECT_FALSE(second.listed || second.present || second.numberReadable);
    // "number = fail" only marks the number unreadable, so DeviceNumber keeps the value set when
    // the section opened, counted from one.
    EXPECT_EQ(2u, second.number.DeviceNumber) << "default: the disk's position";
    const sim::Reply& inquiry = second.ReplyTo(Request::Inquiry);
    EXPECT_TRUE(inquiry.callFails && inquiry.corruptsBlock);
    EXPECT_EQ(31u, inquiry.lastError);
    // "error 5" without "fail" gives a call that succeeds but still leaves last error 5.
    EXPECT_FALSE(second.ReplyTo(Request::PageDF).callFails);
    EXPECT_EQ(5u, second.ReplyTo(Request::PageDF).lastError);
    // StatusWord was never configured for this disk, so ReplyTo returns the default reply, whose
    // SCSI status is 2.
    EXPECT_EQ(2, second.ReplyTo(Request::StatusWord).scsiStatus) << "no reply configured: rejected";

    ASSERT_EQ(2u, world.volumes.size());
    // The lower-case 'e' in the file is stored upper-cased.
    EXPECT_EQ('E', world.volumes[0].letter);
    // "disk = 4" sets the device number; the partition is fixed at 1.
    EXPECT_EQ(4u, world.volumes[0].number.DeviceNumber);
    EXPECT_EQ(static_cast<UINT>(DRIVE_REMOVABLE), world.volumes[0].driveType);
    EXPECT_EQ(9u, world.volumes[1].number.DeviceNumber);
    EXPECT_EQ(2u, world.volumes[1].number.PartitionNumber);
    EXPECT_EQ(static_cast<UINT>(DRIVE_REMOTE), world.volumes[1].driveType);
    EXPECT_FALSE(world.volumes[1].present);
}

// Each case must fail, name the line or end-of-file check in its error, and leave the world
// untouched, because ParseWorld assigns only after the whole text is accepted.
TEST(EnclosureFile, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* line;
    };
    // The third field is a substring the error must contain: a line number for per-line errors, or
    // the message of a check that runs after the last line.
    const Case cases[] = {
        {"no '='", "[disk]\npath = p\nchip q946\n", "line 3"},
        {"unknown global key", "colour = red\n", "line 1"},
        {"unknown disk key", "[disk]\npath = p\nspeed = 3\n", "line 3"},
        {"odd hex digits", "[disk]\npath = p\nchipinfo = hex F4E\n", "line 3"},
        {"pin above 15", "[disk]\npath = p\npin16 = 1\n", "line 3"},
        {"flag other than 0 or 1", "[disk]\npath = p\nbutton = yes\n", "line 3"},
        {"firmware of three bytes", "[disk]\npath = p\nfirmware = 1 2 3\n", "line 3"},
        {"firmware byte above 255", "[disk]\npath = p\nfirmware = 1 2 3 256\n", "line 3"},
        {"disk without a path", "[disk]\nchip = q946\n", "a disk without a path"},
        {"volume without a letter", "[volume]\ndisk = 2\n", "a volume without a letter"},
        {"two-letter drive", "[volume]\nletter = EF\n", "line 2"},
        {"unknown drive type", "[volume]\nletter = E\ntype = floppy\n", "line 3"},
        {"unknown reply word", "[disk]\npath = p\ninquiry = maybe\n", "line 3"},
    };
    for (const Case& c : cases)
    {
        sim::World world;
        // This sentinel detects any partial write into the world from a failed parse.
        world.windowsFolder = "untouched";
        std::string error;
        EXPECT_FALSE(sim::ParseWorld(c.text, &world, &error)) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.line)) << c.name << ": " << error;
        EXPECT_EQ("untouched", world.windowsFolder) << c.name;
    }
}

// Writes the file the way another process should: a new file renamed over the old one.
void Replace(const testsupport::TempDir& dir, const std::string& text)
{
    // The new text goes to a sibling file first, and MoveFileExW with MOVEFILE_REPLACE_EXISTING
    // then puts it in place under the watched name.
    ASSERT_TRUE(testsupport::WriteBytes(dir / L"enclosure.new", text));
    ASSERT_TRUE(MoveFileExW((dir / L"enclosure.new").c_str(), (dir / L"enclosure.txt").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
}

// Builds a single disk numbered 3 with a volume E on disk 3; only the button state and whether
// setup lists the disk vary.
std::string Enclosure(const char* button, const char* listed)
{
    return std::string("[disk]\n"
                       "path = \\\\?\\usbstor#disk&ven_qx#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}\n"
                       "number = 3\n"
                       "chip = q946\n"
                       "status = 0\n"
                       "firmware = 1 2 3 4\n"
                       "button = ") +
           button + "\nlisted = " + listed +
           "\n"
           "[volume]\n"
           "letter = E\n"
           "disk = 3\n";
}

// Steps through file rewrites while device calls run, and checks that each call sees the latest
// text that parsed.
TEST(EnclosureFile, WatchedFileIsReadAgainWhenItChanges)
{
    testsupport::TempDir dir(L"sim");
    Replace(dir, Enclosure("0", "1"));
    sim::Enclosure enclosure;
    std::string error;
    // With watch set, each hooked CreateFileA, SetupDiGetClassDevsA or GetLogicalDrives re-reads
    // the file before answering.
    ASSERT_TRUE(enclosure.LoadFile(dir / L"enclosure.txt", true, &error)) << error;

    char paths[kMaxBridgeDisks][kDevicePathSize];
    // One disk is expected because the file lists exactly one.
    ASSERT_EQ(1, EnumBridgeDisks(paths, true));
    EXPECT_EQ(19, IdentifyChip(paths[0]));
    char letters[kDriveLetterBufferSize];
    int count = 0;
    GetDriveLettersOfDevice(paths[0], letters, &count);
    EXPECT_EQ("E", std::string(letters, count));

    struct Step
    {
        const char* name;
        std::string text;
        bool pressed;
        int disks;
    };
    // Each step rewrites the file, then expects that button state and disk count from the calls
    // that follow.
    const Step steps[] = {
        {"button pressed", Enclosure("1", "1"), true, 1},
        {"half-written file keeps the last good state", "[disk]\nchip = q9", true, 1},
        {"button released", Enclosure("0", "1"), false, 1},
        {"disk pulled out", Enclosure("0", "0"), false, 0},
    };
    for (const Step& step : steps)
    {
        // No reload is triggered here; the file is only read again when a later hooked call
        // reaches Refresh.
        Replace(dir, step.text);
        uint8_t page[kButtonPageSize] = {};
        EXPECT_TRUE(InquiryPageDF(paths[0], page, sizeof page)) << step.name;
        EXPECT_EQ(step.pressed, page[kButtonPagePressedHighOffset] != 0) << step.name;
        EXPECT_EQ(step.pressed, page[kButtonPagePressedLowOffset] != 0) << step.name;
        EXPECT_EQ(0, std::memcmp(page + kButtonPageSignatureOffset, "QX", 2)) << step.name;
        // With listed = 0 the setup list is empty, so the count drops to 0 although the disk is
        // still present.
        EXPECT_EQ(step.disks, EnumBridgeDisks(paths, true)) << step.name;
    }
}

// Without watching, the file is read once at LoadFile, so rewriting it afterwards changes nothing.
TEST(EnclosureFile, LoadedOnceWithoutWatching)
{
    testsupport::TempDir dir(L"sim");
    Replace(dir, Enclosure("0", "1"));
    sim::Enclosure enclosure;
    ASSERT_TRUE(enclosure.LoadFile(dir / L"enclosure.txt", false));
    Replace(dir, Enclosure("0", "0"));
    char paths[kMaxBridgeDisks][kDevicePathSize];
    EXPECT_EQ(1, EnumBridgeDisks(paths, true));

    std::string error;
    // A missing file is refused before any parsing, and error is filled.
    EXPECT_FALSE(enclosure.LoadFile(dir / L"missing.txt", false, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
