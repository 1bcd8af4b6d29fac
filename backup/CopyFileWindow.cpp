/*
 * Runs a backup or restore job in a modal window, in two phases. The scan phase counts the files
 * and bytes of every checked list entry and builds a time estimate from the measured disk speed;
 * the copy phase then copies those files and shows progress. Each phase starts one TScanCopyFiles
 * worker per checked entry and polls it from the UI thread, pumping messages so that buttons and
 * timers stay live. The workers' after-file callbacks update the shared counters below under
 * CounterLock, and the timers read them under the same lock to refresh labels, gauge, bar and
 * failure list.
 */
#include "backup/CopyFileWindow.h"

#include "backup/TimeEstimate.h"

#include <algorithm>
#include <cwchar>
#include <vector>

// Created by the application at start-up; its JobHost must be set before the window is shown,
// because every phase reads texts and lists through it.
TCopyFileForm* CopyFileForm = nullptr;

// Job-wide counters. The after-file callbacks write them and the timers read them, both under
// CounterLock. The scan phase resets the "to copy" pair, and the copy phase resets the "done"
// values.
uint32_t FilesToCopy = 0;
uint64_t BytesToCopy = 0;
uint32_t FilesDone = 0;
uint64_t BytesDone = 0;
// BytesDone plus the copied share of the current file, recomputed on each copy-timer tick; the
// total gauge is built from it.
uint64_t BytesProcessed = 0;
// Widest failure line so far, in pixels, including two trailing blanks. It only grows here and
// sets the list box's horizontal scroll extent.
int32_t MaxLineWidth = 0;

namespace
{

// Colour of the gauge's and the bar's fill.
const TColor kBarColor = RGB(20, 60, 140);

// Left margin of the labels; LabelStatus spans the window between two such margins.
const int kMargin = 8;

// Each timer is created with a one-second interval and switches itself to these values on its
// first tick.
const unsigned kSpentIntervalMs = 1000;
const unsigned kScanIntervalMs = 200;
const unsigned kCopyIntervalMs = 100;
// How long the finished window stays open before the job posts its own close.
const DWORD kCloseDelayMs = 3000;
// Sleep between polls of a running worker, so that the polling loop does not spin at full speed.
const DWORD kPollSleepMs = 1;
const DWORD kStopPollSleepMs = 10;
// Estimates never count a remaining time below one second.
const int32_t kLeastRemainingMs = 1000;

// Holds CounterLock for one block.
class CounterGuard
{
public:
    // Entered in the constructor and left in the destructor, so every return path of the block
    // releases the lock.
    explicit CounterGuard(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    ~CounterGuard() { LeaveCriticalSection(&lock_); }
    CounterGuard(const CounterGuard&) = delete;
    CounterGuard& operator=(const CounterGuard&) = delete;

private:
    CRITICAL_SECTION& lock_;
};

// Millisecond sums kept within the signed 32-bit range of the estimate fields.
int32_t AddMs(int32_t a, int64_t b)
{
    // Widened to 64 bits first, so the clamp sees the true sum. For example, a = INT32_MAX - 10
    // and b = 100 give INT32_MAX instead of wrapping to a negative value.
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum)));
}

