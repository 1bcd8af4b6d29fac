// The SCSI pass-through transport and the six device requests, against the simulated enclosure.
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using sim::Request;

// Tests of the six device requests over the simulated enclosure's SCSI pass-through. Each test
// scripts a reply and calls one request with a caller buffer filled with kUntouched. It then
// inspects the recorded open call, the pass-through block and its CDB, and which caller bytes were
// written. The fixture's TearDown checks after every test that each handle was closed and each
// allocation freed, so failure paths are held to the same rule. Together the cases fix each
// 12-byte CDB, the copy of exactly the requested bytes, and the result for failing, rejected,
// short, empty and oversized replies.
const uint8_t kUntouched = 0xCC;

// Fills with the repeating sequence 0x41 to 0x72 (50 values), so copied data is non-zero and has a
// known position; for example, byte 52 is 0x43.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(0x41 + i % 50);
    return bytes;
}

// Writes each byte as two upper-case hex digits and a space, so CDB mismatches print readably;
// pair holds two digits, the space and the terminator.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char pair[4];
    for (uint8_t b : bytes)
    {
        std::snprintf(pair, sizeof pair, "%02X ", b);
        text += pair;
    }
    return text;
}

class PassThrough : public ::testing::Test
{
protected:
    // Every test starts with one present disk at path, which disk() returns.
    PassThrough() { enclosure.Config().disks.push_back(sim::MakeDisk(path, 1)); }
    void TearDown() override
    {
        EXPECT_EQ(0, enclosure.OpenHandles()) << "every request closes its handle";
        EXPECT_EQ(0, enclosure.OutstandingAllocations()) << "every request frees its buffers";
    }
    sim::Disk& disk() { return enclosure.DiskAt(0); }

    const std::string path = sim::UsbDiskPath(1);
    sim::Enclosure enclosure;
};

// length is what the function is given and transfer the DataTransferLength the block must carry;
// they differ only for the INQUIRY of 1, which asks the device for 2.
struct RequestCase
{
    const char* name;
    std::function<bool(const char*, uint8_t*)> send;
    uint32_t length;   // bytes the caller asks for
    uint32_t transfer; // bytes the request block asks the device for
    Request request;
    std::vector<uint8_t> cdb;
};

