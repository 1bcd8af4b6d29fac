// Chip identification from INQUIRY, status word, chip information, id string and vendor block.
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using sim::Request;

// Table-driven tests of IdentifyChip and IsBridgeByInquiry against a simulated USB enclosure
// holding one disk. Each case rebuilds the disk list and lets a lambda script the disk's replies:
// INQUIRY core text, status word, chip information, id string and vendor block. It then clears the
// recorded calls and runs the identification. The checks cover the returned number, whether the
// "Get chip information fail !" box appears, which requests are sent in what order and with which
// lengths, and that no handle or allocation is left over afterwards. The helpers below build the
// chip-information fields and padded id-string replies that the cases use.
sim::ChipInfoFields Echoed(const std::string& core, char revision = '1')
{
    sim::ChipInfoFields fields;
    fields.core = core;
    fields.revision = revision;
    return fields;
}

// Chip information with the echo flag off, used as the failing case for chip 8 and, when the
// INQUIRY names no core, to reach the status-word results 35 to 38. The core stays 946, which
// gives 19 when echoed, so these cases show that without the echo the core is not used.
sim::ChipInfoFields WithoutEcho()
{
    sim::ChipInfoFields fields;
    fields.echo = false;
    fields.core = "946";
    return fields;
}

// Echoed chip information that also carries vendor and product ids; in the cases only vendor
// 0x4A7C with product 0x2622 gives 39, and other pairs fall back to the core (946 gives 19, 941
// gives 15).
sim::ChipInfoFields Ids(uint16_t vendor, uint16_t product, const std::string& core = "000")
{
    sim::ChipInfoFields fields = Echoed(core);
    fields.vendor = vendor;
    fields.product = product;
    return fields;
}

// Pads the text with spaces to the 40 bytes the id-string request transfers, so "q623A" arrives as
// 5 characters and 35 spaces; a text longer than 40 would be cut by resize.
sim::Reply IdString(const std::string& text)
{
    std::string data = text;
    data.resize(40, ' ');
    return sim::Answer(data);
}

// One table row: setUp scripts the disk, expected is the number IdentifyChip must return, and box
// says whether exactly one error box must appear.
struct IdentifyCase
{
    const char* name;
    std::function<void(sim::Disk&)> setUp;
    int expected;
    bool box; // "Get chip information fail !" shown
};