std::string AnsiText(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures the converted length in the ANSI code page; the second fills a
    // buffer of exactly that size.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void ShowErrorBox(const std::wstring& text, const std::wstring& title)
{
    // Task-modal with no owner window, so the box blocks the thread's windows while the polling
    // loop waits for the answer.
    UserMessageBoxW(nullptr, text.c_str(), title.c_str(), MB_TASKMODAL | MB_ICONERROR);
}

bool AskYesNo(const std::wstring& text, const std::wstring& title)
{
    return UserMessageBoxW(nullptr, text.c_str(), title.c_str(), MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO) ==
           IDYES;
}

void PostClose(TCopyFileForm* form)
{
    // Posted rather than sent, so the close runs in ShowModal's own loop after the current handler
    // returns.
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
}

// A new worker for one folder of the job, configured and started.
TScanCopyFiles* StartWorker(TCopyFileForm* form, const std::wstring& sourceDir, bool scanOnly,
                            void (TCopyFileForm::*afterFile)(TScanCopyFiles*))
{
    const TLanguageTexts& texts = form->JobHost->Texts();
    // The worker is not started here: the caller calls StartWork, so CopyItem can pause it first.
    TScanCopyFiles* worker = new TScanCopyFiles();
    worker->RootDir = sourceDir;
    worker->SetScanOnly(scanOnly);
    worker->SetAfterFile(Closure(form, afterFile));
    worker->SetBackup(form->IsBackup);
    // The destination root is passed as ANSI text, converted from the host's disk-letter text.
    worker->SetDestRoot(AnsiText(form->JobHost->DiskLetterText()).c_str());
    worker->SetExtensions(form->ExtList, form->ExtCount);
    worker->SetErrorCaption(texts.ErrTitle);
    worker->SetErrorText(texts.ProgramFatalErr);
    return worker;
}

// Stops a worker and waits, responsive, until it has ended. The buttons change nothing meanwhile.
void StopAndWait(TCopyFileForm* form, TScanCopyFiles* worker)
{
    // While Stopping is set, the Cancel, Pause and Restart handlers return at once; DeleteWorker
    // clears it.
    form->Stopping = true;
    worker->StopWork();
    // Keeps pumping messages so the window repaints and the timers still tick while the worker
    // winds down.
    while (!worker->IsFinished())
    {
        JobClockCalls.Sleep(kStopPollSleepMs);
        Application->ProcessMessages();
    }
}

void DeleteWorker(TCopyFileForm* form, TScanCopyFiles*& slot)
{
    // The slot is set to null after deletion, so the timers' null checks skip a worker that is
    // gone.
    slot->Terminate();
    delete slot; // waits for its thread
    slot = nullptr;
    form->Stopping = false;
}

// The start shared by both phases: the panel, the emptied backup-folder list of a backup, and the
// number of entries (0 when the phase cannot run).
int StartPhase(TCopyFileForm* form)
{
    TCopyJobHost& host = *form->JobHost;
    const TLanguageTexts& texts = host.Texts();
    form->Panel->SetCaption(form->IsBackup ? texts.PanelBackupHostToUSB : texts.PanelRestoreUSBToHost);
    // In a backup the device list is emptied at the start of each phase; the copy phase refills it
    // with one entry per copied folder.
    if (form->IsBackup)
        host.ClearDeviceList();
    int count = host.ListCount(form->IsBackup);
    // An empty list, or a disk-letter index below zero, means there is no destination, so the
    // phase does not run.
    if (count == 0 || host.DiskLetterIndex() < 0)
        return 0;
    return count;
}

} // namespace

// ---- Formats ------------------------------------------------------------------------------

std::wstring FormatClock(int32_t seconds)
{
    int32_t hours = 0, minutes = 0, secs = 0;
    // SplitSeconds fills hours, minutes and seconds. The text starts with ": ", so callers append
    // it straight after a label; for example, 3725 seconds gives ": 01:02:05".
    SplitSeconds(seconds, &hours, &minutes, &secs);
    wchar_t text[32];
    swprintf(text, sizeof text / sizeof text[0], L": %02d:%02d:%02d", static_cast<int>(hours),
             static_cast<int>(minutes), static_cast<int>(secs));
    return text;
}

std::wstring FormatCount(uint64_t value, const std::wstring& thousandSeparator)
{
    std::wstring digits = std::to_wstring(value);
    std::wstring out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // A separator goes before each digit that begins a full group of three counted from the
        // right. For example, 1234567 with "," inserts before indexes 1 and 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += thousandSeparator;
        out += digits[i];
    }
    return out;
}

std::wstring FormatCount(uint64_t value)
{
    wchar_t separator[8] = L"";
    // The user's thousands separator, at most seven characters. If the locale query fails, the
    // digits are shown with no separator.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator,
                       sizeof separator / sizeof separator[0]) == 0)
        separator[0] = L'\0';
    return FormatCount(value, separator);
}

TCopyGaugeValues CopyGaugeValues(uint32_t filesToCopy, uint64_t bytesToCopy, uint32_t filesDone,
                                 uint64_t bytesProcessed, int32_t copyPercent)
{
    // With nothing to copy, both the gauge and the bar show complete.
    if (filesToCopy == 0)
        return {100, 100};
    // When every file is empty, the gauge follows the file count instead. For example, 3 of 4
    // files done gives 75, and the bar shows 100.
    if (bytesToCopy == 0)
        return {filesDone * 100 / filesToCopy, 100};
    // The byte share of the job. For example, 50 of 200 bytes processed gives 25.
    uint32_t percent = static_cast<uint32_t>(100 * bytesProcessed / bytesToCopy);
    // A file copied but not yet counted would show the job complete.
    if (percent == 100 && filesDone != filesToCopy)
        percent = 99;
    return {percent, copyPercent};
}

