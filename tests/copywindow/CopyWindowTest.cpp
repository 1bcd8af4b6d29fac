// The copy window running real jobs: trees in temporary folders are backed up to the drive U:
// and restored from it, while a script clicks the buttons and hooks answer the questions.
#include "tests/copywindow/CopyWindowFixture.h"

#include "backup/TimeEstimate.h"

#include <gmock/gmock.h>

using namespace copywindow;
using ::testing::ElementsAre;
using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::ReadBytes;

namespace
{

class TTestMainForm : public TTntForm
{
public:
    // A minimal main window, so that the copy window is not the application's first form.
    explicit TTestMainForm(TComponent* Owner) : TTntForm(Owner, "TTestMainForm") {}
};
TTestMainForm* TestMainForm = nullptr;

// The program's start: the application, a main window, then the copy window.
class CopyWindowEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Runs once before any test; SetUp takes the CopyFileForm created here.
        Application->Initialize();
        Application->CreateForm(TestMainForm);
        Application->CreateForm(CopyFileForm);
    }
};
// Registering the environment at static initialization means gtest runs its SetUp before the first
// test; gtest owns the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new CopyWindowEnvironment);

std::vector<std::wstring> ListBoxLines(TTntListBox* box)
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < box->Items()->Count(); ++i)
        lines.push_back(box->Items()->Get(i));
    return lines;
}

std::string Big(size_t bytes, char fill)
{
    return std::string(bytes, fill);
}

// A finished job waits 3000 ms with its finish status up, then closes by itself.
void ExpectClosedAfterThreeSeconds(const TJobEnd& end)
{
    // Finished is judged by the status caption after the window has closed.
    EXPECT_TRUE(end.Finished) << "the job did not show its finish";
    // Exactly one such wait, so the window neither closed early nor waited twice.
    EXPECT_EQ(end.CloseWaits, 1) << "waits of 3000 ms before the finished window closed";
}

// A copy phase cancelled with Yes still writes its end state, then closes at once.
void ExpectClosedAtOnce(const TJobEnd& end)
{
    EXPECT_TRUE(end.Finished) << "the copy phase did not write its end state";
    EXPECT_EQ(end.CloseWaits, 0) << "a cancelled job waited before it closed";
}

} // namespace

// ---- Whole jobs ---------------------------------------------------------------------------

TEST_F(CopyWindowTest, BackupOfTwoTickedFoldersCopiesBothInListOrderAndCloses)
{
    std::wstring a = NewHostFolder(L"a");
    std::wstring skipped = NewHostFolder(L"skip");
    std::wstring b = NewHostFolder(L"b");
    WriteTree(a, {{L"one.txt", "first"}, {L"sub\\two.jpg", Big(2500, 'j')}, {L"NOEXT", "x"}});
    WriteTree(skipped, {{L"never.txt", "no"}});
    WriteTree(b, {{L"three.doc", Big(1000, 'd')}});
    AddHost(a, true);
    AddHost(skipped, false);
    AddHost(b, true);
    // A stale entry that is ticked: the backup must replace the device list with one unticked
    // entry per copied folder.
    host.Device = {{L"U:\\Backup\\C\\old\\", true}}; // rebuilt by the backup

    TJobEnd end = RunJob(true);

    for (const wchar_t* file : {L"one.txt", L"sub\\two.jpg", L"NOEXT"})
        EXPECT_EQ(ReadBytes(OnUsb(a + file)), ReadBytes(a + file)) << Narrow(file);
    EXPECT_EQ(ReadBytes(OnUsb(b + L"three.doc")), Big(1000, 'd'));
    EXPECT_FALSE(FileExists(OnUsb(skipped))) << "an unticked folder was copied";
    // The job's disk probe writes this file on the USB root, and it must be gone at the end.
    EXPECT_FALSE(FileExists(L"U:\\temp.~txt")) << "the probe file stayed";
    EXPECT_THAT(host.Device,
                ElementsAre(TTestJobHost::Entry{OnUsb(a), false}, TTestJobHost::Entry{OnUsb(b), false}));

    // The three files of a and the one of b; the unticked folder adds nothing.
    EXPECT_EQ(FilesToCopy, 4u);
    // "first" is 5 bytes and NOEXT holds 1, together with two.jpg's 2500 and three.doc's 1000.
    EXPECT_EQ(BytesToCopy, 5u + 2500 + 1 + 1000);
    EXPECT_EQ(FilesDone, 4u);
    EXPECT_EQ(BytesDone, BytesToCopy);
    EXPECT_EQ(form->Panel->Caption(), L"Backup from Host to USB Device");
    EXPECT_EQ(form->LabelStatus->Caption(), L"Backup has finished.");
    EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 4");
    EXPECT_EQ(form->LabelFinishedFiles->Caption(), L"Finished Files: 4");
    EXPECT_EQ(form->LabelTimeLeft->Caption(), L"Time Left: 00:00:00");
    EXPECT_EQ(form->CGaugeTotal->Progress(), 100);
    // The failure list stays empty when nothing failed.
    EXPECT_EQ(form->ListBoxFiles->Items()->Count(), 0);
    EXPECT_TRUE(form->btnClose->Visible());
    EXPECT_FALSE(form->btnCancel->Visible());
    EXPECT_FALSE(form->btnPause->Visible());
    EXPECT_FALSE(form->btnRestart->Visible());
    EXPECT_FALSE(form->TimerSpent->Enabled() || form->TimerScanFile->Enabled() ||
                 form->TimerCopyFile->Enabled());
    // A clean backup asks no question.
    EXPECT_TRUE(asked.empty());
    ExpectClosedAfterThreeSeconds(end);
}