std::vector<RequestCase> RequestCases()
{
    return {
        {"INQUIRY of 40",
         [](const char* p, uint8_t* b) { return ScsiInquiry(p, b, 40); },
         40,
         40,
         Request::Inquiry,
         {0x12, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0}},
        {"INQUIRY of 1 asks 2",
         [](const char* p, uint8_t* b) { return ScsiInquiry(p, b, 1); },
         1,
         2,
         Request::Inquiry,
         {0x12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"INQUIRY of 300 keeps the low byte",
         [](const char* p, uint8_t* b) { return ScsiInquiry(p, b, 300); },
         300,
         300,
         Request::Inquiry,
         {0x12, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0}},
        {"page 0xDF of 21",
         [](const char* p, uint8_t* b) { return InquiryPageDF(p, b, 21); },
         21,
         21,
         Request::PageDF,
         {0x12, 0x01, 0xDF, 0, 21, 0, 0, 0, 0, 0, 0, 0}},
        {"status word",
         [](const char* p, uint8_t* b)
         {
             // Stores the word low byte first so the generic comparison against the reply can
             // check it; StatusWordReadsByteZeroAsTheLowByte pins that order.
             uint16_t word = 0;
             bool ok = ReadStatusWord(p, &word);
             b[0] = static_cast<uint8_t>(word);
             b[1] = static_cast<uint8_t>(word >> 8);
             return ok;
         },
         2,
         2,
         Request::StatusWord,
         {0xDF, 0x10, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0xFF}},
        {"chip information of 16",
         [](const char* p, uint8_t* b) { return ReadChipInfo(p, b, 16); },
         16,
         16,
         Request::ChipInfo,
         {0xE0, 0xF4, 0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"chip information of 12",
         [](const char* p, uint8_t* b) { return ReadChipInfo(p, b, 12); },
         12,
         12,
         Request::ChipInfo,
         {0xE0, 0xF4, 0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"chip id string of 40",
         [](const char* p, uint8_t* b) { return ReadChipIdString(p, b, 40); },
         40,
         40,
         Request::ChipIdString,
         {0xFF, 0x04, 0x30, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"vendor block 0x64 0x01 of 512",
         [](const char* p, uint8_t* b) { return ReadVendorSector(p, 0x64, 0x01, b, 512); },
         512,
         512,
         Request::VendorSector,
         {0xB5, 0, 0, 0, 0, 0x64, 0, 0, 0x01, 0, 0, 0}},
        {"vendor block passes both parameters",
         [](const char* p, uint8_t* b) { return ReadVendorSector(p, 0xA5, 0x5A, b, 8); },
         8,
         8,
         Request::VendorSector,
         {0xB5, 0, 0, 0, 0, 0xA5, 0, 0, 0x5A, 0, 0, 0}},
    };
}

TEST_F(PassThrough, EachRequestSendsItsBlockAndCopiesTheRequestedBytes)
{
    for (const RequestCase& c : RequestCases())
    {
        enclosure.ClearRecords();
        std::string reply = Pattern(c.transfer + 8); // more than asked: cut to the transfer length
        // Every reply slot gets the same pattern, so call.request, not the reply, shows which
        // request went out.
        for (sim::Reply& r : disk().replies)
            r = sim::Answer(reply);
        // Sixteen spare bytes after length reveal any write past the requested size.
        std::vector<uint8_t> buffer(c.length + 16, kUntouched);

        EXPECT_TRUE(c.send(path.c_str(), buffer.data())) << c.name;

        ASSERT_EQ(1u, enclosure.opens.size()) << c.name;
        const sim::OpenCall& open = enclosure.opens[0];
        EXPECT_EQ(path, open.path) << c.name;
        // The device is opened for read and write, shared for read and write, as an existing path
        // with no flags, and with no security or template.
        EXPECT_EQ(static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), open.access) << c.name;
        EXPECT_EQ(static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE), open.share) << c.name;
        EXPECT_TRUE(open.securityNull && open.templateNull) << c.name;
        EXPECT_EQ(static_cast<DWORD>(OPEN_EXISTING), open.disposition) << c.name;
        EXPECT_EQ(0u, open.flags) << c.name;

        ASSERT_EQ(1u, enclosure.passThroughs.size()) << c.name;
        const sim::PassThroughCall& call = enclosure.passThroughs[0];
        const SCSI_PASS_THROUGH_DIRECT& block = call.block;
        EXPECT_EQ(c.request, call.request) << c.name;
        // Compared as hex text so a failure prints both CDBs.
        EXPECT_EQ(Hex(c.cdb), Hex(call.cdb)) << c.name;
        EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), call.inSize) << c.name;
        EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), call.outSize) << c.name;
        EXPECT_TRUE(call.inIsOut) << c.name;
        EXPECT_TRUE(call.overlappedNull) << c.name;
        EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), block.Length) << c.name;
        EXPECT_EQ(0, block.ScsiStatus) << c.name;
        EXPECT_EQ(0, block.PathId) << c.name;
        EXPECT_EQ(1, block.TargetId) << c.name;
        EXPECT_EQ(0, block.Lun) << c.name;
        EXPECT_EQ(12, block.CdbLength) << c.name;
        EXPECT_EQ(0, block.SenseInfoLength) << c.name;
        EXPECT_EQ(SCSI_IOCTL_DATA_IN, block.DataIn) << c.name << ": nothing is ever sent to the device";
        EXPECT_EQ(c.transfer, block.DataTransferLength) << c.name;
        EXPECT_EQ(10u, block.TimeOutValue) << c.name;
        EXPECT_EQ(48u, block.SenseInfoOffset) << c.name;
        EXPECT_TRUE(block.DataBuffer != nullptr) << c.name;
        EXPECT_TRUE(call.blockAligned) << c.name << ": request block at a multiple of 8192";
        EXPECT_TRUE(call.dataAligned) << c.name << ": data buffer at a multiple of 8192";
        // The data buffer is zero-filled before the call, which is why short or failed replies in
        // the outcome test leave zeros.
        EXPECT_TRUE(call.dataZeroOnEntry) << c.name;
        // Only the first 12 CDB bytes carry the request; the rest of the block's CDB array must
        // stay zero.
        for (size_t i = 12; i < sizeof block.Cdb; ++i)
            EXPECT_EQ(0, block.Cdb[i]) << c.name << " cdb byte " << i;

        // Only length bytes are copied; for the INQUIRY of 1, only byte 0 ('A') arrives, although
        // 2 were transferred.
        EXPECT_EQ(reply.substr(0, c.length), std::string(buffer.begin(), buffer.begin() + c.length))
            << c.name;
        for (size_t i = c.length; i < buffer.size(); ++i)
            ASSERT_EQ(kUntouched, buffer[i])
                << c.name << ": byte " << i << " lies behind the requested length";
    }
}

// Length 0 gives transfer 0 and no data buffer, yet the call succeeds and no caller byte is
// written, though the reply holds 40 bytes.
TEST_F(PassThrough, ZeroLengthSendsNoDataBuffer)
{
    disk().ReplyTo(Request::Inquiry) = sim::Answer(Pattern(40));
    uint8_t buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_TRUE(ScsiInquiry(path.c_str(), buffer, 0));
    ASSERT_EQ(1u, enclosure.passThroughs.size());
    EXPECT_EQ(0u, enclosure.passThroughs[0].block.DataTransferLength);
    EXPECT_EQ(nullptr, enclosure.passThroughs[0].block.DataBuffer);
    EXPECT_EQ(kUntouched, buffer[0]);
}

// A buffer under 8 bytes makes ReadChipIdString end the process; EXPECT_DEATH runs it in a child
// process and accepts any message.
TEST_F(PassThrough, ChipIdStringShorterThanEightBytesStopsTheProgram)
{
    uint8_t buffer[7];
    EXPECT_DEATH(ReadChipIdString(path.c_str(), buffer, sizeof buffer), "");
}