// ---- The window ---------------------------------------------------------------------------

TCopyFileForm::TCopyFileForm(TComponent* Owner)
    : TTntForm(Owner, "TCopyFileForm"), ExtList{}, ExtCount(0), SecondsSpent(0), SmallFileTime(0),
      MegabyteTime(0), CancelRequested(false), IsBackup(false), RemainingMs(0), TimeLeftMs(0),
      FailedList(nullptr), ScanThread(nullptr), CopyThread(nullptr), JobHost(nullptr), Stopping(false),
      JobStarted(false)
{
    // Initialised before any worker can exist, since the callbacks and timers lock it.
    InitializeCriticalSection(&CounterLock);
    CreateComponents();

    SourceDir.clear();
    DestDir.clear();
    SetPosition(poDesktopCenter);
    Panel->SetColor(clWhite);
    LabelStatus->SetAutoSize(false);
    // Fixed width of the client area minus a margin on each side; with auto-size off, long file
    // paths are clipped instead of widening the label.
    LabelStatus->SetWidth(ClientWidth() - 2 * LabelStatus->Left());
    SetBorderIcons(0);
    CGaugeTotal->SetBackColor(clWhite);
    CGaugeTotal->SetForeColor(kBarColor);
    ProgressBarSingle->SetBrushColor(clWhite);
    ProgressBarSingle->Perform(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ColorToRGB(kBarColor)));
    CancelRequested = false;
    TimerSpent->SetEnabled(false);
    TimerScanFile->SetEnabled(false);
    TimerCopyFile->SetEnabled(false);
}

TCopyFileForm::~TCopyFileForm()
{
    DeleteCriticalSection(&CounterLock);
}

void TCopyFileForm::CreateComponents()
{
    const int buttonTop = 264, buttonHeight = 25;
    // Height is the buttons' top (264) plus their height (25) plus 47, that is 336 pixels.
    SetBounds(0, 0, 553, buttonTop + buttonHeight + 47);
    Font()->SetName(L"MS Sans Serif");
    Font()->SetHeight(-11);
    OnActivate = Closure(this, &TCopyFileForm::FormActivate);
    OnCanResize = Closure(this, &TCopyFileForm::FormCanResize);
    OnCreate = Closure(this, &TCopyFileForm::TntFormCreate);

    Panel = new TTntPanel(this);
    Panel->Place(this, 8, 8, 521, 25);
    Panel->SetBevelInner(bvLowered);
    Panel->SetBevelOuter(bvLowered);
    Panel->SetColor(clWhite);
    Panel->SetCaption(L"Backup from Host to USB Device");

    struct LabelPlace
    {
        TTntLabel** label;
        int left, top;
        const wchar_t* caption;
    };
    const LabelPlace labels[] = {
        {&LabelStatus, 8, 40, L"Scanning file ..."},
        {&LabelTotalFiles, 8, 64, L"Total Files: 0"},
        {&LabelFinishedFiles, 8, 88, L"Finished Files : 0 "},
        {&LabelTimeSpent, 264, 64, L"Time Spent: 00:00:00"},
        {&LabelTimeLeft, 264, 88, L"Time Left: 00:00:00 "},
    };
    for (const LabelPlace& place : labels)
    {
        *place.label = new TTntLabel(this);
        (*place.label)->Place(this, place.left, place.top, 0, 13);
        (*place.label)->SetCaption(place.caption);
    }

    CGaugeTotal = new TCGauge(this);
    CGaugeTotal->Place(this, 8, 112, 521, 25);
    CGaugeTotal->SetMinValue(0);
    CGaugeTotal->SetMaxValue(100);

    ProgressBarSingle = new TProgressBar(this);
    ProgressBarSingle->Place(this, 8, 144, 521, 9);
    ProgressBarSingle->SetMin(0);
    ProgressBarSingle->SetMax(100);

    ListBoxFiles = new TTntListBox(this);
    ListBoxFiles->Place(this, 8, 160, 521, 97);
    ListBoxFiles->SetItemHeight(13);

    struct ButtonPlace
    {
        TTntButton** button;
        int left;
        const wchar_t* caption;
        void (TCopyFileForm::*onClick)(TObject*);
    };
    const int cancelLeft = 448;
    // Pause and Restart share one place, and so do Cancel and Close; the phases show only one of
    // each pair at a time. The copy phase treats a hidden Pause button as "paused".
    const ButtonPlace buttons[] = {
        {&btnPause, cancelLeft - 96, L"Pause", &TCopyFileForm::btnPauseClick},
        {&btnRestart, cancelLeft - 96, L"Restart", &TCopyFileForm::btnRestartClick},
        {&btnCancel, cancelLeft, L"Cancel", &TCopyFileForm::btnCancelClick},
        {&btnClose, cancelLeft, L"Close", &TCopyFileForm::btnCloseClick},
    };
    for (const ButtonPlace& place : buttons)
    {
        *place.button = new TTntButton(this);
        (*place.button)->Place(this, place.left, buttonTop, 83, buttonHeight);
        (*place.button)->SetCaption(place.caption);
        (*place.button)->OnClick = Closure(this, place.onClick);
    }

    struct TimerBinding
    {
        TTimer** timer;
        void (TCopyFileForm::*onTimer)(TObject*);
    };
    const TimerBinding timers[] = {
        {&TimerSpent, &TCopyFileForm::TimerSpentTimer},
        {&TimerScanFile, &TCopyFileForm::TimerScanFileTimer},
        {&TimerCopyFile, &TCopyFileForm::TimerCopyFileTimer},
    };
    for (const TimerBinding& binding : timers)
    {
        *binding.timer = new TTimer(this);
        (*binding.timer)->OnTimer = Closure(this, binding.onTimer);
        (*binding.timer)->SetInterval(1000);
    }
}