// Another program taking the foreground and giving it back re-activates the window; while the
// finished job waits to close, that must not start a second job over the first one's results.
TEST_F(CopyWindowTest, ReactivationDuringTheClosingWaitStartsNoSecondJob)
{
    std::wstring a = NewHostFolder(L"ra");
    WriteTree(a, {{L"one.txt", "first"}, {L"two.txt", "second"}});
    AddHost(a, true);

    // Into the closing wait, after the job's last message processing.
    bool posted = false;
    // Runs inside the skipped 3000 ms wait. The posted WM_ACTIVATE is handled after the wait, when
    // the window is about to close.
    duringCloseWait = [this, &posted]
    {
        PostMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        posted = true;
    };

    TJobEnd end = RunJob(true);

    ASSERT_TRUE(posted) << "the job never waited to close";
    // A second job would scan the same folder again and count its two files anew.
    EXPECT_EQ(FilesToCopy, 2u) << "a second job ran and counted again";
    EXPECT_EQ(FilesDone, 2u);
    EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 2");
    ExpectClosedAfterThreeSeconds(end);
}

TEST_F(CopyWindowTest, RestoreCopiesTheTickedBackupFoldersBackToTheirHostFolders)
{
    std::wstring a = NewHostFolder(L"r");
    WriteTree(a, {{L"keep.txt", "kept"}, {L"deep\\lost.txt", "restored"}});
    AddHost(a, true);
    // The first job backs the folder up and leaves one unticked device entry, which is then ticked
    // for the restore.
    RunJob(true);
    ASSERT_EQ(host.Device.size(), 1u);
    // Only this file now differs from its backup, so the restore has exactly one file to copy.
    DeleteFileW((a + L"deep\\lost.txt").c_str());
    host.Device[0].Checked = true;

    RunJob(false);

    EXPECT_EQ(ReadBytes(a + L"deep\\lost.txt"), "restored");
    EXPECT_EQ(FilesToCopy, 1u) << "only the missing file differs";
    EXPECT_EQ(host.Device.size(), 1u) << "a restore leaves the backup-folder list alone";
    EXPECT_EQ(form->Panel->Caption(), L"Restore from USB Device to Host");
    EXPECT_EQ(form->LabelStatus->Caption(), L"Restore has finished.");
}

TEST_F(CopyWindowTest, NoTickedFolderFinishesAtOnceWithNothingCounted)
{
    std::wstring a = NewHostFolder(L"n");
    WriteTree(a, {{L"x.txt", "x"}});
    AddHost(a, false);

    TJobEnd end = RunJob(true);

    // Unticked host folders get no backup folder at all.
    EXPECT_FALSE(FileExists(OnUsb(a)));
    EXPECT_TRUE(host.Device.empty());
    EXPECT_EQ(FilesToCopy, 0u);
    EXPECT_EQ(FilesDone, 0u);
    EXPECT_EQ(form->LabelStatus->Caption(), L"Backup has finished.");
    EXPECT_EQ(form->LabelFinishedFiles->Caption(), L"Finished Files : 0");
    ExpectClosedAfterThreeSeconds(end);
}