std::vector<IdentifyCase> IdentifyCases()
{
    using sim::Disk;
    return {
        // The INQUIRY names the core.
        {"q621 alone", [](Disk& d) { d.Chip("q621"); }, 1, false},
        {"q621 with id string q623A3 becomes 4",
         [](Disk& d)
         {
             d.Chip("q621");
             // Core 621 becomes 4 when the id string begins with the six characters q623A3; the
             // next row shows that the five characters q623A leave it at 1.
             d.ReplyTo(Request::ChipIdString) = IdString("q623A3xx");
         },
         4, false},
        {"q621 with id string q623A (5 characters) stays 1",
         [](Disk& d)
         {
             d.Chip("q621");
             d.ReplyTo(Request::ChipIdString) = IdString("q623A");
         },
         1, false},
        {"q623 takes the first row, 3", [](Disk& d) { d.Chip("q623"); }, 3, false},
        {"q707 takes row 11, not 23", [](Disk& d) { d.Chip("q707"); }, 11, false},
        {"q707 with id string q2707 stays 11",
         [](Disk& d)
         {
             d.Chip("q707");
             // Chip 11 reached through the INQUIRY keeps its number here, although the same id
             // string gives 11 when the status word fails.
             d.ReplyTo(Request::ChipIdString) = IdString("q2707");
         },
         11, false},
        {"q946 is 19 and reads no id string",
         [](Disk& d)
         {
             d.Chip("q946");
             // The id string is scripted, but RequestsFollowTheSteps shows that only the INQUIRY
             // is sent for core 946, so the reply is never read.
             d.ReplyTo(Request::ChipIdString) = IdString("q621C");
         },
         19, false},
        {"q705 gives 9", [](Disk& d) { d.Chip("q705"); }, 9, false},
        {"q625 with q625E gives 34",
         [](Disk& d)
         {
             d.Chip("q625");
             d.ReplyTo(Request::ChipIdString) = IdString("q625E");
         },
         34, false},
        {"q625 with q625C gives 5",
         [](Disk& d)
         {
             d.Chip("q625");
             d.ReplyTo(Request::ChipIdString) = IdString("q625C");
         },
         5, false},
        {"q819 with q819A gives 32",
         [](Disk& d)
         {
             d.Chip("q819");
             d.ReplyTo(Request::ChipIdString) = IdString("q819A");
         },
         32, false},
        {"q931 without the vendor block stays 12", [](Disk& d) { d.Chip("q931"); }, 12, false},
        {"q931 with the vendor block gives 30",
         [](Disk& d)
         {
             d.Chip("q931");
             // A 512-byte answer to the vendor block turns 12 into 30, while no answer leaves 12.
             d.ReplyTo(Request::VendorSector) = sim::Answer(std::string(512, 'v'));
         },
         30, false},
        // Chip 8 checks its 12-byte chip information.
        {"q703 with revision 1", [](Disk& d) { d.Chip("q703").Info(Echoed("703", '1')); }, 8, false},
        {"q703 with revision 2", [](Disk& d) { d.Chip("q703").Info(Echoed("703", '2')); }, 8, false},
        {"q703 with revision 3", [](Disk& d) { d.Chip("q703").Info(Echoed("703", '3')); }, 8, true},
        {"q703 without chip information", [](Disk& d) { d.Chip("q703"); }, 8, true},
        {"q703 without the echo", [](Disk& d) { d.Chip("q703").Info(WithoutEcho()); }, 8, true},
        // No core in the INQUIRY: status word and chip information.
        {"no core, status 0x0060, no echo gives 38",
         [](Disk& d) { d.Chip("q999").StatusWord(0x0060).Info(WithoutEcho()); }, 38, false},
        {"no echo, bits 5-6 clear gives 35",
         [](Disk& d) { d.Chip("x").StatusWord(0xFF9F).Info(WithoutEcho()); }, 35, false},
        {"no echo, bit 5 gives 36", [](Disk& d) { d.Chip("x").StatusWord(0x0020).Info(WithoutEcho()); }, 36,
         false},
        {"no echo, bit 6 gives 37", [](Disk& d) { d.Chip("x").StatusWord(0x0040).Info(WithoutEcho()); }, 37,
         false},
        {"vendor 4A7C and product 2622 give 39",
         [](Disk& d) { d.Chip("x").StatusWord(0).Info(Ids(0x4A7C, 0x2622, "946")); }, 39, false},
        {"vendor bytes 04 A7 read 4A7, not 4A7C: the core decides",
         [](Disk& d) { d.Chip("x").StatusWord(0).Info(Ids(0x04A7, 0x2622, "946")); }, 19, false},
        {"product other than 2622: the core decides",
         [](Disk& d) { d.Chip("x").StatusWord(0).Info(Ids(0x4A7C, 0x2623, "941")); }, 15, false},
        {"chip information core 705 gives 9", [](Disk& d) { d.Chip("x").StatusWord(0).Info(Echoed("705")); },
         9, false},
        {"chip information core 623 then id string q623A3 gives 4",
         [](Disk& d)
         {
             // A core taken from chip information is still refined by the id string: 623 alone
             // gives 3, and with q623A3 it gives 4.
             d.Chip("x").StatusWord(0).Info(Echoed("623"));
             d.ReplyTo(Request::ChipIdString) = IdString("q623A3");
         },
         4, false},
        {"upper-case Q names no core", [](Disk& d) { d.Chip("Q946"); }, 0, false},
        {"status word fails: 0, then id string q2707 gives 11",
         [](Disk& d)
         {
             // No status word is scripted, so that read fails and the result would be 0; the id
             // string alone then gives 11, even though the chip information echoes 946.
             d.Chip("x").Info(Echoed("946"));
             d.ReplyTo(Request::ChipIdString) = IdString("q2707");
         },
         11, false},
        {"chip information fails: 0", [](Disk& d) { d.Chip("x").StatusWord(0); }, 0, false},
        // INQUIRY fails.
        {"INQUIRY fails, id string q702 gives 7",
         [](Disk& d)
         {
             // With the INQUIRY failing, the status word and chip information scripted here are
             // not requested (only the id string follows), and q702 gives 7.
             d.ReplyTo(Request::Inquiry) = sim::CallFails();
             d.StatusWord(0).Info(Echoed("946"));
             d.ReplyTo(Request::ChipIdString) = IdString("q702");
         },
         7, false},
        {"nothing answers", [](Disk&) {}, 0, false},
    };
}