void TCopyFileForm::TntFormCreate(TObject*)
{
    TWinControl* const controls[] = {btnCancel,          btnClose,     btnPause,      btnRestart,
                                     LabelFinishedFiles, LabelStatus,  LabelTimeLeft, LabelTimeSpent,
                                     LabelTotalFiles,    ListBoxFiles, Panel};
    for (TWinControl* control : controls)
        control->Font()->SetName(L"Times New Roman");
}

int TCopyFileForm::ShowModal()
{
    // Clearing the flag lets the next activation run a new job in the same form.
    JobStarted = false;
    return TTntForm::ShowModal();
}

void TCopyFileForm::FormCanResize(TObject*, int&, int&, bool& Resize)
{
    Resize = false;
}

// The whole job runs inside the window's activation; ShowModal's own loop then handles the close
// request that the job posted.
void TCopyFileForm::FormActivate(TObject*)
{
    // Activation fires again whenever the window regains focus (for example, after a message box),
    // so the job must start only once per showing.
    if (JobStarted)
        return;
    JobStarted = true;
    CancelRequested = false;
    FailedList = nullptr;
    ScanThread = nullptr;
    CopyThread = nullptr;
    TimerSpent->SetEnabled(false);
    TimerScanFile->SetEnabled(false);
    TimerCopyFile->SetEnabled(false);

    // Lets the window paint before the extension list is built and the scan begins.
    Application->ProcessMessages();

    std::wstring othersExt = JobHost->OthersExtText();
    // The extension filter comes from the host's file-type boxes and the "others" text; the
    // workers receive ExtList and ExtCount.
    BuildExtensionList(JobHost->FileTypeBoxes(), othersExt.c_str(), JobHost->OthersExtBuffer(), ExtList,
                       &ExtCount);

    // A failed or cancelled phase returns without the delayed close. Cancel paths post their own
    // close; other failures leave the window open with Close shown.
    if (!RunScanPhase(this))
        return;
    if (!RunCopyPhase(this))
        return;

    Application->ProcessMessages();
    // Blocks the UI thread for three seconds before the close is posted.
    JobClockCalls.Sleep(kCloseDelayMs);
    PostClose(this);
}

// ---- Scan phase ---------------------------------------------------------------------------

