/*
 * Backs the copy window's tests: it empties drive U:, maps host paths onto their backup paths
 * there, and fills the test host's English texts. Hooked ReadFile, WriteFile and
 * GetFileAttributesExW replace entries in CopyFileCalls; they can fail calls for matching paths,
 * or hold the worker in a TGate until the test opens it. A TScript runs its steps from a 5 ms
 * timer while ShowModal pumps messages. The fixture wires the message-box hook to queued answers,
 * and replaces the job's Sleep so that long waits are recorded instead of waited. SetUp installs
 * all of this, and TearDown restores the system tables and opens any held gate before checking the
 * answers that were left.
 */
#include "tests/copywindow/CopyWindowFixture.h"

#include "backup/TimeEstimate.h"

#include <cstdio>

namespace copywindow
{

const wchar_t kUsbRoot[] = L"U:\\";

void ClearUsbDisk()
{
    WIN32_FIND_DATAW found;
    // If the drive has no entries or cannot be listed, there is nothing to clear.
    HANDLE search = FindFirstFileW(L"U:\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::wstring name = found.cFileName;
        // The listing also yields the . and .. entries, which must not be removed.
        if (name != L"." && name != L"..")
            testsupport::RemoveTree(std::wstring(kUsbRoot) + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring OnUsb(const std::wstring& hostPath)
{
    // C:\a\b.txt -> U:\Backup\C\a\b.txt
    return std::wstring(kUsbRoot) + L"Backup\\" + hostPath.substr(0, 1) + hostPath.substr(2);
}

TTestJobHost::TTestJobHost()
{
    // The tests compare window captions and box texts against these strings, and RunJob copies the
    // button captions from them.
    TLanguageTexts& t = English;
    t.LabelVersion = L"Version";
    t.LabelDiskStatus_Yes = L"Disk has been found.";
    t.LabelDiskStatus_No = L"Disk is not found.";
    t.HostAddWindowDescription = L"Select a new folder for Backup";
    t.DirAlreadyAdded = L"has already added.";
    t.CannotSelSameDisk = L"You cannot select USB Device disk ";
    t.DiskAccessDenied = L"Device disk cannot be accessed.";
    t.FileTypeEmpty = L"File Type in Others cannot be empty.";
    t.FileTypeTooMuch = L"Number of File Type in Others is too much.";
    t.ProgramFatalErr = L"The program meets fatal error.";
    t.ErrTitle = L"Error";
    t.QuestionTitle = L"Question";
    t.LabelTimeSpent = L"Time Spent";
    t.LabelTimeLeft = L"Time Left";
    t.LabelScanFinStatus = L"files have been scanned";
    t.LabelStatus_Scanning = L"Scanning file";
    t.LabelTotalFiles = L"Total Files";
    t.CopyFileFormLabelStatus_Backup = L"Backup";
    t.CopyFileFormLabelStatus_Restore = L"Restore";
    t.CopyFileFormLabelStatus_FinBackup = L"Backup has finished";
    t.CopyFileFormLabelStatus_FinRestore = L"Restore has finished";
    t.CopyFileFormFinFiles = L"Finished Files";
    t.CancelScanning = L"Cancel the scanning";
    t.CancelCopying = L"Cancel the copying";
    t.PanelBackupHostToUSB = L"Backup from Host to USB Device";
    t.PanelRestoreUSBToHost = L"Restore from USB Device to Host";
    t.DiskPerfBuildFail = L"Disk cannot be accessed";
    t.FailChar = L"Fail";
    t.ERRCODE_DESTINATION_PATH_TOO_LONG = L"Destination path is too long";
    t.ERRCODE_DESTINATION_FILE_CREATED_FAIL = L"Destination file cannot be created";
    t.ERRCODE_SOURCE_FILE_NOT_FOUND = L"Source file cannot be duplicated";
    t.CFW_Pausebtn = L"Pause";
    t.CFW_Cancelbtn = L"Cancel";
    t.CFW_Restartbtn = L"Restart";
    t.CFW_Closebtn = L"Close";
}

// ---- Gates and hooked file calls ----------------------------------------------------------

namespace
{

// Bounds how long a held worker waits, so a test that never opens its gate cannot hang the worker
// forever.
const DWORD kGateTimeoutMs = 30000;

} // namespace

// Newer than the product's headers declare (they stop at Windows XP); the test programs run on a
// newer Windows, where it exists.
extern "C" __declspec(dllimport) DWORD WINAPI GetFinalPathNameByHandleW(HANDLE, LPWSTR, DWORD, DWORD);

namespace
{

std::wstring PathOfHandle(HANDLE file)
{
    wchar_t path[2048];
    // The buffer length is in characters; a result of 2048 or more means the buffer was too small,
    // and that case returns the empty path.
    DWORD n = GetFinalPathNameByHandleW(file, path, 2048, FILE_NAME_NORMALIZED);
    return n > 0 && n < 2048 ? std::wstring(path, n) : std::wstring();
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    // An empty part never matches, so a cleared FailWritesOf or FailReadsOf, or an unarmed Match,
    // disables its hook.
    return !part.empty() && text.find(part) != std::wstring::npos;
}

void Pass(TGate& gate, const std::wstring& path)
{
    // Armed is checked first because it is cheap, and When runs on the worker thread. The exchange
    // lets exactly one call catch the gate, even when several threads pass at the same time.
    if (gate.Armed && Contains(path, gate.Match) && (!gate.When || gate.When()) && gate.Armed.exchange(false))
    {
        // Tells the test that the worker is held, then blocks the worker until Release is set or
        // the timeout runs out.
        SetEvent(gate.Reached);
        WaitForSingleObject(gate.Release, kGateTimeoutMs);
    }
}

BOOL WINAPI HookedReadFile(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, LPOVERLAPPED overlapped)
{
    // A matching read fails before any byte is read, and reports zero bytes when a count pointer
    // is given.
    if (Contains(PathOfHandle(file), FileCallHooks().FailReadsOf))
    {
        if (got)
            *got = 0;
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    return kSystemCopyFileCalls.ReadFile(file, buffer, n, got, overlapped);
}

BOOL WINAPI HookedWriteFile(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD written, LPOVERLAPPED overlapped)
{
    std::wstring path = PathOfHandle(file);
    // The gate comes before the failure check, so one write can be held first and then failed.
    Pass(FileCallHooks().WriteGate, path);
    if (Contains(path, FileCallHooks().FailWritesOf))
    {
        if (written)
            *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return kSystemCopyFileCalls.WriteFile(file, buffer, n, written, overlapped);
}

BOOL WINAPI HookedGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    Pass(FileCallHooks().AttributesGate, path);
    return kSystemCopyFileCalls.GetFileAttributesExW(path, level, info);
}

} // namespace

void TGate::Arm(const std::wstring& match, std::function<bool()> when)
{
    // Disarmed while Match and When change, so the worker cannot catch the gate half set.
    Armed = false;
    When = std::move(when);
    if (!Reached)
    {
        // Manual-reset events that stay set once signalled; they are created on the first Arm and
        // reused afterwards.
        Reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ResetEvent(Reached);
    ResetEvent(Release);
    Match = match;
    // Armed is set last, after the events have been reset, so a catch always sees fresh events.
    Armed = true;
}

TFileCallHooks& FileCallHooks()
{
    static TFileCallHooks hooks;
    return hooks;
}

void InstallFileCallHooks()
{
    TFileCallHooks& hooks = FileCallHooks();
    hooks.AttributesGate.Armed = false;
    hooks.WriteGate.Armed = false;
    hooks.FailWritesOf.clear();
    hooks.FailReadsOf.clear();
    // Starts from the system table, so any hooks installed earlier are dropped and only these
    // three calls are replaced.
    CopyFileCalls = kSystemCopyFileCalls;
    CopyFileCalls.ReadFile = &HookedReadFile;
    CopyFileCalls.WriteFile = &HookedWriteFile;
    CopyFileCalls.GetFileAttributesExW = &HookedGetFileAttributesExW;
}

void RemoveFileCallHooks()
{
    // The table is restored first; opening the gates then lets a held worker go on through the
    // system calls.
    CopyFileCalls = kSystemCopyFileCalls;
    TFileCallHooks& hooks = FileCallHooks();
    for (TGate* gate : {&hooks.AttributesGate, &hooks.WriteGate})
    {
        gate->Armed = false;
        // A gate that was never armed has no events to set.
        if (gate->Release)
            gate->Open();
    }
}

// ---- Script -------------------------------------------------------------------------------

TScript::TScript() : next_(0), stepStart_(0), started_(false), timer_(new TTimer(nullptr))
{
    timer_->OnTimer = Closure(this, &TScript::Tick);
    // Steps are polled every 5 ms.
    timer_->SetInterval(5);
    timer_->SetEnabled(true);
}

TScript::~TScript()
{
    delete timer_;
}

void TScript::Then(const char* name, std::function<bool()> ready, std::function<void()> act, DWORD timeoutMs)
{
    steps_.push_back({name, std::move(ready), std::move(act), timeoutMs});
}

void TScript::After(const char* name, DWORD ms, std::function<void()> act)
{
    // The step's clock starts when the step before it has acted.
    steps_.push_back(
        {name, [this, ms] { return GetTickCount() - stepStart_ >= ms; }, std::move(act), ms + 20000});
}

void TScript::Tick(TObject*)
{
    if (next_ >= steps_.size())
        return;
    if (!started_)
    {
        // A step's clock starts at the first tick on which it is current, that is, just after the
        // previous step has acted.
        stepStart_ = GetTickCount();
        started_ = true;
    }
    Step& step = steps_[next_];
    if (step.Ready())
    {
        // The index moves on before Act runs, so a tick that comes again during Act (Act may
        // process messages) goes on to the next step instead of acting twice.
        ++next_;
        started_ = false;
        step.Act();
    }
    else if (GetTickCount() - stepStart_ > step.TimeoutMs)
    {
        ADD_FAILURE() << "script step \"" << step.Name << "\" never became ready";
        // Drops the later steps, so Done stays false and Pending names the step that timed out.
        steps_.resize(next_ + 1); // leaves this step pending
        timer_->SetEnabled(false);
        // Opens the gates so that a held worker can end and ShowModal can return.
        RemoveFileCallHooks();
    }
}

// ---- Fixture ------------------------------------------------------------------------------

namespace
{

CopyWindowTest* g_test = nullptr;
const char* g_finishedShot = nullptr;
const DWORD kCloseWaitMs = 3000;
const DWORD kLongWaitMs = 100;

VOID WINAPI HookedSleep(DWORD ms)
{
    // Short waits, such as the polls, are really slept, and any Sleep made outside a test passes
    // straight through.
    if (ms < kLongWaitMs || !g_test)
    {
        kSystemJobClockCalls.Sleep(ms);
        return;
    }
    // A wait of 100 ms or more is recorded and returns at once, without sleeping.
    g_test->RecordWait(ms);
}

} // namespace

void CopyWindowTest::SetUp()
{
    form = CopyFileForm;
    ASSERT_NE(form, nullptr);
    form->JobHost = &host;
    ClearUsbDisk();
    // Each box takes the next queued answer; a box beyond the queue fails the test and is answered
    // Yes.
    UserPrompts().MessageW = [this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags)
    {
        asked.push_back({text, caption, flags});
        if (answers.empty())
        {
            ADD_FAILURE() << "unexpected message box: " << testsupport::Narrow(text);
            return IDYES; // ends a job that asks
        }
        Answer answer = answers.front();
        answers.erase(answers.begin());
        if (answer.Check)
            answer.Check(asked.back());
        return answer.Result;
    };
    InstallFileCallHooks();
    g_test = this;
    // g_test is set before the Sleep hook goes in, so the hook never sees a test that is half set
    // up.
    JobClockCalls.Sleep = &HookedSleep;
    script = new TScript();
}

void CopyWindowTest::TearDown()
{
    // Deleting the script first stops its timer before the hooks it may use are removed.
    delete script;
    script = nullptr;
    JobClockCalls = kSystemJobClockCalls;
    g_test = nullptr;
    UserPrompts().MessageW = nullptr;
    RemoveFileCallHooks();
    // Checked after the hooks have been removed, so a queued answer that was never used fails the
    // test.
    EXPECT_TRUE(answers.empty()) << answers.size() << " message box answers were not asked for";
    form->JobHost = nullptr;
    tempFolders.clear();
    ClearUsbDisk();
}

void CopyWindowTest::RecordWait(DWORD ms)
{
    // Records the status and visibility as they are at the time of the wait, since RunJob later
    // counts only the waits made with the finish status showing.
    waits.push_back({ms, form->LabelStatus->Caption(), form->Showing()});
    // Only the 3000 ms wait before closing triggers the screenshot and duringCloseWait.
    if (ms != kCloseWaitMs)
        return;
    if (g_finishedShot)
        SaveScreenshot(form->Handle(), g_finishedShot);
    if (duringCloseWait)
        duringCloseWait();
}

TJobEnd CopyWindowTest::RunJob(bool backup, const char* finishedShot)
{
    const TLanguageTexts& t = host.English;
    form->btnPause->SetCaption(t.CFW_Pausebtn);
    form->btnCancel->SetCaption(t.CFW_Cancelbtn);
    form->btnRestart->SetCaption(t.CFW_Restartbtn);
    form->btnClose->SetCaption(t.CFW_Closebtn);
    form->SetCaption(L"Zorvik Brisko");
    form->IsBackup = backup;
    std::wstring finishText =
        (backup ? t.CopyFileFormLabelStatus_FinBackup : t.CopyFileFormLabelStatus_FinRestore) + L".";

    // Only the waits recorded from this point on belong to this showing.
    size_t firstWait = waits.size();
    g_finishedShot = finishedShot;
    // Returns once the window has closed; the script and the hooks run inside its message loop.
    form->ShowModal();
    g_finishedShot = nullptr;
    EXPECT_TRUE(script->Done()) << "the job ended before the script step \"" << script->Pending() << "\"";
    EXPECT_FALSE(form->Showing());

    // Finished compares the status at the end; CloseWaits counts the 3000 ms waits made while the
    // finish status was up.
    TJobEnd end = {form->LabelStatus->Caption() == finishText, 0};
    for (size_t i = firstWait; i < waits.size(); ++i)
        if (waits[i].Ms == kCloseWaitMs && waits[i].Status == finishText && waits[i].Showing)
            ++end.CloseWaits;
    return end;
}

void CopyWindowTest::AnswerNext(int result, std::function<void(const TAskedBox&)> check)
{
    answers.push_back({result, std::move(check)});
}

void CopyWindowTest::Click(TTntButton* button)
{
    // A failed ASSERT returns from Click only, so the click is skipped and the caller goes on.
    ASSERT_TRUE(button->Showing()) << "a hidden button cannot be clicked";
    // BM_CLICK is sent, so the button's handler has run by the time this returns.
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
}

std::wstring CopyWindowTest::NewHostFolder(const wchar_t* tag)
{
    // The folder lives until TearDown clears tempFolders.
    tempFolders.push_back(std::make_unique<testsupport::TempDir>(tag));
    return tempFolders.back()->Path();
}

// ---- Screens and files --------------------------------------------------------------------

void SaveScreenshot(HWND window, const std::string& name)
{
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Copies from the screen at the window's rectangle, so whatever covers the window is captured
    // too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The bitmap is deselected before GetDIBits, which needs a bitmap that is not selected into a
    // device context.
    SelectObject(memory, old);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height means bottom-up rows, which is the order the .bmp file expects.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    DWORD rowBytes = ((width * 3 + 3) / 4) * 4;
    std::string pixels(rowBytes * height, '\0');
    GetDIBits(memory, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // The pixels start right after the two headers.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes += pixels;
    testsupport::WriteBytes(testsupport::Widen(name + ".bmp"), bytes);
}

void WriteTree(const std::wstring& root, const std::vector<TFile>& files)
{
    for (const TFile& f : files)
        ASSERT_TRUE(testsupport::WriteBytes(root + f.Path, f.Bytes)) << testsupport::Narrow(root + f.Path);
}

} // namespace copywindow
