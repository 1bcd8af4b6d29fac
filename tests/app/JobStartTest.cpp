// Host folders, the file-type rules, the enabling of Backup and Restore, the job pre-checks and
// the start of a job in the copy window, through the real main window.
#include "tests/app/MainFormFixture.h"

#include "backup/CopyFileWindow.h"

#include <gtest/gtest.h>

#include <map>

using namespace apptest;

namespace
{

// The flags every error box of the job pre-checks and of the host-folder add is expected to carry:
// a task-modal box with the error icon.
const UINT kErrorBoxFlags = MB_TASKMODAL | MB_ICONERROR;

// The first drive letter that nothing answers, as a root ("Q:\").
std::wstring MissingDrive()
{
    // Bit n of the mask stands for drive 'A'+n, so Q is bit 16. The scan runs from Z down to E and
    // returns the first clear bit as a root such as "Q:\"; when E to Z all exist it returns an
    // empty string, which the pre-check test asserts against.
    DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Z'; letter > L'D'; --letter)
        if (!(drives & (1u << (letter - L'A'))))
            return std::wstring(1, letter) + L":\\";
    return L"";
}

// Maps the names the cases use to the form's file-type boxes. A std::map orders its keys
// alphabetically, so CheckedTypes walks its own array to report them in the form's order.
std::map<std::string, TTntCheckBox*> TypeBoxes(TMainForm* f)
{
    return {{"all", f->CheckBoxAllExt},     {"picture", f->CheckBoxPictureExt},
            {"audio", f->CheckBoxAudioExt}, {"video", f->CheckBoxVideoExt},
            {"data", f->CheckBoxDataExt},   {"compress", f->CheckBoxCompressExt},
            {"image", f->CheckBoxImageExt}, {"others", f->CheckBoxOthersExt}};
}

// The checked file-type boxes, in the order of the form.
std::string CheckedTypes(TMainForm* f)
{
    std::string names;
    const char* const order[] = {"all", "picture", "audio", "video", "data", "compress", "image", "others"};
    auto boxes = TypeBoxes(f);
    for (const char* name : order)
        if (boxes[name]->Checked())
            names += std::string(names.empty() ? "" : " ") + name;
    return names;
}

// A click of the user on the box.
void Click(TTntCheckBox* box)
{
    // BM_CLICK makes the control act as if the user clicked it, so the form's own click handling
    // runs rather than a bare change of the check state.
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
}

} // namespace

TEST_F(MainFormTest, OneFileTypeBoxStaysChecked)
{
    struct Case
    {
        std::vector<std::string> clicks;
        std::string expected;
    };
    // With no clicks the default is "all". Clicking the only checked box leaves it checked, as
    // "picture, picture" shows. Clicking a checked box among several unchecks it: "picture audio
    // picture" ends with "audio". Checking "all" clears the others.
    const Case cases[] = {
        {{}, "all"},
        {{"all"}, "all"},
        {{"picture"}, "picture"},
        {{"picture", "picture"}, "picture"},
        {{"others", "others"}, "others"},
        {{"picture", "audio"}, "picture audio"},
        {{"picture", "audio", "picture"}, "audio"},
        {{"picture", "audio", "all"}, "all"},
        {{"video", "data", "compress", "image", "others"}, "video data compress image others"},
    };
    for (const Case& c : cases)
    {
        std::string trace;
        for (const std::string& click : c.clicks)
            trace += click + " ";
        SCOPED_TRACE("clicks: " + trace);
        // Each case starts without Setting.txt, so it begins from the default choice and not from
        // what the previous case saved.
        testsupport::RemoveTree(DataPath(L"Setting.txt"));
        TMainForm* f = Start();
        auto boxes = TypeBoxes(f);
        for (const std::string& click : c.clicks)
            Click(boxes[click]);
        EXPECT_EQ(c.expected, CheckedTypes(f));

        // Every click saved the choice it left.
        Stop();
        // The new form reads Setting.txt back, so the same result after the restart shows that the
        // clicks saved their choice.
        f = Start();
        EXPECT_EQ(c.expected, CheckedTypes(f)) << "after a new start";
    }
}

