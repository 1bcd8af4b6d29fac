// Devices that answer garbage, short data, odd statuses or nothing: every request stays within its
// buffers, gives back what it took, and the results stay in their ranges.
#include "device/IDEAccess.h"
#include "tests/sim/EnclosureSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{

using sim::Request;

// Seeded source of random disks and replies. One seed always gives the same sequence, so a failing
// case can be rerun from the seed that each assertion prints.
class Garbage
{
public:
    explicit Garbage(unsigned seed) : random_(seed) {}

    // Gives a value in [0, n) by taking the generator output modulo n, so n must be positive.
    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    std::string Bytes(size_t size)
    {
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(Below(256));
        return bytes;
    }

    // A plausible-looking reply now and then, so that the later identification steps are reached.
    std::string Data(Request request)
    {
        // Cases 0 and 1 give random bytes of length 0–3 or 0–699, ignoring the request. Cases 2
        // and 3 fall through to data shaped for the request.
        switch (Below(4))
        {
        case 0:
            return Bytes(Below(4));
        case 1:
            return Bytes(Below(700));
        default:
            break;
        }
        switch (request)
        {
        case Request::Inquiry:
            // Names a random ModelTable entry with a leading "q", so the chip identification sees
            // every known model.
            return sim::InquiryData(std::string("q") + ModelTable[Below(kModelCount)]);
        case Request::ChipInfo:
        {
            std::string info = sim::ChipInfoData(sim::ChipInfoFields());
            // Half the time the chip info is cut to 0–16 bytes, so the reader meets short data.
            return Below(2) ? info.substr(0, Below(17)) : info;
        }
        case Request::PageDF:
            return sim::ButtonPageData(static_cast<uint8_t>(Below(2)), static_cast<uint8_t>(Below(2)));
        default:
            return Bytes(Below(60));
        }
    }

    sim::Reply Reply(Request request)
    {
        sim::Reply reply = sim::Answer(Data(request));
        // Each of cases 0–3 has a chance of one in six. Cases 4 and 5 leave the reply as Answer
        // made it.
        switch (Below(6))
        {
        case 0:
            reply.callFails = true;
            reply.lastError = ERROR_IO_DEVICE;
            break;
        case 1:
            // 1 + Below(255) gives 1..255, so the status is never the zero of a good reply.
            reply.scsiStatus = static_cast<uint8_t>(1 + Below(255));
            break;
        case 2:
            // Sets a last error of 1–2000 while the call itself is left succeeding.
            reply.lastError = static_cast<DWORD>(1 + Below(2000));
            break;
        case 3:
            reply.corruptsBlock = true;
            break;
        default:
            break;
        }
        return reply;
    }

    sim::Disk Disk(int index)
    {
        // Mixes lower and upper case and other bus names so that the path-text filter takes both
        // branches. The tail adds either no 'x' or 0–399 of them, which can push a path past the
        // path buffer.
        const char* kinds[] = {"usbstor", "USBSTOR", "sbp2", "scsi", "ide"};
        std::string path = "\\\\?\\" + std::string(kinds[Below(5)]) + "#disk#" + std::to_string(index) + "#" +
                           std::string(Below(2) ? Below(400) : 0, 'x');
        // Disk numbers 0–2 match the volume numbers 0–2 made in the test, so some volumes belong
        // to some disks.
        sim::Disk disk = sim::MakeDisk(path, static_cast<DWORD>(Below(3)));
        // The disk is present with a chance of seven in eight, and its number is readable with a
        // chance of three in four.
        disk.present = Below(8) != 0;
        disk.numberReadable = Below(4) != 0;
        for (int kind = 0; kind < sim::kRequestKinds; ++kind)
            disk.replies[kind] = Reply(static_cast<Request>(kind));
        return disk;
    }

private:
    std::mt19937 random_;
};

// A buffer with guard bytes on both sides.
class Guarded
{
public:
    // Only size bytes lie between the two kGuard runs of kFill. Any write past either end that
    // changes a guard byte makes Intact return false.
    explicit Guarded(size_t size) : bytes_(size + 2 * kGuard, kFill) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>(&bytes_[kGuard]); }
    bool Intact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kFill || bytes_[bytes_.size() - 1 - i] != kFill)
                return false;
        return true;
    }

private:
    static const size_t kGuard = 64;
    static const char kFill = 0x5A;
    std::string bytes_;
};

TEST(BadInput, GarbageFromEveryDeviceStaysWithinTheBuffers)
{
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        Garbage garbage(seed);
        sim::Enclosure enclosure;
        // Each seed gets a fresh enclosure with 1–4 disks.
        for (int i = 0, n = 1 + garbage.Below(4); i < n; ++i)
            enclosure.Config().disks.push_back(garbage.Disk(i));
        // Each letter from D to K gets a volume with a chance of one half, on disk number 0–2.
        for (char letter = 'D'; letter <= 'K'; ++letter)
            if (garbage.Below(2))
                enclosure.Config().volumes.push_back(
                    sim::MakeVolume(letter, static_cast<DWORD>(garbage.Below(3))));

        // The whole path array is guarded as one block, so only writes before the first row or
        // after the last row are caught.
        Guarded paths(kMaxBridgeDisks * kDevicePathSize);
        auto* pathArray = reinterpret_cast<char(*)[kDevicePathSize]>(paths.data());
        int count = EnumBridgeDisks(pathArray, garbage.Below(2) != 0);
        ASSERT_TRUE(count >= 0 && count <= kMaxBridgeDisks) << "seed " << seed;
        ASSERT_TRUE(paths.Intact()) << "seed " << seed;

        for (const sim::Disk& disk : enclosure.Config().disks)
        {
            const char* path = disk.path.c_str();
            ASSERT_LT(IdentifyChip(path), kModelCount) << "seed " << seed;

            Guarded info(kChipInfoSize);
            ReadChipInfo(path, info.data(), kChipInfoSize);
            Guarded page(kButtonPageSize);
            InquiryPageDF(path, page.data(), kButtonPageSize);
            // A one-byte buffer checks that a longer INQUIRY reply is cut to the size asked for.
            Guarded one(1);
            ScsiInquiry(path, one.data(), 1);
            uint16_t word = 0;
            ReadStatusWord(path, &word);
            ASSERT_TRUE(info.Intact() && page.Intact() && one.Intact()) << "seed " << seed;

            Guarded letters(kDriveLetterBufferSize);
            // Starting at -1 makes a call that never sets the count fail the range check.
            int letterCount = -1;
            GetDriveLettersOfDevice(path, reinterpret_cast<char*>(letters.data()), &letterCount);
            ASSERT_TRUE(letterCount >= 0 && letterCount <= kMaxDriveLetters) << "seed " << seed;
            // Only letters D–K can appear, because no other volumes were configured.
            for (int i = 0; i < letterCount; ++i)
                ASSERT_TRUE(letters.data()[i] >= 'D' && letters.data()[i] <= 'K') << "seed " << seed;
            ASSERT_TRUE(letters.Intact()) << "seed " << seed;
        }
        // Checked per seed: every handle, device list and allocation taken during the calls must
        // have been given back, even on failing replies.
        ASSERT_EQ(0, enclosure.OpenHandles()) << "seed " << seed;
        ASSERT_EQ(0, enclosure.OpenLists()) << "seed " << seed;
        ASSERT_EQ(0, enclosure.OutstandingAllocations()) << "seed " << seed;
    }
}

} // namespace