TEST_F(CopyWindowTest, NothingDifferingStillWalksEachFolderAndShowsTheGaugeFull)
{
    std::wstring a = NewHostFolder(L"same");
    WriteTree(a, {{L"x.txt", "x"}, {L"y.txt", Big(3000, 'y')}});
    AddHost(a, true);
    // The first run copies both files, so on the second run nothing differs.
    RunJob(true);
    ASSERT_EQ(FilesDone, 2u);

    TJobEnd end = RunJob(true);

    // Nothing is copied, yet the folder is still walked and listed, and both gauges show 100.
    EXPECT_EQ(FilesToCopy, 0u);
    EXPECT_EQ(FilesDone, 0u);
    EXPECT_EQ(host.Device.size(), 1u);
    EXPECT_EQ(form->CGaugeTotal->Progress(), 100);
    EXPECT_EQ(form->ProgressBarSingle->Position(), 100);
    EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 0");
    ExpectClosedAfterThreeSeconds(end);
}

// ---- Cancel, pause and restart ------------------------------------------------------------

struct AnswerCase
{
    const char* Name;
    int Answer;
};

class CancelWhileScanning : public CopyWindowTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(CancelWhileScanning, AsksThenGoesOnOrClosesWithoutCopying)
{
    const AnswerCase& c = GetParam();
    std::wstring a = NewHostFolder(L"cs");
    WriteTree(a, {{L"held.txt", "1"}, {L"b.txt", "2"}, {L"c.txt", "3"}});
    AddHost(a, true);
    // The scan worker is held at its first comparison until the question is answered.
    FileCallHooks().AttributesGate.Arm(a);
    script->Then(
        "scan worker held", [] { return FileCallHooks().AttributesGate.WasReached(); }, [] {});
    // The scan display: files met so far (the held one), files to copy so far (none yet).
    script->Then(
        "scan display", [this] { return form->LabelStatus->Caption() == L"1 files have been scanned."; },
        [this]
        {
            SaveScreenshot(form->Handle(), "copywindow_scanning");
            EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 0");
            // The interval is read while the scan runs; the test expects 200 ms.
            EXPECT_EQ(form->TimerScanFile->Interval(), 200u) << "the scan display ticks every 200 ms";
            // The click shows the question while the worker is still held.
            Click(form->btnCancel);
        });
    AnswerNext(c.Answer,
               [this](const TAskedBox& box)
               {
                   EXPECT_EQ(box.Text, L"Cancel the scanning?");
                   EXPECT_EQ(box.Caption, L"Question");
                   EXPECT_EQ(box.Flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO));
                   // The scan display keeps its timer running while the box is up.
                   EXPECT_TRUE(form->TimerScanFile->Enabled())
                       << "the scan display goes on during the question";
                   // Opened during the question, so whichever the answer, the held worker can go
                   // on or end.
                   FileCallHooks().AttributesGate.Open();
               });

    TJobEnd end = RunJob(true);

    if (c.Answer == IDNO)
    {
        // With No, all three files are scanned and copied.
        EXPECT_EQ(FilesToCopy, 3u) << "the scan resumes where it was held";
        EXPECT_EQ(FilesDone, 3u);
        EXPECT_EQ(ReadBytes(OnUsb(a + L"c.txt")), "3");
        ExpectClosedAfterThreeSeconds(end);
    }
    else
    {
        EXPECT_FALSE(FileExists(OnUsb(a))) << "a cancelled scan copies nothing";
        EXPECT_TRUE(host.Device.empty());
        EXPECT_FALSE(end.Finished) << "a cancelled job shows no finish status";
        EXPECT_EQ(end.CloseWaits, 0);
        // A cancelled scan leaves the cancel flag cleared.
        EXPECT_FALSE(form->CancelRequested);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelWhileScanning,
                         ::testing::Values(AnswerCase{"No", IDNO}, AnswerCase{"Yes", IDYES}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.Name; });