TEST_F(MainFormTest, BackupAndRestoreAreEnabledByDriveAndCheckMarks)
{
    struct Case
    {
        const char* name;
        int letters;
        int selected;
        std::vector<bool> host, device;
        bool backup, restore;
    };
    // Across these cases Backup is enabled only with a drive selected and at least one checked
    // host entry. Restore follows a checked device entry while at least one drive is listed, even
    // with none selected, and stays disabled when no drive is listed.
    const Case cases[] = {
        {"nothing", 0, -1, {}, {}, false, false},
        {"a drive selected, no host folder", 1, 0, {}, {true}, false, true},
        {"a drive selected, host folders unchecked", 1, 0, {false, false}, {false}, false, false},
        {"a drive selected, one host folder checked", 2, 1, {false, true}, {}, true, false},
        {"drives listed, none selected", 2, -1, {true}, {true}, false, true},
        {"no drive listed", 0, -1, {true}, {true}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TMainForm* f = Start();
        for (int i = 0; i < c.letters; ++i)
            f->ComboBoxDiskLetter->Items()->Add(std::wstring(1, wchar_t(L'E' + i)) + L":\\");
        f->ComboBoxDiskLetter->SetItemIndex(c.selected);
        for (size_t i = 0; i < c.host.size(); ++i)
            AddEntry(f->ListViewHost, L"C:\\h" + std::to_wstring(i) + L"\\", c.host[i]);
        for (size_t i = 0; i < c.device.size(); ++i)
            AddEntry(f->ListViewDevice, L"E:\\Backup\\C\\d" + std::to_wstring(i) + L"\\", c.device[i]);
        // Both buttons are recomputed after the drive list and the entries are in place, so the
        // expectations read the state these inputs give.
        UpdateBackupButton(f);
        UpdateRestoreButton(f);
        EXPECT_EQ(c.backup, f->btnBackup->Enabled());
        EXPECT_EQ(c.restore, f->btnRestore->Enabled());
    }
}

// Unlike the previous test, no update call is made here: the check marks alone must switch the
// buttons.
TEST_F(MainFormTest, CheckMarksOfTheListsUpdateTheButtonsAtOnce)
{
    TMainForm* f = Start();
    f->ComboBoxDiskLetter->Items()->Add(L"E:\\");
    f->ComboBoxDiskLetter->SetItemIndex(0);
    AddEntry(f->ListViewHost, L"C:\\a\\", false);
    AddEntry(f->ListViewDevice, L"E:\\Backup\\C\\a\\", false);
    EXPECT_FALSE(f->btnBackup->Enabled());
    EXPECT_FALSE(f->btnRestore->Enabled());

    f->ListViewHost->Items()->Item(0)->SetChecked(true);
    EXPECT_TRUE(f->btnBackup->Enabled());
    f->ListViewDevice->Items()->Item(0)->SetChecked(true);
    EXPECT_TRUE(f->btnRestore->Enabled());
    f->ListViewHost->Items()->Item(0)->SetChecked(false);
    EXPECT_FALSE(f->btnBackup->Enabled());
}

TEST_F(MainFormTest, PreChecksRefuseAJobWithTheirErrorBox)
{
    const std::wstring missing = MissingDrive();
    // Without a free drive letter the unanswered-drive cases cannot be built, so the test stops
    // here.
    ASSERT_FALSE(missing.empty());
    struct Case
    {
        const char* name;
        std::vector<std::wstring> letters;
        int selected;
        bool others;
        std::wstring ext;
        bool expected;
        std::wstring box; // empty: none
    };
    // The cases fix the order and limits of the checks. With no drive listed or selected the job
    // is refused without a box. A drive that does not answer gives its box. With Others checked,
    // empty text is refused, 127 units pass and 128 are refused, while blanks alone pass. Without
    // Others the text is not looked at, even at 300 units. The last case shows only the drive box
    // when both checks would fail.
    const Case cases[] = {
        {"no drive listed", {}, -1, false, L"", false, L""},
        {"no drive selected", {L"C:\\"}, -1, false, L"", false, L""},
        {"a drive that does not answer", {missing}, 0, false, L"", false, L"Device disk cannot be accessed."},
        {"a drive that answers", {L"C:\\"}, 0, false, L"", true, L""},
        {"own extensions empty", {L"C:\\"}, 0, true, L"", false, L"File Type in Others cannot be empty."},
        {"own extensions of 127 units", {L"C:\\"}, 0, true, std::wstring(127, L'x'), true, L""},
        {"own extensions of 128 units",
         {L"C:\\"},
         0,
         true,
         std::wstring(128, L'x'),
         false,
         L"Number of File Type in Others is too much."},
        {"own extensions of blanks only", {L"C:\\"}, 0, true, L"   ", true, L""},
        {"own extensions not chosen", {L"C:\\"}, 0, false, std::wstring(300, L'x'), true, L""},
        {"the drive is checked before the extensions",
         {missing},
         0,
         true,
         L"",
         false,
         L"Device disk cannot be accessed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::RemoveTree(DataPath(L"Setting.txt"));
        TMainForm* f = Start();
        for (const std::wstring& letter : c.letters)
            f->ComboBoxDiskLetter->Items()->Add(letter);
        f->ComboBoxDiskLetter->SetItemIndex(c.selected);
        f->CheckBoxOthersExt->SetChecked(c.others);
        f->edtOthersExt->SetText(c.ext);
        // Boxes shown while the form starts are dropped, so only those of CanStartCopy are
        // counted.
        Boxes.clear();

        EXPECT_EQ(c.expected, CanStartCopy(f));
        if (c.box.empty())
        {
            EXPECT_TRUE(Boxes.empty());
        }
        else
        {
            ASSERT_EQ(1u, Boxes.size());
            EXPECT_EQ(c.box, Boxes[0].Text);
            EXPECT_EQ(L"Error", Boxes[0].Caption);
            EXPECT_EQ(kErrorBoxFlags, Boxes[0].Flags);
            // PreCheckMarked is taken by the fixture's message hook while the box is open.
            EXPECT_TRUE(Boxes[0].PreCheckMarked) << "the button poll must wait while the box is open";
        }
        // Whatever the outcome, the mark must be cleared again once the checks return.
        EXPECT_FALSE(f->PreCheckBoxOpen);
    }
}

TEST_F(MainFormTest, WithoutLanguageTextsTheBoxesShowOnlyTheirComposedParts)
{
    // Without the language file every text from it is empty, so the refusal for a folder on a
    // listed drive shows only the drive root and the closing period, and an empty caption.
    testsupport::RemoveTree(DataPath(L"Language\\English.ini"));
    TMainForm* f = Start();
    f->ComboBoxDiskLetter->Items()->Add(L"E:\\");
    NextFolder = L"E:\\Photos";
    f->btnHostAdd->Click();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(L"E:\\.", Boxes[0].Text);
    EXPECT_EQ(L"", Boxes[0].Caption);
}

// All steps share one form, so each step's list is the whole list expected so far.
TEST_F(MainFormTest, AddingHostFolders)
{
    TMainForm* f = Start();
    f->ComboBoxDiskLetter->Items()->Add(L"E:\\");
    f->ComboBoxDiskLetter->Items()->Add(L"F:\\");

    struct Step
    {
        std::wstring chosen; // empty: the browser is cancelled
        std::vector<TPathEntry> list;
        std::wstring box;
    };
    // Steps in turn: a missing trailing backslash is added; an exact duplicate is refused with a
    // box; the comparison is case-sensitive, so "c:\data\" is a new entry; a subfolder of a listed
    // folder is accepted; a folder on a listed drive (F:) is refused; a drive root is kept as
    // "C:\"; a cancelled browser changes nothing and shows no box.
    const Step steps[] = {
        {L"C:\\Data", {{true, L"C:\\Data\\"}}, L""},
        {L"C:\\Data\\", {{true, L"C:\\Data\\"}}, L"C:\\Data\\has already added."},
        {L"c:\\data\\", {{true, L"C:\\Data\\"}, {true, L"c:\\data\\"}}, L""},
        {L"C:\\Data\\Sub", {{true, L"C:\\Data\\"}, {true, L"c:\\data\\"}, {true, L"C:\\Data\\Sub\\"}}, L""},
        {L"F:\\Photos",
         {{true, L"C:\\Data\\"}, {true, L"c:\\data\\"}, {true, L"C:\\Data\\Sub\\"}},
         L"You cannot select USB Device disk F:\\."},
        {L"C:\\",
         {{true, L"C:\\Data\\"}, {true, L"c:\\data\\"}, {true, L"C:\\Data\\Sub\\"}, {true, L"C:\\"}},
         L""},
        {L"",
         {{true, L"C:\\Data\\"}, {true, L"c:\\data\\"}, {true, L"C:\\Data\\Sub\\"}, {true, L"C:\\"}},
         L""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE("chosen: " + testsupport::Narrow(step.chosen));
        const std::string before = ReadData(L"Host.txt");
        // Host.txt is removed so that its presence afterwards proves a save in this step; when
        // nothing was saved, the earlier bytes are written back for the next steps.
        testsupport::RemoveTree(DataPath(L"Host.txt"));
        Boxes.clear();
        Browsed.clear();
        NextFolder = step.chosen;
        CancelBrowser = step.chosen.empty();

        f->btnHostAdd->Click();

        ASSERT_EQ(1u, Browsed.size());
        EXPECT_EQ(L"Select a new folder for Backup", Browsed[0]);
        EXPECT_EQ(step.list, Entries(f->ListViewHost));
        if (step.box.empty())
        {
            EXPECT_TRUE(Boxes.empty());
        }
        else
        {
            ASSERT_EQ(1u, Boxes.size());
            EXPECT_EQ(step.box, Boxes[0].Text);
            EXPECT_EQ(L"Error", Boxes[0].Caption);
            EXPECT_EQ(kErrorBoxFlags, Boxes[0].Flags);
        }
        // A folder counts as added only when the browser was not cancelled and no error box was
        // shown.
        const bool added = step.box.empty() && !step.chosen.empty();
        bool saved = false;
        std::string after = ReadData(L"Host.txt", &saved);
        EXPECT_EQ(added, saved) << "saved exactly when a folder was added";
        if (added)
            EXPECT_EQ(PathListBytes(step.list), after);
        else
            WriteData(L"Host.txt", before);
    }
}

TEST_F(MainFormTest, AFolderOfTheEnclosureIsAcceptedOnceItsDriveIsGone)
{
    TMainForm* f = Start();
    f->ComboBoxDiskLetter->Items()->Add(L"E:\\");
    NextFolder = L"E:\\Photos\\";
    f->btnHostAdd->Click();
    EXPECT_EQ(0, f->ListViewHost->Items()->Count());
    f->ComboBoxDiskLetter->Items()->Clear();
    f->btnHostAdd->Click();
    // NextFolder still names the same folder; with the drive list cleared the second click accepts
    // it.
    EXPECT_EQ((std::vector<TPathEntry>{{true, L"E:\\Photos\\"}}), Entries(f->ListViewHost));
}

TEST_F(MainFormTest, DeletingHostFolders)
{
    TMainForm* f = Start();
    AddEntry(f->ListViewHost, L"C:\\a\\", true);
    AddEntry(f->ListViewHost, L"C:\\b\\", false);
    AddEntry(f->ListViewHost, L"C:\\c\\", true);
    EXPECT_FALSE(f->btnHostDel->Enabled()) << "disabled until a selection";

    f->ListViewHost->Items()->Item(1)->SetSelected(true);
    EXPECT_TRUE(f->btnHostDel->Enabled());

    // The Delete key with a modifier held does nothing.
    WORD key = VK_DELETE;
    // A held Ctrl, and Backspace without a modifier, both leave the selected entry in place.
    f->ListViewHostKeyUp(f->ListViewHost, key, ssCtrl);
    EXPECT_EQ(3, f->ListViewHost->Items()->Count());
    key = VK_BACK;
    f->ListViewHostKeyUp(f->ListViewHost, key, 0);
    EXPECT_EQ(3, f->ListViewHost->Items()->Count());

    key = VK_DELETE;
    // A plain Delete removes the selected second entry and saves the rest to Host.txt at once.
    f->ListViewHostKeyUp(f->ListViewHost, key, 0);
    EXPECT_EQ((std::vector<TPathEntry>{{true, L"C:\\a\\"}, {true, L"C:\\c\\"}}), Entries(f->ListViewHost));
    EXPECT_EQ(PathListBytes({{true, L"C:\\a\\"}, {true, L"C:\\c\\"}}), ReadData(L"Host.txt"));

    // Several selected entries go at once.
    f->ListViewHost->Items()->Item(0)->SetSelected(true);
    // Both remaining entries are selected, so one click of the button removes them both.
    f->ListViewHost->Items()->Item(1)->SetSelected(true);
    f->btnHostDel->Click();
    EXPECT_EQ(0, f->ListViewHost->Items()->Count());
    // An empty list is saved as the UTF-16 byte-order mark alone.
    EXPECT_EQ("\xFF\xFE", ReadData(L"Host.txt"));

    // Without a selection the key is refused while the button is disabled.
    f->btnHostDel->SetEnabled(false);
    // The new entry is added with the button already disabled and then deselected, so the Delete
    // below meets neither a selection nor an enabled button.
    AddEntry(f->ListViewHost, L"C:\\d\\", true);
    f->ListViewHost->Items()->Item(0)->SetSelected(false);
    f->btnHostDel->SetEnabled(false);
    key = VK_DELETE;
    f->ListViewHostKeyUp(f->ListViewHost, key, 0);
    EXPECT_EQ(1, f->ListViewHost->Items()->Count());
}

TEST_F(MainFormTest, BackupAndRestoreRunInTheCopyWindowAndSaveAfterwards)
{
    // Texts that differ from the copy window's own captions.
    WriteData(
        L"Language\\English.ini",
        Utf16Bytes(
            L"\nCFW_Pausebtn=Pause!\nCFW_Cancelbtn=Cancel!\nCFW_Restartbtn=Restart!\nCFW_Closebtn=Close!\n"));
    // The language file above gives the copy window's buttons captions of its own, so the checks
    // below show they come from that file.
    TMainForm* f = Start();
    f->ComboBoxDiskLetter->Items()->Add(L"N:\\");
    f->ComboBoxDiskLetter->SetItemIndex(0);
    testsupport::TempDir host(L"host");
    // The expected copy path drops the colon after the drive letter, so the host path must start
    // "X:". For example, a host of "C:\t\host\" is copied to "N:\Backup\C\t\host\".
    ASSERT_EQ(L':', host.Path()[1]);
    ASSERT_TRUE(testsupport::WriteBytes(host / L"photo.jpg", "jpeg"));
    AddEntry(f->ListViewHost, L"C:\\not checked\\", false);
    AddEntry(f->ListViewHost, host.Path(), true);
    AddEntry(f->ListViewDevice, L"N:\\Backup\\C\\old\\", true);
    // Device.txt is removed so that finding it later shows it was written after the job.
    testsupport::RemoveTree(DataPath(L"Device.txt"));

    f->btnBackupClick(f->btnBackup);

    // One unchecked entry for the folder the backup copied, stored in Device.txt.
    const std::wstring copied = L"N:\\Backup\\" + host.Path().substr(0, 1) + host.Path().substr(2);
    EXPECT_EQ("jpeg", testsupport::ReadBytes(copied + L"photo.jpg"));
    // The old device entry is gone and the only entry is the copied folder, unchecked. The
    // unchecked host entry was not copied.
    EXPECT_EQ((std::vector<TPathEntry>{{false, copied}}), Entries(f->ListViewDevice));
    EXPECT_EQ(PathListBytes({{false, copied}}), ReadData(L"Device.txt")) << "saved after the job";
    testsupport::RemoveTree(L"N:\\Backup\\");

    // After the job the copy window is no longer showing. It keeps the kind of job, the test
    // caption and the captions from the language file.
    EXPECT_FALSE(CopyFileForm->Showing());
    EXPECT_TRUE(CopyFileForm->IsBackup);
    EXPECT_EQ(testsupport::Widen(kTestCaption), CopyFileForm->Caption());
    EXPECT_EQ(L"Pause!", CopyFileForm->btnPause->Caption());
    EXPECT_EQ(L"Cancel!", CopyFileForm->btnCancel->Caption());
    EXPECT_EQ(L"Close!", CopyFileForm->btnClose->Caption());
    EXPECT_EQ(L"Restart!", CopyFileForm->btnRestart->Caption());

    f->ListViewDevice->Items()->Clear();
    AddEntry(f->ListViewDevice, L"N:\\Backup\\C\\old\\", false);
    testsupport::RemoveTree(DataPath(L"Device.txt"));
    // A restore of an unchecked device entry leaves the list as it was and still saves Device.txt
    // afterwards.
    f->btnRestoreClick(f->btnRestore);
    EXPECT_FALSE(CopyFileForm->IsBackup);
    EXPECT_EQ((std::vector<TPathEntry>{{false, L"N:\\Backup\\C\\old\\"}}), Entries(f->ListViewDevice));
    EXPECT_EQ(PathListBytes({{false, L"N:\\Backup\\C\\old\\"}}), ReadData(L"Device.txt"));
}