TEST_F(PassThrough, StatusWordReadsByteZeroAsTheLowByte)
{
    // Reply bytes 0x34 then 0x12 must read as 0x1234.
    disk().ReplyTo(Request::StatusWord) = sim::Answer(std::string("\x34\x12", 2));
    uint16_t word = 0;
    EXPECT_TRUE(ReadStatusWord(path.c_str(), &word));
    EXPECT_EQ(0x1234, word);
}

struct OutcomeCase
{
    const char* name;
    sim::Reply reply;
    bool expected;
    std::string bytes; // the caller's 16 bytes afterwards
};

// Success needs a completed call, SCSI status 0 and no last-error code. The caller's 16 bytes are
// copied from the zero-filled buffer whatever the outcome, so delivered bytes appear even when the
// result is false.
TEST_F(PassThrough, OutcomeAndCallerBufferOnAnOpenDevice)
{
    const std::string info = Pattern(16);
    const std::string zeros(16, '\0');
    sim::Reply lastErrorOnly = sim::Answer(info);
    // The call completes but leaves ERROR_GEN_FAILURE as the last error, and the case expects
    // false.
    lastErrorOnly.lastError = ERROR_GEN_FAILURE;
    sim::Reply statusWithData = sim::Answer(info);
    statusWithData.scsiStatus = 2;
    sim::Reply corrupt = sim::Answer(info);
    // The simulated device overwrites the request block, and the case expects true with the data
    // still copied.
    corrupt.corruptsBlock = true;

    const OutcomeCase cases[] = {
        {"answers", sim::Answer(info), true, info},
        {"answers more than asked", sim::Answer(Pattern(64)), true, info},
        {"short reply", sim::Answer(info.substr(0, 3)), true, info.substr(0, 3) + std::string(13, '\0')},
        {"empty reply", sim::Answer(""), true, zeros},
        {"call fails, nothing delivered", sim::CallFails(), false, zeros},
        {"call fails after delivering 2 bytes", sim::CallFails(ERROR_IO_DEVICE, "\xF4\xE7"), false,
         std::string("\xF4\xE7") + std::string(14, '\0')},
        {"non-zero SCSI status", sim::Rejected(2), false, zeros},
        {"non-zero SCSI status with data", statusWithData, false, info},
        {"success with a last-error code", lastErrorOnly, false, info},
        {"device scribbles over the block", corrupt, true, info},
    };
    for (const OutcomeCase& c : cases)
    {
        disk().ReplyTo(Request::ChipInfo) = c.reply;
        uint8_t buffer[24];
        std::memset(buffer, kUntouched, sizeof buffer);
        EXPECT_EQ(c.expected, ReadChipInfo(path.c_str(), buffer, 16)) << c.name;
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(buffer), 16)) << c.name;
        // Bytes 16 to 23 must keep kUntouched in every case.
        for (size_t i = 16; i < sizeof buffer; ++i)
            ASSERT_EQ(kUntouched, buffer[i]) << c.name << ": byte " << i;
    }
}

// When the path cannot be opened, nothing is sent and every caller byte keeps kUntouched, unlike
// failures after opening, which copy zeros.
TEST_F(PassThrough, PathThatCannotBeOpenedLeavesTheBufferUntouched)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool present;
    };
    const Case cases[] = {
        {"disk pulled out", path, false},
        {"path no disk ever had", sim::UsbDiskPath(99), true},
    };
    for (const Case& c : cases)
    {
        // In the second case the scripted disk is present but the path names a disk that was never
        // configured.
        disk().present = c.present;
        disk().ReplyTo(Request::ChipInfo) = sim::Answer(Pattern(16));
        enclosure.ClearRecords();
        uint8_t buffer[16];
        std::memset(buffer, kUntouched, sizeof buffer);
        EXPECT_FALSE(ReadChipInfo(c.path.c_str(), buffer, sizeof buffer)) << c.name;
        EXPECT_EQ(std::string(16, static_cast<char>(kUntouched)),
                  std::string(reinterpret_cast<char*>(buffer), 16))
            << c.name;
        EXPECT_TRUE(enclosure.passThroughs.empty()) << c.name;
    }
}

// Allocation 0 fails the request block and 1 the data buffer; either way no pass-through is sent
// and nothing stays open or allocated.
TEST_F(PassThrough, BuffersThatCannotBeAllocatedFailTheRequest)
{
    disk().ReplyTo(Request::ChipInfo) = sim::Answer(Pattern(16));
    for (int failing : {0, 1})
    {
        enclosure.ClearRecords();
        enclosure.Config().failAllocation = failing; // 0: the request block, 1: the data buffer
        uint8_t buffer[16];
        std::memset(buffer, kUntouched, sizeof buffer);
        EXPECT_FALSE(ReadChipInfo(path.c_str(), buffer, sizeof buffer)) << "allocation " << failing;
        EXPECT_TRUE(enclosure.passThroughs.empty()) << "allocation " << failing;
        EXPECT_EQ(0, enclosure.OpenHandles()) << "allocation " << failing;
        EXPECT_EQ(0, enclosure.OutstandingAllocations()) << "allocation " << failing;
    }
}

} // namespace