class CancelWhileCopying : public CopyWindowTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(CancelWhileCopying, AsksWithTheTimersStoppedThenResumesOrKeepsThePreviousVersion)
{
    const AnswerCase& c = GetParam();
    std::wstring first = NewHostFolder(L"c1");
    std::wstring second = NewHostFolder(L"c2");
    WriteTree(first, {{L"small.txt", "copied before"}});
    // 3 << 20 is 3 MiB, large enough to hold the copy between two writes.
    WriteTree(second, {{L"big.bin", Big(3 << 20, 'n')}});
    AddHost(first, true);
    AddHost(second, true);
    // The last backup holds an older big.bin.
    ASSERT_TRUE(testsupport::WriteBytes(OnUsb(second + L"big.bin"), "previous version"));
    // The copying worker is held in the middle of big.bin; the display goes on meanwhile.
    FileCallHooks().WriteGate.Arm(OnUsb(second).substr(2));
    script->Then(
        "copy held mid-file", [] { return FileCallHooks().WriteGate.WasReached(); }, [] {});
    // 400 ms after the hold, the display timers have run at least once.
    script->After("display updated", 400,
                  [this, second]
                  {
                      SaveScreenshot(form->Handle(), "copywindow_copying");
                      EXPECT_EQ(form->LabelStatus->Caption(), L"Backup " + second + L"big.bin");
                      EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 2");
                      // small.txt in the first folder was done before big.bin started.
                      EXPECT_EQ(form->LabelFinishedFiles->Caption(), L"Finished Files: 1");
                      EXPECT_GT(form->CGaugeTotal->Progress(), 0);
                      EXPECT_LT(form->CGaugeTotal->Progress(), 100);
                      // The single-file bar follows the engine's own copy progress.
                      EXPECT_EQ(form->ProgressBarSingle->Position(), GetCopyProgress());
                      Click(form->btnCancel);
                  });
    AnswerNext(c.Answer,
               [this](const TAskedBox& box)
               {
                   EXPECT_EQ(box.Text, L"Cancel the copying?");
                   EXPECT_EQ(box.Caption, L"Question");
                   EXPECT_EQ(box.Flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO));
                   // Unlike the scan, the copy's timers are stopped while the question is up.
                   EXPECT_FALSE(form->TimerSpent->Enabled());
                   EXPECT_FALSE(form->TimerCopyFile->Enabled());
                   FileCallHooks().WriteGate.Open();
               });

    TJobEnd end = RunJob(true);

    EXPECT_EQ(ReadBytes(OnUsb(first + L"small.txt")), "copied before");
    EXPECT_THAT(host.Device, ElementsAre(TTestJobHost::Entry{OnUsb(first), false},
                                         TTestJobHost::Entry{OnUsb(second), false}));
    if (c.Answer == IDNO)
    {
        // With No, the held copy goes on and replaces the old version completely.
        EXPECT_EQ(ReadBytes(OnUsb(second + L"big.bin")), Big(3 << 20, 'n'));
        EXPECT_EQ(FilesDone, 2u);
        ExpectClosedAfterThreeSeconds(end);
    }
    else
    {
        // With Yes, the half-written copy is not moved over the previous backup.
        EXPECT_EQ(ReadBytes(OnUsb(second + L"big.bin")), "previous version")
            << "the cancelled copy replaced the last backup's version";
        EXPECT_EQ(FilesDone, 1u);
        ExpectClosedAtOnce(end);
    }
    // Nothing but the file itself is left in its folder.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((OnUsb(second) + L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int entries = 0;
    do
        ++entries;
    while (FindNextFileW(search, &found));
    FindClose(search);
    // No temporary copy of big.bin is left behind, whichever the answer.
    EXPECT_EQ(entries, 3) << "., .. and big.bin";
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelWhileCopying,
                         ::testing::Values(AnswerCase{"No", IDNO}, AnswerCase{"Yes", IDYES}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.Name; });

