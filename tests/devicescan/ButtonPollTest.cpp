// The button poll of the main window: the request it sends by chip number, how it reads the
// status word and the button page, and when it sends nothing at all.
#include "tests/devicescan/ScanFixture.h"

#include <gmock/gmock.h>

namespace scantest
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ButtonPollTest : public ScanTest
{
protected:
    // One enclosure with the chip given, its volume on the answering drive, accepted by a scan.
    void Accept(const std::string& chip, const char* chipId = nullptr)
    {
        World() = sim::World();
        sim::Disk disk = BridgeDisk(1, chip);
        if (chipId)
            disk.ReplyTo(sim::Request::ChipIdString) = sim::Answer(chipId);
        AddDisk(disk);
        AddVolume(kMappedLetter, 1);
        Form->DeviceConfig.Model = "ALL";
        ASSERT_TRUE(Scan()) << chip;
        Sim.ClearRecords();
        Boxes.clear();
    }
    sim::Disk& Disk() { return Sim.DiskAt(0); }
};

struct StatusWordCase
{
    const char* chip;
    const char* chipId;
    int32_t pin;
    int32_t highActive;
    uint16_t statusWord;
    bool pressed;
};

TEST_F(ButtonPollTest, StatusWordChipsReadTheLowFiveBitsOfThePinNumber)
{
    const StatusWordCase cases[] = {
        {"q919", nullptr, 9, 0, 0x0000, true}, // chip 13, active low: pressed while bit 9 is 0
        {"q919", nullptr, 9, 0, 0x0200, false},
        {"q919", nullptr, 9, 1, 0x0200, true},
        {"q919", nullptr, 9, 1, 0xFDFF, false},
        {"q919", nullptr, 40, 1, 0x0100, true}, // pin 40 reads bit 8
        {"q919", nullptr, 40, 1, 0xFEFF, false},
        {"q919", nullptr, 16, 0, 0xFFFF, true},  // bits 16 to 31 read 0: always pressed
        {"q919", nullptr, 31, 1, 0xFFFF, false}, // ... and never at level 1
        {"q919", nullptr, -23, 1, 0x0200, true}, // the low five bits of -23 are 9
        {"q919", nullptr, 9, 2, 0x0200, false},  // an active level other than 0 or 1 never matches
        {"q614", nullptr, 5, 0, 0x0000, true},   // chip 6
        {"q614", nullptr, 5, 0, 0x0020, false},
        {"q623", "q623A3", 0, 1, 0x0001, true}, // chip 4
        {"q623", "q623A3", 0, 1, 0x0000, false},
    };
    for (const StatusWordCase& c : cases)
    {
        Accept(c.chip, c.chipId);
        Form->DeviceConfig.BtnGpioNumber = c.pin;
        Form->DeviceConfig.BtnGpioHighActive = c.highActive;
        Disk().StatusWord(c.statusWord);
        Disk().Button(true); // never read for these chips

        Tick();
        char word[8];
        std::snprintf(word, sizeof word, "%04X", c.statusWord);
        const std::string name = std::string("chip ") + c.chip + ", pin " + std::to_string(c.pin) +
                                 ", active " + std::to_string(c.highActive) + ", status word " + word;
        EXPECT_THAT(Requests(), ElementsAre("statusword 1")) << name;
        EXPECT_EQ(c.pressed ? 1 : 0, PressesOnAnsweringDrive()) << name;
    }
}

struct PageCase
{
    int32_t highActive;
    uint8_t byte11;
    uint8_t byte20;
    const char* signature;
    bool pressed;
};

TEST_F(ButtonPollTest, PageChipsReadTheByteOfTheirActiveLevel)
{
    const PageCase cases[] = {
        {1, 0, 1, "QX", true},
        {1, 1, 0, "QX", false},
        {0, 1, 0, "QX", true},
        {0, 0, 1, "QX", false},
        {0, 0, 0, "QX", false},
        {1, 0, 0, "QX", false},
        {7, 0, 0x80, "QX", true}, // any level other than 0
                                  // reads byte 20
        {1, 1, 1, "QY", false},
        {0, 1, 1, "qx", false},
        {1, 1, 1, "XQ", false},
    };
    for (const PageCase& c : cases)
    {
        Accept("q949");
        Form->DeviceConfig.BtnGpioHighActive = c.highActive;
        Disk().StatusWord(0); // never read for this chip
        Disk().ReplyTo(sim::Request::PageDF) =
            sim::Answer(sim::ButtonPageData(c.byte11, c.byte20, c.signature));

        Tick();
        const std::string name = "active " + std::to_string(c.highActive) +
                                 ", byte 11 = " + std::to_string(c.byte11) +
                                 ", byte 20 = " + std::to_string(c.byte20) + ", signature " + c.signature;
        EXPECT_THAT(Requests(), ElementsAre("pagedf 1")) << name;
        EXPECT_EQ(c.pressed ? 1 : 0, PressesOnAnsweringDrive()) << name;
    }
}