bool RunScanPhase(TCopyFileForm* form)
{
    int count = StartPhase(form);
    if (count == 0)
        return false;
    TCopyJobHost& host = *form->JobHost;
    const TLanguageTexts& texts = host.Texts();

    form->LabelStatus->SetCaption(texts.LabelStatus_Scanning + L" ...");
    form->LabelTotalFiles->SetCaption(texts.LabelTotalFiles + L": 0");

    TWinControl* const copyWidgets[] = {form->LabelFinishedFiles, form->LabelTimeSpent,
                                        form->LabelTimeLeft,      form->CGaugeTotal,
                                        form->ProgressBarSingle,  form->ListBoxFiles};
    for (TWinControl* widget : copyWidgets)
        widget->Hide();
    form->btnCancel->Show();
    form->btnClose->Hide();
    form->btnPause->Hide();
    form->btnRestart->Hide();

    // The scan timer is enabled before a worker exists; its handler returns while ScanThread is
    // null.
    form->TimerScanFile->SetEnabled(true);
    Application->ProcessMessages();

    FilesToCopy = 0;
    BytesToCopy = 0;
    form->RemainingMs = 0;

    bool answer;
    // The disk speed gives the per-file and per-megabyte times from which each file's estimate is
    // summed. Without them the job stops with an error box.
    if (!MeasureDiskSpeed(host.DiskLetterText(), &form->SmallFileTime, &form->MegabyteTime))
    {
        ShowErrorBox(texts.DiskPerfBuildFail + L".", texts.ErrTitle);
        answer = false;
    }
    else
    {
        answer = true;
        for (int i = 0; i < count; ++i)
        {
            if (!host.ListChecked(form->IsBackup, i))
                continue;
            // Fills SourceDir and DestDir for the entry. The scan phase uses only the source.
            PrepareItemPaths(form->IsBackup, host.ListCaption(form->IsBackup, i), host.DiskLetterText(),
                             &form->SourceDir, &form->DestDir);
            if (!ScanItem(form, form->SourceDir))
            {
                answer = false;
                break;
            }
        }
    }

    // After the scan, Cancel gives way to Close, so a failed scan leaves the window closable.
    form->btnCancel->Hide();
    form->btnClose->Show();
    form->TimerScanFile->SetEnabled(false);
    return answer;
}

bool ScanItem(TCopyFileForm* form, const std::wstring& sourceDir)
{
    const TLanguageTexts& texts = form->JobHost->Texts();
    form->ScanThread = StartWorker(form, sourceDir, true, &TCopyFileForm::OnFileScanned);
    TScanCopyFiles* worker = form->ScanThread;
    worker->StartWork();
    bool answer = true;

    for (;;)
    {
        // The worker is paused while the question box is open, and resumed if the answer is no.
        if (form->CancelRequested)
        {
            worker->PauseWork();
            if (AskYesNo(texts.CancelScanning + L"?", texts.QuestionTitle))
            {
                StopAndWait(form, worker);
                answer = false;
                break; // CancelRequested stays set: the window closes below
            }
            form->CancelRequested = false;
            worker->ResumeWork();
        }
        if (worker->IsFinished())
            break;
        JobClockCalls.Sleep(kPollSleepMs);
        Application->ProcessMessages();
    }

    DeleteWorker(form, form->ScanThread);
    // Only a confirmed cancel reaches here with the flag set, so the window closes after the
    // worker has been deleted.
    if (form->CancelRequested)
    {
        form->CancelRequested = false;
        PostClose(form);
    }
    return answer;
}

void TCopyFileForm::OnFileScanned(TScanCopyFiles* Worker)
{
    CounterGuard guard(CounterLock);
    // Runs once for each file the scan accepts, adding the file and its estimated time to the job
    // totals. TimeLeftMs follows RemainingMs during the scan.
    FilesToCopy += 1;
    uint64_t size = Worker->GetCurrentFileSize();
    BytesToCopy += size;
    RemainingMs = AddMs(RemainingMs, EstimateMs(SmallFileTime, MegabyteTime, size));
    TimeLeftMs = RemainingMs;
}

// ---- Copy phase ---------------------------------------------------------------------------