TEST_F(CopyWindowTest, PausedJobStaysPausedAfterCancelNoAndStopsOnCancelYes)
{
    std::wstring a = NewHostFolder(L"p");
    WriteTree(a, {{L"big.bin", Big(3 << 20, 'p')}});
    AddHost(a, true);
    ASSERT_TRUE(testsupport::WriteBytes(OnUsb(a + L"big.bin"), "previous version"));
    // Holds the first write into a's backup folder.
    FileCallHooks().WriteGate.Arm(OnUsb(a).substr(2));
    int progressAtPause = -1;

    script->Then(
        "copy held mid-file", [] { return FileCallHooks().WriteGate.WasReached(); },
        [this]
        {
            // Pause is clicked while the worker is still held. Opening the gate next lets it reach
            // the pause, where it sleeps instead of copying on.
            Click(form->btnPause);
            EXPECT_TRUE(form->btnRestart->Visible());
            EXPECT_FALSE(form->btnPause->Visible());
            EXPECT_FALSE(form->TimerSpent->Enabled() || form->TimerCopyFile->Enabled());
            FileCallHooks().WriteGate.Open();
        });
    script->After("paused a while", 300,
                  [this, &progressAtPause]
                  {
                      SaveScreenshot(form->Handle(), "copywindow_paused");
                      // The progress at the pause; it must not change while the job stays paused.
                      progressAtPause = GetCopyProgress();
                      Click(form->btnCancel);
                  });
    // Answers the first Cancel with No, so the job must stay paused.
    AnswerNext(IDNO);
    script->After("still paused", 300,
                  [this, &progressAtPause]
                  {
                      // No must keep the pause, not resume the copy.
                      EXPECT_TRUE(form->btnRestart->Visible()) << "No keeps a paused job paused";
                      EXPECT_FALSE(form->btnPause->Visible());
                      EXPECT_FALSE(form->TimerSpent->Enabled() || form->TimerCopyFile->Enabled());
                      EXPECT_EQ(GetCopyProgress(), progressAtPause) << "the paused copy went on";
                      Click(form->btnCancel);
                  });
    // The second Cancel is answered Yes while the worker still exists, which stops it.
    AnswerNext(IDYES, [this](const TAskedBox&) { EXPECT_NE(form->CopyThread, nullptr); });

    ExpectClosedAtOnce(RunJob(true));

    // Stopped mid-file, so the previous version stays in place.
    EXPECT_EQ(ReadBytes(OnUsb(a + L"big.bin")), "previous version");
    EXPECT_EQ(FilesDone, 0u);
    // The worker is gone once the window has closed.
    EXPECT_EQ(form->CopyThread, nullptr);
}

TEST_F(CopyWindowTest, RestartResumesAPausedCopy)
{
    std::wstring a = NewHostFolder(L"rs");
    WriteTree(a, {{L"big.bin", Big(3 << 20, 'r')}});
    AddHost(a, true);
    // Held at the first write, then paused; Restart must resume it to the end.
    FileCallHooks().WriteGate.Arm(OnUsb(a).substr(2));
    script->Then(
        "copy held mid-file", [] { return FileCallHooks().WriteGate.WasReached(); },
        [this]
        {
            Click(form->btnPause);
            FileCallHooks().WriteGate.Open();
        });
    script->After("paused a while", 300,
                  [this]
                  {
                      Click(form->btnRestart);
                      EXPECT_TRUE(form->btnPause->Visible());
                      EXPECT_FALSE(form->btnRestart->Visible());
                      // Restart brings Pause back and restarts both timers.
                      EXPECT_TRUE(form->TimerSpent->Enabled() && form->TimerCopyFile->Enabled());
                  });

    TJobEnd end = RunJob(true);

    EXPECT_EQ(ReadBytes(OnUsb(a + L"big.bin")), Big(3 << 20, 'r'));
    ExpectClosedAfterThreeSeconds(end);
}