class Identify : public ::testing::Test
{
protected:
    const std::string path = sim::UsbDiskPath(1);
    sim::Enclosure enclosure;
};

// Rows share one fixture, so each row resets the disks before scripting and clears the records
// afterwards; the box and resource checks then see only what IdentifyChip did.
TEST_F(Identify, TableOfCases)
{
    for (const IdentifyCase& c : IdentifyCases())
    {
        enclosure.Config().disks = {sim::MakeDisk(path, 1)};
        c.setUp(enclosure.DiskAt(0));
        enclosure.ClearRecords();

        EXPECT_EQ(c.expected, IdentifyChip(path.c_str())) << c.name;

        if (c.box)
        {
            // ASSERT ends the whole test on a wrong count, so messageBoxes[0] is never read from
            // an empty list.
            ASSERT_EQ(1u, enclosure.messageBoxes.size()) << c.name;
            const sim::MessageBoxCall& box = enclosure.messageBoxes[0];
            EXPECT_EQ("Get chip information fail !", box.text) << c.name;
            EXPECT_EQ("Error", box.title) << c.name;
            // The box must use an error icon and an OK button and must have no owner window.
            EXPECT_EQ(static_cast<UINT>(MB_ICONERROR | MB_OK), box.type) << c.name;
            EXPECT_EQ(nullptr, box.owner) << c.name;
        }
        else
            EXPECT_TRUE(enclosure.messageBoxes.empty()) << c.name;
        // Checked for every row, failing ones included, so each way out of IdentifyChip must close
        // its handle and free its buffers.
        EXPECT_EQ(0, enclosure.OpenHandles()) << c.name;
        EXPECT_EQ(0, enclosure.OutstandingAllocations()) << c.name;
    }
}

// The requests an identification sends, in order, with their transfer lengths.
std::vector<std::string> Sent(const sim::Enclosure& enclosure)
{
    std::vector<std::string> sent;
    for (const sim::PassThroughCall& call : enclosure.passThroughs)
        sent.push_back(std::string(sim::RequestName(call.request)) + " " +
                       std::to_string(call.block.DataTransferLength));
    return sent;
}

// Checks the exact sequence of requests and lengths: identification stops after the INQUIRY when
// the core needs nothing more, and each later step appears only for the cores or failures that
// need it.
TEST_F(Identify, RequestsFollowTheSteps)
{
    struct Case
    {
        const char* name;
        std::function<void(sim::Disk&)> setUp;
        std::vector<std::string> sent;
    };
    // In the last row the disk scripts nothing, so the INQUIRY fails, and only the 40-byte id
    // string is requested after it.
    const Case cases[] = {
        {"core in INQUIRY, no refinement", [](sim::Disk& d) { d.Chip("q946"); }, {"inquiry 40"}},
        {"core 621 reads the id string", [](sim::Disk& d) { d.Chip("q621"); }, {"inquiry 40", "chipid 40"}},
        {"chip 8 reads 12 bytes of chip information",
         [](sim::Disk& d) { d.Chip("q703"); },
         {"inquiry 40", "chipinfo 12"}},
        {"chip 12 reads the vendor block",
         [](sim::Disk& d) { d.Chip("q931"); },
         {"inquiry 40", "vendor 512"}},
        {"no core: status word, chip information of 16, id string",
         [](sim::Disk& d) { d.Chip("q000").StatusWord(0).Info(Echoed("000")); },
         {"inquiry 40", "statusword 2", "chipinfo 16", "chipid 40"}},
        {"INQUIRY fails: only the id string follows", [](sim::Disk&) {}, {"inquiry 40", "chipid 40"}},
    };
    for (const Case& c : cases)
    {
        enclosure.Config().disks = {sim::MakeDisk(path, 1)};
        c.setUp(enclosure.DiskAt(0));
        enclosure.ClearRecords();
        IdentifyChip(path.c_str());
        EXPECT_EQ(c.sent, Sent(enclosure)) << c.name;
    }
}