TEST_F(ButtonPollTest, AFailedReadIsNoPress)
{
    const struct
    {
        const char* chip;
        sim::Request request;
    } cases[] = {{"q919", sim::Request::StatusWord}, {"q949", sim::Request::PageDF}};
    for (const auto& c : cases)
    {
        Accept(c.chip);
        Form->DeviceConfig.BtnGpioHighActive = 0;
        // The failing call still delivers bytes that would read as pressed.
        Disk().ReplyTo(c.request) = sim::CallFails(ERROR_IO_DEVICE, sim::ButtonPageData(1, 1));
        Tick();
        EXPECT_EQ(1u, Requests().size()) << c.chip;
        EXPECT_THAT(Boxes, IsEmpty()) << c.chip;
    }
}

TEST_F(ButtonPollTest, AHeldButtonPressesOnEveryTick)
{
    Accept("q949");
    Form->DeviceConfig.BtnGpioHighActive = 1;
    Disk().Button(true);

    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(3, PressesOnAnsweringDrive()) << "a level, not an edge";
}

TEST_F(ButtonPollTest, NothingIsSentWhileBackupIsDisabled)
{
    Accept("q949");
    Disk().Button(true);
    Form->DeviceConfig.BtnGpioHighActive = 1;

    // No host folder checked.
    Form->ListViewHost->Items()->Item(0)->SetChecked(false);
    ASSERT_FALSE(Form->btnBackup->Enabled());
    Tick();
    EXPECT_THAT(Requests(), IsEmpty()) << "no host folder checked";
    EXPECT_THAT(Sim.opens, IsEmpty()) << "no host folder checked";

    // The enclosure is gone.
    Form->ListViewHost->Items()->Item(0)->SetChecked(true);
    World().disks.clear();
    World().volumes.clear();
    Scan();
    ASSERT_FALSE(Form->btnBackup->Enabled());
    Sim.ClearRecords();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_THAT(Requests(), IsEmpty()) << "no enclosure";
    EXPECT_THAT(Sim.opens, IsEmpty()) << "no enclosure";
    EXPECT_THAT(Boxes, IsEmpty());
}

TEST_F(ButtonPollTest, NothingIsSentWhileAPreCheckBoxIsOpen)
{
    Accept("q949");
    Form->DeviceConfig.BtnGpioHighActive = 1;
    Disk().Button(true);

    size_t requestsInside = 99;
    size_t boxesInside = 99;
    WhileBoxOpen = [&]
    {
        size_t before = Sim.passThroughs.size();
        Tick();
        Tick();
        requestsInside = Sim.passThroughs.size() - before;
        boxesInside = Boxes.size();
    };
    Tick();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Boxes[0].PreCheckMarked);
    EXPECT_EQ(0u, requestsInside) << "ticks inside the open box";
    EXPECT_EQ(1u, boxesInside) << "ticks inside the open box started no second pre-check";

    // Once dismissed, the next tick polls again.
    Tick();
    EXPECT_EQ(2, PressesOnAnsweringDrive());
}

TEST_F(ButtonPollTest, TheButtonOfTheLastEnclosurePressesForTheFirstEnclosuresDrive)
{
    // A on the answering drive, B (scanned last) on a drive that does not answer: a press on B
    // reaches the pre-checks with A's drive selected.
    World() = sim::World();
    AddDisk(BridgeDisk(1, "q949"));
    AddDisk(BridgeDisk(2, "q949"));
    AddVolume(kMappedLetter, 1);
    AddVolume(kUnmappedLetter, 2);
    Form->DeviceConfig.Model = "ALL";
    Form->DeviceConfig.BtnGpioHighActive = 1;
    ASSERT_TRUE(Scan());
    ASSERT_THAT(DriveItems(), ElementsAre(L"K:\\", L"Q:\\"));
    Sim.ClearRecords();

    Sim.DiskAt(0).Button(true);
    Tick();
    EXPECT_THAT(Requests(), ElementsAre("pagedf 2"));
    EXPECT_EQ(0, PressesOnAnsweringDrive() + PressesOnSilentDrive()) << "A's button is not polled";

    Sim.DiskAt(1).Button(true);
    Tick();
    EXPECT_EQ(1, PressesOnAnsweringDrive()) << "B's press backs up to A's drive";
    EXPECT_EQ(0, PressesOnSilentDrive());
}

} // namespace
} // namespace scantest
