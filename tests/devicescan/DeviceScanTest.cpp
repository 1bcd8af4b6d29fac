// The device scan of the main window: which disks it accepts (chip model, firmware patterns), what
// the drive box, the status label and the kept device path show afterwards, the page request after
// acceptance, the device-change events and the dropping of a nested scan.
#include "tests/devicescan/ScanFixture.h"

#include <gmock/gmock.h>

#include <dbt.h>

#include <cstdio>
#include <set>
#include <string>

namespace scantest
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Status-label texts compared through Status() after each scan.
const std::wstring kFound = L"Disk has been found.";
const std::wstring kNotFound = L"Disk is not found.";

// ---- The model table ------------------------------------------------------------------------

struct ModelCase
{
    const char* model;
    // Chip number 0 is never included, not even for "ALL".
    std::set<int> accepted; // chip numbers accepted of 0 to 255
};

// Checks every model against all 256 chip numbers. "94", "9466", "ALL " and "Q949" accept nothing,
// so the model must equal a row name exactly: no prefix, no trailing blank, and it is
// case-sensitive. "959" has no chips in its row.
TEST_F(ScanTest, ModelAcceptsExactlyTheChipNumbersOfItsRow)
{
    // The "ALL" row holds 1 to 255.
    std::set<int> all;
    for (int n = 1; n <= 255; ++n)
        all.insert(n);
    const ModelCase cases[] = {
        {"NO", {}},    {"ALL", all},  {"614", {6}},   {"623", {4}},  {"919", {13}},
        {"946", {14}}, {"947", {14}}, {"948", {14}},  {"949", {14}}, {"941", {15}},
        {"942", {16}}, {"945", {18}}, {"941U", {18}}, {"958", {22}}, {"959", {}},
        {"", {}},      {"94", {}},    {"9466", {}},   {"ALL ", {}},  {"Q949", {}},
    };
    for (const ModelCase& c : cases)
    {
        Form->DeviceConfig.Model = c.model;
        for (int n = 0; n <= 255; ++n)
            EXPECT_EQ(c.accepted.count(n) == 1, ChipMatchesModel(Form, uint8_t(n)))
                << "model \"" << c.model << "\", chip number " << n;
    }
}

struct ChipCase
{
    const char* model;
    const char* chip;   // the INQUIRY's chip bytes
    const char* chipId; // the chip identification string, or nullptr for none
    bool accepted;
};

// Each case starts from a fresh world with one disk and the volume K. "q623" alone is identified
// as chip 3, and "q623" with the identification string "q623A3" as chip 4, so only the latter fits
// model 623. "q946" is chip 19, which model 946 (chips {14}) refuses.
TEST_F(ScanTest, ScanAcceptsTheDiskByTheNumberItsChipIsIdentifiedAs)
{
    const ChipCase cases[] = {
        {"ALL", "q949", nullptr, true},                                   // chip 14
        {"ALL", "q999", nullptr, false},                                  // not identified: chip 0
        {"NO", "q949", nullptr, false},  {"946", "q946", nullptr, false}, // chip 19, whose row holds core 946
        {"946", "q949", nullptr, true},                                   // chip 14
        {"958", "q959", nullptr, true},                                   // chip 22
        {"623", "q623", "q623A3", true}, // chip 4, by the identification string
        {"623", "q623", nullptr, false}, // chip 3
        {"919", "q919", nullptr, true},  // chip 13
        {"941U", "q945", nullptr, true}, // chip 18
        {"941", "q941", nullptr, true},  // chip 15
        {"942", "q942", nullptr, true},  // chip 16
    };
    for (const ChipCase& c : cases)
    {
        World() = sim::World();
        sim::Disk disk = BridgeDisk(1, c.chip);
        if (c.chipId)
            disk.ReplyTo(sim::Request::ChipIdString) = sim::Answer(c.chipId);
        std::string path = AddDisk(disk);
        AddVolume(kMappedLetter, 1);
        Form->DeviceConfig.Model = c.model;
        // Cleared so that a refused disk leaves the path empty and an accepted one must have set
        // it during this scan.
        Form->DevicePath[0] = '\0';

        bool found = Scan();
        const std::string name = std::string("model ") + c.model + ", chip " + c.chip;
        EXPECT_EQ(c.accepted, found) << name;
        EXPECT_EQ(c.accepted ? 1 : 0, DeviceMatched) << name;
        EXPECT_EQ(c.accepted ? std::vector<std::wstring>{L"K:\\"} : std::vector<std::wstring>{}, DriveItems())
            << name;
        EXPECT_EQ(c.accepted ? 0 : -1, DriveIndex()) << name;
        EXPECT_EQ(c.accepted ? kFound : kNotFound, Status()) << name;
        EXPECT_EQ(c.accepted, Form->btnBackup->Enabled()) << name;
        EXPECT_EQ(c.accepted ? path : std::string(), std::string(Form->DevicePath)) << name;
    }
}