bool RunCopyPhase(TCopyFileForm* form)
{
    int count = StartPhase(form);
    if (count == 0)
        return false;
    TCopyJobHost& host = *form->JobHost;
    const TLanguageTexts& texts = host.Texts();

    TWinControl* const copyWidgets[] = {form->LabelFinishedFiles, form->LabelTimeSpent,
                                        form->LabelTimeLeft,      form->CGaugeTotal,
                                        form->ProgressBarSingle,  form->ListBoxFiles};
    for (TWinControl* widget : copyWidgets)
        widget->Show();
    form->ListBoxFiles->Items()->Clear();
    form->CGaugeTotal->SetProgress(0);
    form->ProgressBarSingle->SetPosition(0);

    form->LabelStatus->SetCaption(L"");
    form->LabelTimeSpent->SetCaption(texts.LabelTimeSpent + L": 00:00:00");
    form->LabelTimeLeft->SetCaption(texts.LabelTimeLeft + L": 00:00:00");
    form->LabelFinishedFiles->SetCaption(texts.CopyFileFormFinFiles + L" : 0");

    form->btnCancel->Show();
    form->btnClose->Hide();
    form->btnPause->Show();
    form->btnRestart->Hide();
    Application->ProcessMessages();

    form->SecondsSpent = 0;
    BytesDone = 0;
    FilesDone = 0;
    BytesProcessed = 0;

    // Called directly so the labels show zero time spent at once; the call also sets the
    // one-second interval before the timer is enabled.
    form->TimerSpentTimer(form->TimerSpent);
    form->TimerSpent->SetEnabled(true);

    // Collects one line per failed file. The copy timer moves new lines into the list box and
    // returns while this is null.
    form->FailedList = new TTntStringList();
    bool answer = true;
    for (int i = 0; i < count; ++i)
    {
        if (!host.ListChecked(form->IsBackup, i))
            continue;
        PrepareItemPaths(form->IsBackup, host.ListCaption(form->IsBackup, i), host.DiskLetterText(),
                         &form->SourceDir, &form->DestDir);
        // Records each backup folder in the device list before its copy, so a folder whose copy is
        // cancelled is still listed.
        if (form->IsBackup)
            host.AddDeviceEntry(form->DestDir);
        if (!CopyItem(form, form->SourceDir))
        {
            answer = false;
            break;
        }
    }

    delete form->FailedList;
    form->FailedList = nullptr;

    form->btnCancel->Hide();
    form->btnClose->Show();
    form->btnPause->Hide();
    form->btnRestart->Hide();
    form->TimerSpent->SetEnabled(false);

    // The estimate is cleared, and the finish text is shown even when the phase was cancelled.
    form->LabelTimeLeft->SetCaption(texts.LabelTimeLeft + L": 00:00:00");
    form->LabelStatus->SetCaption(form->IsBackup ? texts.CopyFileFormLabelStatus_FinBackup + L"."
                                                 : texts.CopyFileFormLabelStatus_FinRestore + L".");
    return answer;
}

bool CopyItem(TCopyFileForm* form, const std::wstring& sourceDir)
{
    const TLanguageTexts& texts = form->JobHost->Texts();
    form->CopyThread = StartWorker(form, sourceDir, false, &TCopyFileForm::OnFileCopied);
    TScanCopyFiles* worker = form->CopyThread;
    // A job paused at the end of the previous folder stays paused in this one.
    bool paused = !form->btnPause->Visible();
    if (paused)
        worker->PauseWork();
    worker->StartWork();
    if (!paused)
        form->TimerCopyFile->SetEnabled(true);
    bool answer = true;

    for (;;)
    {
        if (form->CancelRequested)
        {
            worker->PauseWork();
            form->TimerSpent->SetEnabled(false);
            form->TimerCopyFile->SetEnabled(false);
            if (AskYesNo(texts.CancelCopying + L"?", texts.QuestionTitle))
            {
                StopAndWait(form, worker);
                answer = false;
                // Cleared here, unlike in the scan phase, because this path posts the close
                // itself.
                form->CancelRequested = false;
                PostClose(form);
                break; // no last refresh
            }
            form->CancelRequested = false;
            if (form->btnPause->Visible())
            {
                form->TimerSpent->SetEnabled(true);
                form->TimerCopyFile->SetEnabled(true);
                worker->ResumeWork();
            }
            // else the job was paused before Cancel and stays paused until Restart
        }
        if (worker->IsFinished())
        {
            form->TimerCopyFile->SetEnabled(false);
            // Refreshes once more after the timer is stopped, so the last files' counts and
            // failures appear before the worker is deleted.
            form->TimerCopyFileTimer(form->TimerCopyFile); // the folder's last refresh
            break;
        }
        JobClockCalls.Sleep(kPollSleepMs);
        Application->ProcessMessages();
    }

    DeleteWorker(form, form->CopyThread);
    return answer;
}