// True only for INQUIRY text starting with lower-case q followed by 3 or 5. A 20-byte reply, which
// cannot reach bytes 36-37, gives false, as does a failing call even when it delivered q3 data.
TEST_F(Identify, BridgeByInquiry)
{
    struct Case
    {
        const char* name;
        sim::Reply inquiry;
        bool expected;
    };
    const Case cases[] = {
        {"q3", sim::Answer(sim::InquiryData("q3xx")), true},
        {"q5", sim::Answer(sim::InquiryData("q5")), true},
        {"q6", sim::Answer(sim::InquiryData("q621")), false},
        {"Q3 in capitals", sim::Answer(sim::InquiryData("Q3")), false},
        {"short reply without bytes 36-37", sim::Answer(std::string(20, 'q')), false},
        {"INQUIRY fails", sim::CallFails(ERROR_IO_DEVICE, sim::InquiryData("q3")), false},
    };
    for (const Case& c : cases)
    {
        enclosure.Config().disks = {sim::MakeDisk(path, 1)};
        enclosure.DiskAt(0).ReplyTo(Request::Inquiry) = c.inquiry;
        EXPECT_EQ(c.expected, IsBridgeByInquiry(path.c_str())) << c.name;
    }
}

// Each core is tried two ways and must give the same number with no box. The rows 999 and 620 are
// cores outside the table and give 0.
TEST_F(Identify, EachCoreGivesTheFirstRowOfTheModelTableThatHoldsIt)
{
    // Every core of the table with the number of the first row that holds it: a core that stands in
    // several rows (621, 622, 623, 625, 702, 706, 707) gives the earliest. Nothing answers the
    // identification string or the vendor block, so no later step changes the number.
    const struct
    {
        const char* core;
        int number;
    } cores[] = {
        {"621", 1},  {"622", 2},  {"623", 3},  {"625", 5},  {"614", 6},  {"702", 7},  {"703", 8},
        {"706", 9},  {"707", 11}, {"931", 12}, {"919", 13}, {"949", 14}, {"941", 15}, {"942", 16},
        {"943", 17}, {"945", 18}, {"946", 19}, {"947", 20}, {"948", 21}, {"959", 22}, {"940", 30},
        {"917", 31}, {"819", 32}, {"809", 33}, {"624", 36}, {"999", 0},  {"620", 0},
    };
    for (const auto& c : cores)
    {
        // Named by the INQUIRY, and by the chip information of a bridge whose INQUIRY names no core.
        const struct
        {
            const char* how;
            std::function<void(sim::Disk&)> setUp;
        } ways[] = {
            {"INQUIRY", [&](sim::Disk& d) { d.Chip(std::string("q") + c.core).Info(Echoed(c.core)); }},
            {"chip information", [&](sim::Disk& d) { d.Chip("x").StatusWord(0).Info(Echoed(c.core)); }},
        };
        for (const auto& way : ways)
        {
            enclosure.Config().disks = {sim::MakeDisk(path, 1)};
            way.setUp(enclosure.DiskAt(0));
            enclosure.ClearRecords();
            EXPECT_EQ(c.number, IdentifyChip(path.c_str())) << "core " << c.core << " by the " << way.how;
            EXPECT_TRUE(enclosure.messageBoxes.empty()) << "core " << c.core << " by the " << way.how;
        }
    }
}

} // namespace