TEST_F(ScanTest, FireWireDisksAreCandidates)
{
    sim::Disk disk = BridgeDisk(1, "q949");
    // A device path that starts with sbp2 instead of a USB one must still be scanned, and it is
    // kept verbatim.
    disk.path = "\\\\?\\sbp2#qx&bridge#00000001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
    AddDisk(disk);
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";

    EXPECT_TRUE(Scan());
    EXPECT_EQ(disk.path, std::string(Form->DevicePath));
}

// ---- Firmware patterns ---------------------------------------------------------------------

struct PatternCase
{
    const char* pattern;
    const char* value;
    bool matches;
};

// Worked cases: "12#" matches "120" and "129", but not "12", which is too short, or "130". "7"
// does not match "07", so nothing is padded. An empty pattern matches both "120" and "".
TEST_F(ScanTest, PatternComparesEveryPositionThatIsNotAHash)
{
    const PatternCase cases[] = {
        {"0#", "00", true},    {"0#", "09", true},   {"0#", "10", false},  {"0#", "120", false},
        {"#", "120", true},    {"##", "120", true},  {"###", "07", true},  {"", "120", true},
        {"", "", true},        {"12#", "120", true}, {"12#", "129", true}, {"12#", "12", false},
        {"12#", "130", false}, {"0", "0", true},     {"1", "0", false},    {"#0", "0", false},
        {"07", "07", true},    {"7", "07", false},   {"255", "255", true}, {"25#", "2550", false},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(c.matches, MatchVersionPattern(c.pattern, c.value))
            << "pattern \"" << c.pattern << "\", value \"" << c.value << "\"";
}

struct FirmwareCase
{
    std::array<uint8_t, 4> firmware;
    // Copied into FwVer[0] to FwVer[4]; the fifth entry is matched against zero, not against a
    // firmware byte.
    const char* patterns[5];
    bool accepted;
};

// Each firmware byte is written as at least two decimal digits: 7 gives "07", so pattern "7"
// refuses it, and 120 gives "120", which "12#" accepts. A fifth pattern of "1" refuses every disk,
// because it is compared with "0".
TEST_F(ScanTest, FirmwareBytesAreMatchedAsTwoDigitDecimalsAndTheFifthPatternAgainstZero)
{
    const FirmwareCase cases[] = {
        {{1, 2, 3, 4}, {"01", "02", "03", "04", "0"}, true},
        {{7, 0, 0, 0}, {"7", "#", "#", "#", "#"}, false}, // the byte 7 is written 07
        {{120, 0, 0, 0}, {"12#", "#", "#", "#", "#"}, true},
        {{12, 0, 0, 0}, {"12#", "#", "#", "#", "#"}, false},
        {{9, 0, 0, 0}, {"0#", "#", "#", "#", "#"}, true},
        {{10, 0, 0, 0}, {"0#", "#", "#", "#", "#"}, false},
        {{255, 255, 255, 255}, {"###", "##", "#", "", "#"}, true},
        {{1, 2, 3, 4}, {"#", "#", "#", "#", "1"}, false}, // FwVer4 1 refuses every disk
        {{1, 2, 3, 4}, {"#", "#", "#", "#", "0"}, true},
        {{1, 2, 3, 4}, {"01", "02", "03", "05", "0"}, false},
    };
    for (const FirmwareCase& c : cases)
    {
        World() = sim::World();
        AddDisk(BridgeDisk(1, "q949", c.firmware));
        AddVolume(kMappedLetter, 1);
        // Model 946 accepts chip 14, which is the number "q949" is identified as.
        Form->DeviceConfig.Model = "946";
        for (int i = 0; i < 5; ++i)
            Form->DeviceConfig.FwVer[i] = c.patterns[i];

        std::string name = "firmware " + std::to_string(c.firmware[0]) + "." + std::to_string(c.firmware[1]) +
                           "." + std::to_string(c.firmware[2]) + "." + std::to_string(c.firmware[3]) +
                           ", patterns " + c.patterns[0] + " " + c.patterns[1] + " " + c.patterns[2] + " " +
                           c.patterns[3] + " " + c.patterns[4];
        EXPECT_EQ(c.accepted, Scan()) << name;
        EXPECT_EQ(c.accepted ? 1 : 0, DeviceMatched) << name;
    }
}

// ---- Several disks -------------------------------------------------------------------------

TEST_F(ScanTest, TwoEnclosuresListTheirLettersInScanOrderAndTheLastOneIsKept)
{
    // The drive box lists A's letters and then B's, but DevicePath and ChipNumber (13 for "q919")
    // come from B, the last disk accepted.
    AddDisk(BridgeDisk(1, "q949"));
    std::string pathB = AddDisk(BridgeDisk(2, "q919"));
    AddVolume(kMappedLetter, 1);
    AddVolume('P', 1);
    AddVolume('M', 2);
    Form->DeviceConfig.Model = "ALL";

    EXPECT_TRUE(Scan());
    EXPECT_THAT(DriveItems(), ElementsAre(L"K:\\", L"P:\\", L"M:\\")) << "A's letters, then B's";
    EXPECT_EQ(0, DriveIndex());
    EXPECT_EQ(kFound, Status());
    EXPECT_EQ(pathB, std::string(Form->DevicePath));
    EXPECT_EQ(13, Form->ChipNumber);
}

struct SecondDiskCase
{
    const char* name;
    bool secondReadFails;
    std::array<uint8_t, 4> secondFirmware;
    bool found;
};

// Both disks fit model 949. The first is accepted either way, so DeviceMatched stays 1 and its
// path is kept. A failed chip-information read on the second disk clears "found", but a read that
// succeeds and then fails the patterns leaves it set.
TEST_F(ScanTest, TheChipInformationReadOfTheLastFittingDiskDecidesFound)
{
    const SecondDiskCase cases[] = {
        {"second disk's chip information read fails", true, {1, 2, 3, 4}, false},
        {"second disk is read but fails the patterns", false, {9, 9, 9, 9}, true},
    };
    for (const SecondDiskCase& c : cases)
    {
        World() = sim::World();
        std::string pathA = AddDisk(BridgeDisk(1, "q949"));
        sim::Disk second = BridgeDisk(2, "q949", c.secondFirmware);
        if (c.secondReadFails)
            second.ReplyTo(sim::Request::ChipInfo) = sim::CallFails();
        AddDisk(second);
        AddVolume(kMappedLetter, 1);
        AddVolume('M', 2);
        Form->DeviceConfig.Model = "949";
        Form->DeviceConfig.FwVer[0] = "01";

        EXPECT_EQ(c.found, Scan()) << c.name;
        EXPECT_THAT(DriveItems(), ElementsAre(L"K:\\")) << c.name << ": only the first disk is accepted";
        EXPECT_EQ(c.found ? 0 : -1, DriveIndex()) << c.name;
        EXPECT_EQ(c.found ? kFound : kNotFound, Status()) << c.name;
        EXPECT_EQ(1, DeviceMatched) << c.name;
        EXPECT_EQ(pathA, std::string(Form->DevicePath)) << c.name;
        EXPECT_EQ(c.found, Form->btnBackup->Enabled()) << c.name;
    }
}

// The first disk's failed read does not stop the scan: the second disk's letter M is listed and
// its path kept.
TEST_F(ScanTest, AFailedReadOfAnEarlierDiskDoesNotHideALaterAcceptedOne)
{
    sim::Disk first = BridgeDisk(1, "q949");
    first.ReplyTo(sim::Request::ChipInfo) = sim::CallFails();
    AddDisk(first);
    std::string pathB = AddDisk(BridgeDisk(2, "q949"));
    AddVolume(kMappedLetter, 1);
    AddVolume('M', 2);
    Form->DeviceConfig.Model = "ALL";

    EXPECT_TRUE(Scan());
    EXPECT_THAT(DriveItems(), ElementsAre(L"M:\\"));
    EXPECT_EQ(pathB, std::string(Form->DevicePath));
}

// No volume is added, so the accepted disk has no letter: matched, but the status reads not found.
TEST_F(ScanTest, AnAcceptedDiskWithoutLettersIsMatchedButNotFound)
{
    std::string path = AddDisk(BridgeDisk(1, "q949"));
    Form->DeviceConfig.Model = "ALL";

    EXPECT_FALSE(Scan());
    EXPECT_EQ(1, DeviceMatched);
    EXPECT_THAT(DriveItems(), IsEmpty());
    EXPECT_EQ(kNotFound, Status());
    EXPECT_FALSE(Form->btnBackup->Enabled());
    EXPECT_EQ(path, std::string(Form->DevicePath)) << "it is still the disk the poll reads";
}

// The earlier acceptance sets DevicePath and ChipNumber; both refusals below leave them as they
// were while emptying the drive box.
TEST_F(ScanTest, AScanThatAcceptsNothingKeepsTheLastDeviceAndEmptiesTheDriveBox)
{
    std::string path = AddDisk(BridgeDisk(1, "q919"));
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";
    ASSERT_TRUE(Scan());
    ASSERT_TRUE(Form->btnBackup->Enabled());

    const char* changes[] = {"no disk present", "model refuses the disk"};
    for (const char* change : changes)
    {
        // Two ways of accepting nothing: the disk is removed, or the model refuses every chip.
        if (std::string(change) == "no disk present")
            World().disks.clear();
        else
            Form->DeviceConfig.Model = "NO";
        EXPECT_FALSE(Scan()) << change;
        EXPECT_EQ(0, DeviceMatched) << change;
        EXPECT_THAT(DriveItems(), IsEmpty()) << change;
        EXPECT_EQ(kNotFound, Status()) << change;
        EXPECT_FALSE(Form->btnBackup->Enabled()) << change;
        EXPECT_EQ(path, std::string(Form->DevicePath)) << change;
        EXPECT_EQ(13, Form->ChipNumber) << change;
    }
}

TEST_F(ScanTest, RestoreFollowsTheListedLettersEvenWithoutASelection)
{
    // A checked restore entry on K: lets Restore follow the listed letter even though no letter is
    // selected.
    TTntListItem* entry = Form->ListViewDevice->Items()->Add();
    entry->SetCaption(L"K:\\Backup\\C\\Data\\");
    entry->SetChecked(true);
    AddDisk(BridgeDisk(1, "q949"));
    sim::Disk failing = BridgeDisk(2, "q949");
    failing.ReplyTo(sim::Request::ChipInfo) = sim::CallFails();
    AddDisk(failing);
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";

    // The second disk's failed read makes the scan return false, yet disk 1's K: is still listed
    // in the drive box.
    EXPECT_FALSE(Scan());
    EXPECT_EQ(-1, DriveIndex());
    EXPECT_FALSE(Form->btnBackup->Enabled());
    EXPECT_TRUE(Form->btnRestore->Enabled()) << "the drive box holds a letter";
}

// ---- Requests of a scan ----------------------------------------------------------------------

TEST_F(ScanTest, OnlyAnAcceptedDiskGetsThePageRequestAfterItsChipInformation)
{
    AddDisk(BridgeDisk(1, "q949", {1, 0, 0, 0}));
    AddDisk(BridgeDisk(2, "q949", {2, 0, 0, 0}));
    // Disks 1 and 2 are chip 14 and fit model 946. Disk 1's firmware 1 fails "02" and only disk 2
    // passes, so only disk 2 gets the page request. Disk 3 is chip 19 and is never read further.
    AddDisk(BridgeDisk(3, "q946")); // chip number 19: never read further
    AddVolume(kMappedLetter, 2);
    Form->DeviceConfig.Model = "946";
    Form->DeviceConfig.FwVer[0] = "02";

    ASSERT_TRUE(Scan());
    std::vector<std::string> chipInfoAndPage;
    // rfind(prefix, 0) is a starts-with test: it only looks for a match at position 0.
    for (const std::string& request : Requests())
        if (request.rfind("chipinfo", 0) == 0 || request.rfind("pagedf", 0) == 0)
            chipInfoAndPage.push_back(request);
    EXPECT_THAT(chipInfoAndPage, ElementsAre("chipinfo 1", "chipinfo 2", "pagedf 2"));
    // Every handle opened and every buffer allocated by the scan must be released by the time it
    // returns.
    EXPECT_EQ(0, Sim.OpenHandles());
    EXPECT_EQ(0, Sim.OutstandingAllocations());
}

// ---- Device-change events and nesting ----------------------------------------------------------

TEST_F(ScanTest, DeviceChangeRescansOnRemovalAndChangedNodesOnly)
{
    AddDisk(BridgeDisk(1, "q949"));
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";

    const struct
    {
        WPARAM event;
        bool scans;
    } cases[] = {
        {DBT_DEVICEREMOVECOMPLETE, true}, {DBT_DEVNODES_CHANGED, true}, {DBT_DEVICEARRIVAL, false},
        {DBT_DEVICEQUERYREMOVE, false},   {DBT_CONFIGCHANGED, false},
    };
    for (const auto& c : cases)
    {
        Sim.ClearRecords();
        // Sent synchronously, so the enumeration count can be read straight after the call.
        SendMessageW(Form->Handle(), WM_DEVICECHANGE, c.event, 0);
        EXPECT_EQ(c.scans ? 1 : 0, Enumerations()) << "event 0x" << std::hex << c.event;
    }
    EXPECT_THAT(DriveItems(), ElementsAre(L"K:\\"));
}

TEST_F(ScanTest, ADeviceNoticeArrivingDuringAScanIsDropped)
{
    std::string path = AddDisk(BridgeDisk(1, "q949"));
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";

    // The notice waits in the queue; the scan handles it while it processes messages. (A removal
    // notice carries a pointer and cannot be posted; the changed-nodes notice can.)
    ASSERT_TRUE(PostMessageW(Form->Handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    EXPECT_TRUE(Scan());
    EXPECT_EQ(1, Enumerations()) << "the nested scan enumerates nothing";
    // Runs the message queue once more to show that the dropped notice left no scan pending.
    Application->ProcessMessages();
    EXPECT_EQ(1, Enumerations()) << "no scan follows the dropped one";
    EXPECT_THAT(DriveItems(), ElementsAre(L"K:\\"));
    EXPECT_FALSE(Form->ScanRunning);

    // The next notice scans again.
    World().disks.clear();
    // With the scan finished, a removal notice scans again and finds the drive box empty.
    SendMessageW(Form->Handle(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    EXPECT_EQ(2, Enumerations());
    EXPECT_THAT(DriveItems(), IsEmpty());
}

// Ends the test program with a message when the calls made during its life have not returned
// within the limit: a scan that enters a lock that was never made ready waits for ever, and a test
// that hangs would otherwise say nothing until its time-out.
class THangWatch
{
public:
    // Manual-reset event, created unsignalled, so once set it stays set for the waiting thread.
    THangWatch(const char* what, DWORD seconds) : what_(what), seconds_(seconds)
    {
        done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &THangWatch::Watch, this, 0, nullptr);
    }
    // Signals the event, then joins the thread before closing either handle, so Watch never waits
    // on a closed handle.
    ~THangWatch()
    {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    THangWatch(const THangWatch&) = delete;
    THangWatch& operator=(const THangWatch&) = delete;

private:
    static DWORD WINAPI Watch(void* self)
    {
        THangWatch* watch = static_cast<THangWatch*>(self);
        // The limit is in milliseconds: 60 seconds waits 60000 ms.
        if (WaitForSingleObject(watch->done_, watch->seconds_ * 1000) == WAIT_TIMEOUT)
        {
            std::fprintf(stderr, "FAIL: %s has not returned after %lu s\n", watch->what_,
                         static_cast<unsigned long>(watch->seconds_));
            std::fflush(stderr);
            // Exit code 1 marks the run as failed even though no test result is written.
            TerminateProcess(GetCurrentProcess(), 1);
        }
        return 0;
    }

    const char* what_;
    DWORD seconds_;
    HANDLE done_;
    HANDLE thread_;
};

TEST_F(ScanTest, ASecondInstanceDropsEveryDeviceChange)
{
    AddDisk(BridgeDisk(1, "q949"));
    AddVolume(kMappedLetter, 1);
    TMainForm* second = NewMainForm(); // the same caption: it hands over to Form and stops
    ASSERT_TRUE(second->IsSecondInstance());
    {
        // Scoped to the two sends only, so the watch ends as soon as both have returned.
        THangWatch watch("a device change to the second instance's window", 60);
        for (WPARAM event : {WPARAM(DBT_DEVNODES_CHANGED), WPARAM(DBT_DEVICEREMOVECOMPLETE)})
            EXPECT_EQ(0, SendMessageW(second->Handle(), WM_DEVICECHANGE, event, 0)) << "event " << event;
    }
    EXPECT_EQ(0, Enumerations()) << "a second instance never scans";
    EXPECT_EQ(kNotFound, second->LabelDiskStatus->Caption())
        << "the caption of the form: a scan would show the empty text of a language never applied";
    EXPECT_EQ(0, second->ComboBoxDiskLetter->Items()->Count());
    delete second;
}

// While it lives, every window created on this thread first sends a device change (changed device
// nodes) to each main window of the thread; Delivered counts those that reached a window whose form
// is attached to it.
class TDeviceChangeOnWindowCreation
{
public:
    TDeviceChangeOnWindowCreation()
    {
        current_ = this;
        // A CBT hook on this thread alone, so hMod can be null and only windows this thread
        // creates trigger it.
        hook_ =
            SetWindowsHookExW(WH_CBT, &TDeviceChangeOnWindowCreation::Hook, nullptr, GetCurrentThreadId());
    }
    ~TDeviceChangeOnWindowCreation()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    TDeviceChangeOnWindowCreation(const TDeviceChangeOnWindowCreation&) = delete;
    TDeviceChangeOnWindowCreation& operator=(const TDeviceChangeOnWindowCreation&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    int Delivered = 0;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // HCBT_CREATEWND arrives before the new window exists, so the main form may still be under
        // construction when it receives the notice.
        if (code == HCBT_CREATEWND && current_)
            EnumThreadWindows(GetCurrentThreadId(), &TDeviceChangeOnWindowCreation::SendTo, 0);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static BOOL CALLBACK SendTo(HWND window, LPARAM)
    {
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        // FromHandle must find a form, so a window with the class name but no attached form gets
        // nothing and is not counted.
        if (std::wstring(className) == L"TMainForm" && TWinControl::FromHandle(window))
        {
            SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
            ++current_->Delivered;
        }
        return TRUE;
    }

    static TDeviceChangeOnWindowCreation* current_;
    HHOOK hook_;
};

// Set only while an instance lives; Hook checks it for null.
TDeviceChangeOnWindowCreation* TDeviceChangeOnWindowCreation::current_ = nullptr;

TEST_F(ScanTest, ADeviceChangeDuringTheStartUpIsDroppedAndLaterOnesScan)
{
    // Deleting the old form makes the next one a first instance again instead of handing over to
    // an existing window.
    delete Form; // the next window is a first instance again
    Form = nullptr;
    MainForm = nullptr;
    AddDisk(BridgeDisk(1, "q949"));
    AddVolume(kMappedLetter, 1);
    {
        THangWatch watch("the start-up of a main window that receives device changes", 60);
        TDeviceChangeOnWindowCreation sender;
        ASSERT_TRUE(sender.Hooked());
        Form = NewMainForm();
        // At least 10 notices must reach the form while it is built, yet none of them may scan.
        EXPECT_GE(sender.Delivered, 10) << "device changes reached the main window while it was built";
    }
    MainForm = Form;
    ASSERT_FALSE(Form->IsSecondInstance());
    EXPECT_EQ(0, Enumerations()) << "no scan runs before the start-up is done";
    // Finishes the start-up; only after it does the device change below scan.
    Form->DoCreate();

    Form->DeviceConfig.Model = "ALL";
    SendMessageW(Form->Handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(1, Enumerations()) << "once started, a device change scans";
    EXPECT_THAT(DriveItems(), ElementsAre(L"K:\\"));
    EXPECT_EQ(kFound, Status());
}

TEST_F(ScanTest, ActivationShowsTheFirstPageAndScans)
{
    AddDisk(BridgeDisk(1, "q949"));
    AddVolume(kMappedLetter, 1);
    Form->DeviceConfig.Model = "ALL";
    // Starts on page 2 so that the switch to page 0 on activation can be seen.
    Form->PageControl1->SetActivePageIndex(2);

    Form->FormActivate(Form);
    EXPECT_EQ(0, Form->PageControl1->ActivePageIndex());
    EXPECT_EQ(1, Enumerations());
    EXPECT_EQ(kFound, Status());
}

} // namespace
} // namespace scantest