void TCopyFileForm::OnFileCopied(TScanCopyFiles* Worker)
{
    const TLanguageTexts& texts = JobHost->Texts();
    CounterGuard guard(CounterLock);
    int32_t result = Worker->GetLastResult();
    uint64_t size = Worker->GetCurrentFileSize();
    // Every result other than Copied adds a failure line. Destination-side results report the
    // destination path; all other results report the source path as not found.
    if (result == CopyResult::Copied)
    {
        FilesDone += 1;
        BytesDone += size;
    }
    else
    {
        std::wstring path;
        const std::wstring* error;
        switch (result)
        {
        case CopyResult::DestInfoFailed:
        case CopyResult::DestResetFailed:
        case CopyResult::PartialNotDeleted:
        case CopyResult::DestFolderFailed:
        case CopyResult::DestWriteFailed:
        case CopyResult::DestTimesFailed:
            path = Worker->GetDestFile();
            error = &texts.ERRCODE_DESTINATION_FILE_CREATED_FAIL;
            break;
        case CopyResult::DestPathTooLong:
            path = Worker->GetDestFile();
            error = &texts.ERRCODE_DESTINATION_PATH_TOO_LONG;
            break;
        default:
            path = Worker->GetSourceFile();
            error = &texts.ERRCODE_SOURCE_FILE_NOT_FOUND;
            break;
        }
        // Each line reads "path; <fail mark>: <error text>.".
        FailedList->Add(path + L"; " + texts.FailChar + L": " + *error + L".");
    }
    // The file's estimate is taken off whether or not it copied. The remainder never drops below
    // one second, so the timer never shows zero before the job is done.
    RemainingMs = AddMs(RemainingMs, -static_cast<int64_t>(EstimateMs(SmallFileTime, MegabyteTime, size)));
    if (RemainingMs < kLeastRemainingMs)
        RemainingMs = kLeastRemainingMs;
}

// ---- Buttons ------------------------------------------------------------------------------

void TCopyFileForm::btnCancelClick(TObject*)
{
    if (Stopping)
        return;
    CancelRequested = true;
    // Pauses the copy at once; CopyItem's loop then asks for confirmation. During the scan,
    // ScanItem pauses its own worker when it sees the flag.
    if (CopyThread)
        CopyThread->PauseWork();
}

void TCopyFileForm::btnPauseClick(TObject*)
{
    if (Stopping)
        return;
    // The hidden Pause button is the paused state that CopyItem reads when the next folder starts.
    btnPause->Hide();
    btnRestart->Show();
    if (CopyThread)
        CopyThread->PauseWork();
    TimerSpent->SetEnabled(false);
    TimerCopyFile->SetEnabled(false);
}

void TCopyFileForm::btnRestartClick(TObject*)
{
    if (Stopping)
        return;
    btnPause->Show();
    btnRestart->Hide();
    if (CopyThread)
        CopyThread->ResumeWork();
    TimerSpent->SetEnabled(true);
    TimerCopyFile->SetEnabled(true);
}

void TCopyFileForm::btnCloseClick(TObject*)
{
    Close();
}

// ---- Progress timers ----------------------------------------------------------------------

void TCopyFileForm::TimerSpentTimer(TObject*)
{
    const TLanguageTexts& texts = JobHost->Texts();
    TimerSpent->SetInterval(kSpentIntervalMs);
    // Shows the seconds counted before this tick, then counts this one. The first direct call
    // therefore shows 00:00:00.
    LabelTimeSpent->SetCaption(texts.LabelTimeSpent + FormatClock(SecondsSpent));
    SecondsSpent += 1;

    int32_t remaining, timeLeft;
    {
        CounterGuard guard(CounterLock);
        remaining = RemainingMs;
        timeLeft = TimeLeftMs;
    }
    int32_t leftSeconds = 1;
    // The smaller of the two estimates is shown, but only when both are at least one second. For
    // example, 5400 and 4200 ms show 4 seconds; otherwise 1 second is shown.
    if (remaining >= kLeastRemainingMs && timeLeft >= kLeastRemainingMs)
        leftSeconds = std::min(remaining, timeLeft) / 1000;
    LabelTimeLeft->SetCaption(texts.LabelTimeLeft + FormatClock(leftSeconds));
}

