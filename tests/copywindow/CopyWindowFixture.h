// What the copy window's tests share: the main window's side of a job, gates that hold the worker
// at a file call, a script of clicks that runs while the job pumps messages, and screenshots.
#pragma once

#include "backup/CopyFileWindow.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace copywindow
{

// The USB disk of the tests: drive U: of the Wine prefix (mapped by the test's environment).
extern const wchar_t kUsbRoot[]; // "U:\"

// Empties the USB disk.
void ClearUsbDisk();

// The backup path of a host path on the USB disk, written out independently of the product.
std::wstring OnUsb(const std::wstring& hostPath);

// The main window's side of a job.
class TTestJobHost : public TCopyJobHost
{
public:
    struct Entry
    {
        std::wstring Caption;
        bool Checked;
        bool operator==(const Entry& o) const { return Caption == o.Caption && Checked == o.Checked; }
    };
    std::vector<Entry> Host;
    std::vector<Entry> Device;
    int DiskIndex = 0;
    std::wstring Disk = kUsbRoot;
    TFileTypeBoxes Boxes{true, false, false, false, false, false, false, false};
    std::wstring OthersExt;
    char OthersBuffer[kOthersExtBufferSize] = {};
    TLanguageTexts English; // the built-in English texts

    TTestJobHost();

    int ListCount(bool hostList) override { return static_cast<int>(List(hostList).size()); }
    bool ListChecked(bool hostList, int index) override { return List(hostList).at(index).Checked; }
    std::wstring ListCaption(bool hostList, int index) override { return List(hostList).at(index).Caption; }
    void ClearDeviceList() override { Device.clear(); }
    void AddDeviceEntry(const std::wstring& caption) override { Device.push_back({caption, false}); }
    int DiskLetterIndex() override { return DiskIndex; }
    std::wstring DiskLetterText() override { return Disk; }
    TFileTypeBoxes FileTypeBoxes() override { return Boxes; }
    std::wstring OthersExtText() override { return OthersExt; }
    char* OthersExtBuffer() override { return OthersBuffer; }
    const TLanguageTexts& Texts() override { return English; }

private:
    std::vector<Entry>& List(bool hostList) { return hostList ? Host : Device; }
};

// Holds the worker inside one of its file calls (CopyFileCalls) until the test releases it. Armed,
// the gate catches the first call whose file (a path for GetFileAttributesExW, the handle's path
// for ReadFile and WriteFile) contains Match.
struct TGate
{
    std::atomic<bool> Armed{false};
    std::wstring Match;
    std::function<bool()> When; // and, when set, only once this answers true (on the worker thread)
    HANDLE Reached = nullptr;
    HANDLE Release = nullptr;

    void Arm(const std::wstring& match, std::function<bool()> when = {});
    bool WasReached() const { return WaitForSingleObject(Reached, 0) == WAIT_OBJECT_0; }
    void Open() { SetEvent(Release); }
};

// The hooked file calls: gates for each, and failures for paths that contain a text.
struct TFileCallHooks
{
    TGate AttributesGate;
    TGate WriteGate;
    std::wstring FailWritesOf; // WriteFile fails for a handle whose path contains this
    std::wstring FailReadsOf;  // ReadFile likewise
};
TFileCallHooks& FileCallHooks();
void InstallFileCallHooks();
void RemoveFileCallHooks();

// One message box of the job, as the hook saw it.
struct TAskedBox
{
    std::wstring Text;
    std::wstring Caption;
    UINT Flags;
};

// A wait of the job of 100 ms or more (the probe's, the one before the window closes), as the
// fixture's hook saw it. Such waits are skipped; shorter ones (the polls) are waited.
struct TJobWait
{
    DWORD Ms;
    std::wstring Status; // what LabelStatus showed
    bool Showing;        // whether the window was up
};

// How a job's showing ended.
struct TJobEnd
{
    bool Finished;  // the window closed showing the job's finish status
    int CloseWaits; // waits of 3000 ms the job made while the window was up with its finish status
};

// Steps run from a timer while the job processes messages: each waits for its condition, then
// acts once. A step whose condition does not come true in time fails the test and opens the gates.
class TScript
{
public:
    TScript();
    ~TScript();
    void Then(const char* name, std::function<bool()> ready, std::function<void()> act,
              DWORD timeoutMs = 20000);
    // Acts after the previous step once ms have passed.
    void After(const char* name, DWORD ms, std::function<void()> act);
    bool Done() const { return next_ == steps_.size(); }
    const char* Pending() const { return Done() ? "" : steps_[next_].Name; }

private:
    struct Step
    {
        const char* Name;
        std::function<bool()> Ready;
        std::function<void()> Act;
        DWORD TimeoutMs;
    };
    void Tick(TObject*);
    std::vector<Step> steps_;
    size_t next_;
    DWORD stepStart_;
    bool started_;
    TTimer* timer_;
};

// The copy window's fixture: a fresh USB disk, the test host connected, the hooks answering.
class CopyWindowTest : public ::testing::Test
{
public:
    // The fixture's hook of the job's long waits.
    void RecordWait(DWORD ms);

protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window modally as the main window's job start does, until it has closed.
    // finishedShot names a screenshot of the finished window, taken as it waits to close.
    TJobEnd RunJob(bool backup, const char* finishedShot = nullptr);

    // Answers of the message-box hook, in order; boxes asked beyond them fail the test.
    struct Answer
    {
        int Result;
        std::function<void(const TAskedBox&)> Check; // runs before the answer is given
    };
    void AnswerNext(int result, std::function<void(const TAskedBox&)> check = {});

    // A button as the user clicks it.
    static void Click(TTntButton* button);

    // Host folders: a fresh temporary tree (tag names its folder), and its entries.
    std::wstring NewHostFolder(const wchar_t* tag);
    void AddHost(const std::wstring& folder, bool checked) { host.Host.push_back({folder, checked}); }

    TCopyFileForm* form = nullptr;
    TTestJobHost host;
    TScript* script = nullptr;
    std::vector<TAskedBox> asked;
    std::vector<TJobWait> waits;
    std::function<void()> duringCloseWait; // runs in the wait before the window closes
    std::vector<Answer> answers;
    std::vector<std::unique_ptr<testsupport::TempDir>> tempFolders;
};

// The pixels of a window as the screen shows them, written as a .bmp into the test's folder.
void SaveScreenshot(HWND window, const std::string& name);

// Files below a folder, by relative path, with their content.
struct TFile
{
    std::wstring Path;
    std::string Bytes;
};
void WriteTree(const std::wstring& root, const std::vector<TFile>& files);

} // namespace copywindow