TEST_F(CopyWindowTest, PauseAsAFolderEndsHoldsTheNextFolderUntilRestart)
{
    std::wstring first = NewHostFolder(L"pe1");
    std::wstring second = NewHostFolder(L"pe2");
    WriteTree(first, {{L"last.txt", "the folder's last file"}});
    WriteTree(second, {{L"next.txt", "the next folder"}});
    AddHost(first, true);
    AddHost(second, true);
    // Pause while the worker is between its pause gate and the copy of the folder's last file: that
    // copy still runs, and the folder ends.
    FileCallHooks().AttributesGate.Arm(first, [] { return CopyFileForm->CopyThread != nullptr; });
    script->Then(
        "last file about to be copied", [] { return FileCallHooks().AttributesGate.WasReached(); },
        [this]
        {
            // The pause is set while the worker is held, before the copy of last.txt; opening the
            // gate lets that copy finish.
            Click(form->btnPause);
            FileCallHooks().AttributesGate.Open();
        });
    script->After("paused a while", 500,
                  [this, first, second]
                  {
                      EXPECT_EQ(ReadBytes(OnUsb(first + L"last.txt")), "the folder's last file");
                      EXPECT_FALSE(FileExists(OnUsb(second + L"next.txt")))
                          << "the next folder ran while paused";
                      // The second folder's device entry is already added, but none of its files
                      // is copied until Restart.
                      EXPECT_EQ(host.Device.size(), 2u) << "the next folder has begun";
                      EXPECT_TRUE(form->btnRestart->Visible());
                      EXPECT_FALSE(form->TimerSpent->Enabled() || form->TimerCopyFile->Enabled());
                      Click(form->btnRestart);
                  });

    ExpectClosedAfterThreeSeconds(RunJob(true));

    // After Restart, the second folder is copied too, making two files in all.
    EXPECT_EQ(ReadBytes(OnUsb(second + L"next.txt")), "the next folder");
    EXPECT_EQ(FilesDone, 2u);
}