void TCopyFileForm::TimerScanFileTimer(TObject*)
{
    // Returns while no scan worker exists, for example before the first folder starts or between
    // folders.
    if (!ScanThread)
        return;
    const TLanguageTexts& texts = JobHost->Texts();
    TimerScanFile->SetInterval(kScanIntervalMs);
    LabelStatus->SetCaption(FormatCount(ScanThread->GetFilesSeen()) + L" " + texts.LabelScanFinStatus + L".");

    uint32_t filesToCopy;
    {
        CounterGuard guard(CounterLock);
        filesToCopy = FilesToCopy;
    }
    LabelTotalFiles->SetCaption(texts.LabelTotalFiles + L": " + FormatCount(filesToCopy));
}

void TCopyFileForm::TimerCopyFileTimer(TObject*)
{
    if (!CopyThread || !FailedList)
        return;
    const TLanguageTexts& texts = JobHost->Texts();
    TimerCopyFile->SetInterval(kCopyIntervalMs);
    LabelStatus->SetCaption(
        (IsBackup ? texts.CopyFileFormLabelStatus_Backup : texts.CopyFileFormLabelStatus_Restore) + L" " +
        CopyThread->GetSourceFile());

    // Read the shared values in one locked step; the widgets are written after it, so that no
    // window message is sent while the worker may be waiting for the lock.
    uint32_t filesToCopy, filesDone;
    uint64_t bytesToCopy, bytesProcessed;
    int32_t percent;
    std::vector<std::wstring> newLines;
    // The count is read before taking the lock. Only failure lines past it are copied, so each
    // line is added once.
    int linesShown = ListBoxFiles->Items()->Count();
    {
        CounterGuard guard(CounterLock);
        filesToCopy = FilesToCopy;
        filesDone = FilesDone;
        bytesToCopy = BytesToCopy;
        for (int i = linesShown; i < FailedList->Count(); ++i)
            newLines.push_back(FailedList->Get(i));

        uint64_t size = CopyThread->GetCurrentFileSize();
        percent = CopyThread->CopyProgress();
        // The copied share of the current file. For example, a 2,000,000-byte file at 25 percent
        // gives 500,000 bytes.
        uint64_t done = size * static_cast<uint64_t>(percent) / 100;
        BytesProcessed = BytesDone + done;
        bytesProcessed = BytesProcessed;
        // Unlike RemainingMs, which falls only when a file ends, this also takes off the part of
        // the current file already copied, so the shown time moves during large files.
        TimeLeftMs = AddMs(RemainingMs, -static_cast<int64_t>(EstimateMs(SmallFileTime, MegabyteTime, done)));
        if (TimeLeftMs < kLeastRemainingMs)
            TimeLeftMs = kLeastRemainingMs;
    }

    LabelTotalFiles->SetCaption(texts.LabelTotalFiles + L": " + FormatCount(filesToCopy));
    LabelFinishedFiles->SetCaption(texts.CopyFileFormFinFiles + L": " + FormatCount(filesDone));

    for (const std::wstring& line : newLines)
    {
        ListBoxFiles->Items()->Add(line);
        int width = ListBoxFiles->Canvas()->TextWidth(line + L"  ");
        if (width > MaxLineWidth)
            MaxLineWidth = width;
        // The horizontal scroll extent is set to the widest line, so long paths can be scrolled
        // into view.
        ListBoxFiles->Perform(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(MaxLineWidth), 0);
    }

    CGaugeTotal->SetMinValue(0);
    CGaugeTotal->SetMaxValue(100);
    ProgressBarSingle->SetMin(0);
    ProgressBarSingle->SetMax(100);

    TCopyGaugeValues values = CopyGaugeValues(filesToCopy, bytesToCopy, filesDone, bytesProcessed, percent);
    // The gauge value is capped at 100 before it is shown.
    CGaugeTotal->SetProgress(static_cast<int>(std::min<uint32_t>(values.Gauge, 100)));
    ProgressBarSingle->SetPosition(values.Bar);
}
