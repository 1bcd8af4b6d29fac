// The real main window over a simulated enclosure: its data folder BRKData beside the test program
// (a configuration of its own caption, so that no other program of the prefix holds the
// single-instance mutex, and a poll interval of 0, so that the tests tick the button timer
// themselves), one checked host folder, and every message box answered and recorded.
//
// The drive K: is mapped by the test's environment and answers a volume query; the drive Q: is
// not. The own-extensions box is checked with an empty list, so a press of the button that
// reaches the job pre-checks ends there in a box: "File Type in Others cannot be empty." when the
// selected drive answers, "Device disk cannot be accessed." when it does not. No job ever runs.
#pragma once

#include "app/Main.h"
#include "tests/sim/EnclosureSim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace scantest
{

const char kMappedLetter = 'K';
const char kUnmappedLetter = 'Q';

// A message box that the window showed.
struct TShownBox
{
    std::wstring Text;
    bool PreCheckMarked; // PreCheckBoxOpen while the box was open
};

// A bridge disk that enumerates (its status word answers) and answers INQUIRY with chip, the chip
// information with these firmware bytes, and the button page "not pressed".
sim::Disk BridgeDisk(int serial, const std::string& chip, std::array<uint8_t, 4> firmware = {1, 2, 3, 4});

// A main window made as the program's form creation makes it: in zero-filled memory, then
// constructed (the creation handler is left to the caller).
TMainForm* NewMainForm();

class ScanTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The enclosure as the next request finds it.
    sim::World& World() { return Sim.Config(); }
    // Adds a disk and returns its path; its storage number is its position from 1.
    std::string AddDisk(sim::Disk disk);
    void AddVolume(char letter, int diskPosition);

    bool Scan() { return ScanForDevice(Form); }
    void Tick() { Form->TimerGpioBtnTimer(Form->TimerGpioBtn); }

    std::vector<std::wstring> DriveItems() const;
    int DriveIndex() const { return Form->ComboBoxDiskLetter->ItemIndex(); }
    std::wstring Status() const { return Form->LabelDiskStatus->Caption(); }

    // The requests sent since the last ClearRecords, as "<kind> <disk serial>" (serial from the
    // path), and the number of disk enumerations.
    std::vector<std::string> Requests();
    int Enumerations() const { return int(Sim.classDevs.size()); }

    // The boxes that mean a press reached the pre-checks, by the drive they found.
    int PressesOnAnsweringDrive() const;
    int PressesOnSilentDrive() const;

    sim::Enclosure Sim;
    TMainForm* Form = nullptr;
    std::vector<TShownBox> Boxes;
    std::function<void()> WhileBoxOpen; // runs inside every box of the window, then cleared

private:
    int Count(const std::wstring& text) const;
    std::wstring dataDir_;
};

} // namespace scantest
