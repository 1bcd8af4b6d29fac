/*
 * Prepares each scan test. It checks that K: answers and Q: does not, writes a fresh data folder
 * and resets the simulated world. It hooks message boxes so each is recorded, then builds the main
 * window, runs its creation handler and gives the copy window a job host. Tear-down deletes the
 * window, clears the prompts and removes the folder. The helpers add disks and volumes to the
 * world, read the drive box, list the requests sent, and count boxes by their text.
 */
#include "tests/devicescan/ScanFixture.h"

#include "app/CopyJobHost.h"
#include "app/DeviceConfig.h"
#include "backup/CopyFileWindow.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/TestFiles.h"

#include <cstring>
#include <new>

namespace scantest
{

using testsupport::ExeFolder;
using testsupport::ScrambledConfig;

namespace
{

const char kCaption[] = "Brisko device scan test";

// The application and the copy window live for the whole test program, as in the program.
class TApplicationEnvironment : public ::testing::Environment
{
public:
    // Runs once for the whole test program; the copy window is owned by Application, so no test
    // deletes it.
    void SetUp() override
    {
        Application->Initialize();
        CopyFileForm = new TCopyFileForm(Application);
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

bool DriveAnswers(char letter)
{
    // Builds a root such as "K:\" as a wide string; a nonzero result means the drive answered the
    // volume query.
    const wchar_t root[] = {wchar_t(letter), L':', L'\\', L'\0'};
    return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

} // namespace

sim::Disk BridgeDisk(int serial, const std::string& chip, std::array<uint8_t, 4> firmware)
{
    sim::ChipInfoFields info;
    // The core is characters 1 to 3 of the chip name, so "A123B" gives "123"; a name shorter than
    // 4 gives "000".
    info.core = chip.size() >= 4 ? chip.substr(1, 3) : "000";
    for (int i = 0; i < 4; ++i)
        info.firmware[i] = firmware[i];
    sim::Disk disk = sim::MakeDisk(sim::UsbDiskPath(serial), 0);
    disk.Chip(chip).StatusWord(0).Info(info).Button(false);
    return disk;
}

TMainForm* NewMainForm()
{
    // The memory is zeroed before construction; if the constructor throws, the raw block is freed
    // and the exception passed on.
    void* memory = ::operator new(sizeof(TMainForm));
    std::memset(memory, 0, sizeof(TMainForm));
    try
    {
        return new (memory) TMainForm(Application);
    }
    catch (...)
    {
        ::operator delete(memory);
        throw;
    }
}

void ScanTest::SetUp()
{
    ASSERT_TRUE(DriveAnswers(kMappedLetter)) << "the test's environment maps " << kMappedLetter << ":";
    ASSERT_FALSE(DriveAnswers(kUnmappedLetter)) << kUnmappedLetter << ": must not answer";

    dataDir_ = ExeFolder() + L"BRKData\\";
    testsupport::RemoveTree(dataDir_);
    ASSERT_TRUE(testsupport::WriteBytes(
        dataDir_ + L"qconfig.inis",
        ScrambledConfig(std::string("MainFormCaption=") + kCaption + "\r\nBtnGpioVisitGapMilSec=0\r\n")));
    // An empty language file gives every text its built-in English.
    ASSERT_TRUE(testsupport::WriteBytes(dataDir_ + L"Language\\English.ini", ""));

    World() = sim::World();
    // Each box is recorded with the window's PreCheckBoxOpen flag. The hook is moved out and
    // cleared before it runs, so a box opened inside it does not run it again. Every box is
    // answered IDOK.
    UserPrompts().MessageW = [this](HWND, const std::wstring& text, const std::wstring&, UINT)
    {
        Boxes.push_back({text, Form && Form->PreCheckBoxOpen});
        if (WhileBoxOpen)
        {
            std::function<void()> inside = std::move(WhileBoxOpen);
            WhileBoxOpen = nullptr;
            inside();
        }
        return IDOK;
    };

    Form = NewMainForm();
    MainForm = Form;
    ASSERT_FALSE(Form->IsSecondInstance());
    Form->DoCreate();
    // The copy window outlives each test and still points at the previous host after tear-down, so
    // that host is deleted only here, when its replacement is made.
    static TMainWindowJobHost* host = nullptr;
    delete host;
    host = new TMainWindowJobHost(Form);
    CopyFileForm->JobHost = host;

    ASSERT_EQ(0, Form->TimerGpioBtn->Interval()) << "the tests tick the button timer themselves";
    TTntListItem* item = Form->ListViewHost->Items()->Add();
    item->SetCaption(L"C:\\Data\\");
    item->SetChecked(true);
    Form->CheckBoxOthersExt->SetChecked(true);
    Form->edtOthersExt->SetText(L"");
    // Requests() and Enumerations() then see only calls made by the test body, not those from
    // window creation.
    Sim.ClearRecords();
}

void ScanTest::TearDown()
{
    delete Form;
    Form = nullptr;
    MainForm = nullptr;
    UserPrompts() = {};
    testsupport::RemoveTree(dataDir_);
}

std::string ScanTest::AddDisk(sim::Disk disk)
{
    disk.number.DeviceNumber = DWORD(World().disks.size() + 1);
    World().disks.push_back(disk);
    return disk.path;
}

void ScanTest::AddVolume(char letter, int diskPosition)
{
    World().volumes.push_back(sim::MakeVolume(letter, DWORD(diskPosition)));
}

std::vector<std::wstring> ScanTest::DriveItems() const
{
    std::vector<std::wstring> items;
    for (int i = 0; i < Form->ComboBoxDiskLetter->Items()->Count(); ++i)
        items.push_back(Form->ComboBoxDiskLetter->Items()->Get(i));
    return items;
}

std::vector<std::string> ScanTest::Requests()
{
    std::vector<std::string> requests;
    for (const sim::PassThroughCall& call : Sim.passThroughs)
    {
        // A request whose path matches no disk is shown as "?"; otherwise it shows the disk's
        // position from 1.
        std::string disk = "?";
        for (size_t i = 0; i < Sim.Config().disks.size(); ++i)
            if (Sim.Config().disks[i].path == call.path)
                disk = std::to_string(i + 1);
        requests.push_back(std::string(sim::RequestName(call.request)) + " " + disk);
    }
    return requests;
}

int ScanTest::Count(const std::wstring& text) const
{
    int n = 0;
    for (const TShownBox& box : Boxes)
        if (box.Text == text)
            ++n;
    return n;
}

int ScanTest::PressesOnAnsweringDrive() const
{
    return Count(L"File Type in Others cannot be empty.");
}

int ScanTest::PressesOnSilentDrive() const
{
    return Count(L"Device disk cannot be accessed.");
}

} // namespace scantest