TEST_F(CopyWindowTest, ButtonsChangeNothingWhileAStoppedWorkerEnds)
{
    std::wstring a = NewHostFolder(L"st");
    WriteTree(a, {{L"big.bin", Big(3 << 20, 's')}});
    AddHost(a, true);
    FileCallHooks().WriteGate.Arm(OnUsb(a).substr(2));
    script->Then(
        "copy held mid-file", [] { return FileCallHooks().WriteGate.WasReached(); },
        [this] { Click(form->btnCancel); });
    // Yes while the worker is still held: the job waits for it, pumping messages.
    AnswerNext(IDYES);
    script->After("stopping", 200,
                  [this]
                  {
                      // A failed ASSERT returns from this step's action only; the gate stays
                      // closed until RemoveFileCallHooks opens it.
                      ASSERT_NE(form->CopyThread, nullptr) << "the worker ended while held";
                      Click(form->btnPause);
                      Click(form->btnCancel);
                      // Pause must not act once the worker has been told to stop, and Cancel must
                      // not ask a second time.
                      EXPECT_TRUE(form->btnPause->Visible()) << "Pause acted on a stopped worker";
                      EXPECT_FALSE(form->btnRestart->Visible());
                      FileCallHooks().WriteGate.Open();
                  });

    ExpectClosedAtOnce(RunJob(true));

    EXPECT_EQ(asked.size(), 1u) << "Cancel asked again";
    // The held write never completes into a file at the destination.
    EXPECT_FALSE(FileExists(OnUsb(a + L"big.bin")));
    // Stopping is cleared again once the job has ended.
    EXPECT_FALSE(form->Stopping);
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(CopyWindowTest, EachFailureGroupGivesItsLineAndTheExtentStaysAcrossJobs)
{
    std::wstring writeFails = NewHostFolder(L"writefails");
    std::wstring readFails = NewHostFolder(L"readfails");
    std::wstring tooLong = NewHostFolder(L"toolong");
    WriteTree(writeFails, {{L"w.txt", "cannot be written"}});
    WriteTree(readFails, {{L"r.txt", "cannot be read"}});
    // A source of 255 units gets a destination of 264 units on the USB disk.
    std::wstring longName = std::wstring(255 - tooLong.size() - 4, L'l') + L".txt";
    WriteTree(tooLong, {{longName, "long"}});
    ASSERT_GT(OnUsb(tooLong + longName).size(), 260u);
    AddHost(writeFails, true);
    AddHost(readFails, true);
    AddHost(tooLong, true);
    // Each text matches only its own folder's files, one for writes and one for reads.
    FileCallHooks().FailWritesOf = L"writefails";
    FileCallHooks().FailReadsOf = L"readfails";

    // The screenshot is taken while the finished window waits to close, with the failure list up.
    RunJob(true, "copywindow_finished");

    // Lines come in folder order. Write and length failures name the destination path, and the
    // read failure names the source.
    EXPECT_THAT(ListBoxLines(form->ListBoxFiles),
                ElementsAre(OnUsb(writeFails + L"w.txt") + L"; Fail: Destination file cannot be created.",
                            readFails + L"r.txt; Fail: Source file cannot be duplicated.",
                            OnUsb(tooLong + longName) + L"; Fail: Destination path is too long."));
    EXPECT_EQ(FilesToCopy, 3u);
    // All three files were counted, yet none was done, so the gauge must stay under 100.
    EXPECT_EQ(FilesDone, 0u);
    EXPECT_LT(form->CGaugeTotal->Progress(), 100) << "a job with failed files never shows 100";
    EXPECT_EQ(form->LabelStatus->Caption(), L"Backup has finished.");
    int widest = 0;
    for (const std::wstring& line : ListBoxLines(form->ListBoxFiles))
        widest = std::max(widest, form->ListBoxFiles->Canvas()->TextWidth(line + L"  "));
    EXPECT_EQ(MaxLineWidth, widest);
    EXPECT_EQ(static_cast<int>(form->ListBoxFiles->Perform(LB_GETHORIZONTALEXTENT, 0, 0)), widest);

    // A later job with short lines only: the list is emptied, its extent is not reduced.
    FileCallHooks().FailWritesOf.clear();
    host.Host = {{writeFails, true}};
    RunJob(true);
    EXPECT_EQ(form->ListBoxFiles->Items()->Count(), 0);
    // The list is emptied, but the horizontal extent keeps the widest line of the earlier job.
    EXPECT_EQ(static_cast<int>(form->ListBoxFiles->Perform(LB_GETHORIZONTALEXTENT, 0, 0)), widest);
    EXPECT_EQ(MaxLineWidth, widest);
}

TEST_F(CopyWindowTest, ProbeFailureShowsTheDiskBoxAndLeavesClose)
{
    // A folder that takes the probe file's name, so the probe cannot create its file.
    ASSERT_TRUE(testsupport::MakeFolders(L"U:\\temp.~txt"));
    std::wstring a = NewHostFolder(L"pf");
    WriteTree(a, {{L"x.txt", "x"}});
    AddHost(a, true);
    AnswerNext(IDOK,
               [](const TAskedBox& box)
               {
                   EXPECT_EQ(box.Text, L"Disk cannot be accessed.");
                   EXPECT_EQ(box.Caption, L"Error");
                   // An error box with OK only, unlike the Yes/No questions.
                   EXPECT_EQ(box.Flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
               });
    script->Then(
        "the error was shown", [this] { return !asked.empty(); },
        [this]
        {
            // After the probe failure, only Close remains; the status stays on scanning and the
            // gauge is hidden.
            EXPECT_TRUE(form->btnClose->Showing());
            EXPECT_FALSE(form->btnCancel->Visible());
            EXPECT_FALSE(form->CGaugeTotal->Visible());
            EXPECT_EQ(form->LabelStatus->Caption(), L"Scanning file ...");
            EXPECT_EQ(form->LabelTotalFiles->Caption(), L"Total Files: 0");
            // Clicking Close is what ends this job, since it never reaches the copy.
            Click(form->btnClose);
        });

    TJobEnd end = RunJob(true);

    EXPECT_FALSE(end.Finished);
    EXPECT_EQ(end.CloseWaits, 0);
    // No backup folder is created when the probe fails.
    EXPECT_FALSE(FileExists(L"U:\\Backup"));
    EXPECT_TRUE(host.Device.empty());
}

// ---- Progress display ---------------------------------------------------------------------

TEST_F(CopyWindowTest, EmptyFilesMoveTheGaugeByFileCount)
{
    std::wstring a = NewHostFolder(L"e");
    WriteTree(a, {{L"1.txt", ""}, {L"2.txt", ""}, {L"3.txt", ""}});
    AddHost(a, true);
    // Hold the copy phase at the second file, once the first is counted.
    FileCallHooks().AttributesGate.Arm(a,
                                       [] { return CopyFileForm->CopyThread != nullptr && FilesDone >= 1; });
    script->Then(
        "one file counted",
        [this] { return FileCallHooks().AttributesGate.WasReached() && form->CGaugeTotal->Progress() == 33; },
        [] { FileCallHooks().AttributesGate.Open(); });

    RunJob(true);

    EXPECT_EQ(FilesToCopy, 3u);
    EXPECT_EQ(BytesToCopy, 0u);
    EXPECT_EQ(form->CGaugeTotal->Progress(), 100);
}

struct GaugeCase
{
    const char* Name;
    uint32_t FilesToCopy;
    uint64_t BytesToCopy;
    uint32_t FilesDone;
    uint64_t BytesProcessed;
    int32_t CopyPercent;
    uint32_t Gauge;
    int32_t Bar;
};

TEST(CopyGauge, FollowsFilesOrBytesAndNeverShowsAnUncountedFileAsDone)
{
    const GaugeCase cases[] = {
        {"nothing to copy", 0, 0, 0, 0, 37, 100, 100},
        {"3 empty files, one done", 3, 0, 1, 0, 100, 33, 100},
        {"3 empty files, all done", 3, 0, 3, 0, 100, 100, 100},
        {"half the bytes", 2, 2000, 1, 1000, 0, 50, 0},
        {"last file copied, not counted", 2, 2000, 1, 2000, 100, 99, 100},
        {"last file counted", 2, 2000, 2, 2000, 100, 100, 100},
        {"a file grew after the scan", 1, 1000, 1, 1500, 100, 150, 100},
        {"current file part-way", 1, 5000, 0, 2500, 50, 50, 50},
    };
    for (const GaugeCase& c : cases)
    {
        TCopyGaugeValues v =
            CopyGaugeValues(c.FilesToCopy, c.BytesToCopy, c.FilesDone, c.BytesProcessed, c.CopyPercent);
        EXPECT_EQ(v.Gauge, c.Gauge) << c.Name;
        EXPECT_EQ(v.Bar, c.Bar) << c.Name;
    }
}

TEST_F(CopyWindowTest, TimeSpentAndTimeLeftLabels)
{
    struct ClockCase
    {
        int32_t SecondsSpent;
        int32_t RemainingMs;
        int32_t TimeLeftMs;
        const wchar_t* Spent;
        const wchar_t* Left;
    };
    // In these cases Left is the smaller of RemainingMs and TimeLeftMs, rounded up to whole
    // seconds, with at least one second and at most 23:59:59; for example 999 and 50000 give
    // 00:00:01, and 90061000 would be 25:01:01.
    const ClockCase cases[] = {
        {0, 0, 0, L"Time Spent: 00:00:00", L"Time Left: 00:00:01"},
        {59, 999, 50000, L"Time Spent: 00:00:59", L"Time Left: 00:00:01"},
        {60, 5000, 3000, L"Time Spent: 00:01:00", L"Time Left: 00:00:03"},
        {3600, 3661000, 3661999, L"Time Spent: 01:00:00", L"Time Left: 01:01:01"},
        {86400, 90061000, 90061000, L"Time Spent: 23:59:59", L"Time Left: 23:59:59"},
    };
    for (const ClockCase& c : cases)
    {
        form->SecondsSpent = c.SecondsSpent;
        form->RemainingMs = c.RemainingMs;
        form->TimeLeftMs = c.TimeLeftMs;
        // Calls the timer handler directly, without waiting for a tick.
        form->TimerSpentTimer(form->TimerSpent);
        EXPECT_EQ(form->LabelTimeSpent->Caption(), c.Spent) << c.SecondsSpent;
        EXPECT_EQ(form->LabelTimeLeft->Caption(), c.Left) << c.SecondsSpent;
        EXPECT_EQ(form->SecondsSpent, c.SecondsSpent + 1) << "counts the shown second";
    }
}

TEST(CopyCountFormat, GroupsDigitsByThreesWithTheSeparator)
{
    struct CountCase
    {
        uint64_t Value;
        const wchar_t* Separator;
        const wchar_t* Text;
    };
    const CountCase cases[] = {
        {0, L",", L"0"},
        {999, L",", L"999"},
        {1000, L",", L"1,000"},
        {2000000, L",", L"2,000,000"},
        {2000000, L".", L"2.000.000"},
        {1234567, L"\u00a0", L"1\u00a0234\u00a0567"},
        {18446744073709551615ull, L",", L"18,446,744,073,709,551,615"},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(FormatCount(c.Value, c.Separator), c.Text) << c.Value;

    wchar_t separator[8] = L"";
    // Without a separator argument, FormatCount uses the user locale's thousands separator, read
    // here the same way.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8);
    EXPECT_EQ(FormatCount(2000000), std::wstring(L"2") + separator + L"000" + separator + L"000");
}
