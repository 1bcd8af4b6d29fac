// The copy window: runs one backup or restore job from its activation (extension list, disk probe,
// scan phase, copy phase) and shows its progress, the time spent and left, and the failed files.
#pragma once

#include "app/Language.h"
#include "backup/ExtensionList.h"
#include "backup/ScanCopyFilesThread.h"
#include "vcl/Vcl.h"

#include <windows.h>

#include <cstdint>
#include <string>

// What a job reads from and writes to the window that starts it (the main window): its two lists
// (ListViewHost for a backup, ListViewDevice for a restore), the drive box ComboBoxDiskLetter, the
// file-type boxes with edtOthersExt and the OthersExtBuffer scratch, and the language texts.
class TCopyJobHost
{
public:
    // Number of entries of ListViewHost (hostList true) or ListViewDevice, an entry's check box and
    // caption.
    virtual int ListCount(bool hostList) = 0;
    virtual bool ListChecked(bool hostList, int index) = 0;
    virtual std::wstring ListCaption(bool hostList, int index) = 0;
    // ListViewDevice: emptied when a backup starts; one unticked entry per folder it copies.
    virtual void ClearDeviceList() = 0;
    virtual void AddDeviceEntry(const std::wstring& caption) = 0;
    // ComboBoxDiskLetter: the selected index (-1: none) and the text (the root of the USB disk).
    virtual int DiskLetterIndex() = 0;
    virtual std::wstring DiskLetterText() = 0;
    // The file-type boxes, the text of edtOthersExt and the 128-byte OthersExtBuffer.
    virtual TFileTypeBoxes FileTypeBoxes() = 0;
    virtual std::wstring OthersExtText() = 0;
    virtual char* OthersExtBuffer() = 0;
    // Also read by the workers' callbacks: the texts cannot change while the modal job runs.
    virtual const TLanguageTexts& Texts() = 0;

protected:
    ~TCopyJobHost() = default;
};

class TCopyFileForm : public TTntForm
{
public: // components, in the order of the form
    TTntPanel* Panel;
    TTntLabel* LabelStatus;
    TTntLabel* LabelTotalFiles;
    TTntLabel* LabelFinishedFiles;
    TTntLabel* LabelTimeSpent;
    TTntLabel* LabelTimeLeft;
    TCGauge* CGaugeTotal;
    TProgressBar* ProgressBarSingle;
    TTntListBox* ListBoxFiles;
    TTntButton* btnPause;
    TTntButton* btnRestart;
    TTntButton* btnCancel;
    TTntButton* btnClose;
    TTimer* TimerSpent;
    TTimer* TimerScanFile;
    TTimer* TimerCopyFile;

public: // event handlers
    void TntFormCreate(TObject* Sender);
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    void FormActivate(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnPauseClick(TObject* Sender);
    void btnRestartClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    void TimerSpentTimer(TObject* Sender);
    void TimerScanFileTimer(TObject* Sender);
    void TimerCopyFileTimer(TObject* Sender);

    // AfterFile callbacks of the workers; they run on the worker's thread.
    void OnFileScanned(TScanCopyFiles* Worker);
    void OnFileCopied(TScanCopyFiles* Worker);

public: // own fields
    const char* ExtList[kExtListSlots];
    int32_t ExtCount;
    int32_t SecondsSpent;
    std::wstring SourceDir; // source folder of the list entry under way, ending with a backslash
    std::wstring DestDir;
    int32_t SmallFileTime; // ms for a file of up to 10 bytes, from the disk probe
    int32_t MegabyteTime;  // ms for 1 MiB
    bool CancelRequested;
    bool IsBackup; // set by the main window before each job
    int32_t RemainingMs;
    int32_t TimeLeftMs;
    TTntStringList* FailedList; // failure lines; exists only during the copy phase
    TScanCopyFiles* ScanThread;
    TScanCopyFiles* CopyThread;
    // Guards the job counters, RemainingMs, TimeLeftMs and FailedList between the worker and the
    // main thread. Taken before a worker's own lock; never held while waiting, while a message box
    // shows or while messages are processed.
    CRITICAL_SECTION CounterLock;

    // Where the job's inputs come from: the main window (TMainWindowJobHost), set by the program.
    TCopyJobHost* JobHost;
    // Set from StopWork on a worker until it is deleted: the buttons then change nothing, so a
    // stopped worker is never paused again.
    bool Stopping;
    // The job runs once per showing: the window can be activated again while the job runs or during
    // its closing wait (another program taking the foreground and giving it back), and that must
    // not start a second job over the first one's results.
    bool JobStarted;

    // Shows the window modally and runs one job in it.
    int ShowModal();

    explicit TCopyFileForm(TComponent* Owner);
    ~TCopyFileForm() override;

private:
    void CreateComponents(); // the form as designed: components, properties, event bindings
};

extern TCopyFileForm* CopyFileForm;

// Job counters (one job at a time), guarded by CounterLock.
extern uint32_t FilesToCopy;    // files the scan found to differ from their destination
extern uint64_t BytesToCopy;    // bytes of those files
extern uint32_t FilesDone;      // files copied with result 0
extern uint64_t BytesDone;      // bytes of those files
extern uint64_t BytesProcessed; // BytesDone plus the copied part of the current file
// Widest failure line shown so far, in pixels; only grows during the run (main thread).
extern int32_t MaxLineWidth;

// The two phases and their per-folder steps; each answers true to go on.
bool RunScanPhase(TCopyFileForm* form);
bool ScanItem(TCopyFileForm* form, const std::wstring& sourceDir);
bool RunCopyPhase(TCopyFileForm* form);
bool CopyItem(TCopyFileForm* form, const std::wstring& sourceDir);

// Label formats: ": hh:mm:ss" of a count of seconds (23:59:59 from one day on), and a count with
// its digits grouped by threes with the user's thousands separator ("%.0n").
std::wstring FormatClock(int32_t seconds);
std::wstring FormatCount(uint64_t value);
// The same, with the separator given (the locale's is read by FormatCount at each call).
std::wstring FormatCount(uint64_t value, const std::wstring& thousandSeparator);

// The overall gauge (0 to 100, shown clamped) and the current-file bar of the copy timer.
struct TCopyGaugeValues
{
    uint32_t Gauge;
    int32_t Bar;
};
TCopyGaugeValues CopyGaugeValues(uint32_t filesToCopy, uint64_t bytesToCopy, uint32_t filesDone,
                                 uint64_t bytesProcessed, int32_t copyPercent);
