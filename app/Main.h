// The main window of the program: host folders, the enclosure's drive letters, the file types, the
// language and the options; the notification-area icon; the start of a backup or restore job.
#pragma once

#include "app/DeviceConfig.h"
#include "app/Language.h"
#include "vcl/Vcl.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Data files and the tray launcher, each joined to the program folder ExeDir.
extern const wchar_t HostListFileName[];     // "BRKData\Host.txt"
extern const wchar_t DeviceListFileName[];   // "BRKData\Device.txt"
extern const wchar_t SettingFileName[];      // "BRKData\Setting.txt"
extern const wchar_t DeviceConfigFileName[]; // "BRKData\qconfig.inis"
extern const wchar_t TrayLauncherFileName[]; // "QX_BRKTray.exe"

// The main window also receives the captions that a language file sets.
class TMainForm : public TTntForm, public TLanguageCaptions
{
public: // components, in the order of the form
    TTntPageControl* PageControl1;
    TTntTabSheet* TabSheet1;
    TTntTabSheet* TabSheet2;
    TTntTabSheet* TabSheet3;
    TPanel* Panel1;
    TPanel* Panel2;
    TTntGroupBox* GroupBox1;
    TTntGroupBox* GroupBox2;
    TTntGroupBox* GroupBox3;
    TTntGroupBox* GroupBox4;
    TTntListView* ListViewHost;
    TTntListView* ListViewDevice;
    TTntCheckBox* CheckBoxPictureExt;
    TTntCheckBox* CheckBoxAudioExt;
    TTntCheckBox* CheckBoxVideoExt;
    TTntCheckBox* CheckBoxDataExt;
    TTntCheckBox* CheckBoxOthersExt;
    TTntCheckBox* CheckBoxCompressExt;
    TTntCheckBox* CheckBoxImageExt;
    TTntCheckBox* CheckBoxAllExt;
    TTntEdit* edtOthersExt;
    TTntComboBox* ComboBoxLanguage;
    TTntComboBox* ComboBoxDiskLetter;
    TImage* Image1;
    TTntLabel* LabelVersion;
    TTntButton* btnHelp;
    TTntButton* btnHostAdd;
    TTntButton* btnHostDel;
    TTntButton* btnBackup;
    TTntButton* btnRestore;
    TTimer* TimerGpioBtn;
    TTntLabel* LabelDiskStatus;
    TTrayIcon* TrayIcon1;
    TTntPopupMenu* TntPopupMenu1;
    TTntMenuItem* Restore;
    TTntMenuItem* Partline;
    TTntMenuItem* Close;
    TImageList* ImageList1;
    TTntGroupBox* GroupBox5;
    TTntCheckBox* CheckBoxStartWithWindows;
    TTntCheckBox* CheckBoxClsToSysTray;

public: // event handlers
    void FormActivate(TObject* Sender);
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TntFormCreate(TObject* Sender);
    void ListViewHostChange(TObject* Sender, TTntListItem* Item, TItemChange Change);
    void ListViewHostKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListViewHostSelectItem(TObject* Sender, TTntListItem* Item, bool Selected);
    void ListViewDeviceChange(TObject* Sender, TTntListItem* Item, TItemChange Change);
    void CheckBoxAllExtClick(TObject* Sender);
    void CheckBoxPictureExtClick(TObject* Sender);
    void ComboBoxLanguageChange(TObject* Sender);
    void btnHostAddClick(TObject* Sender);
    void btnHostDelClick(TObject* Sender);
    void btnBackupClick(TObject* Sender);
    void btnRestoreClick(TObject* Sender);
    void TimerGpioBtnTimer(TObject* Sender);
    void TntPopupMenu1Popup(TObject* Sender);
    void RestoreClick(TObject* Sender);
    void CloseClick(TObject* Sender);
    void CheckBoxStartWithWindowsClick(TObject* Sender);
    void CheckBoxClsToSysTrayClick(TObject* Sender);

public: // own fields
    TDeviceConfig DeviceConfig;
    char DevicePath[256];     // device path of the last disk a scan accepted
    uint8_t ChipNumber;       // its chip number, 0 until a scan accepts a disk
    wchar_t ExeDir[MAX_PATH]; // folder of the program file, ending with a backslash
    CRITICAL_SECTION ScanLock;
    char OthersExtBuffer[128]; // the copy window's scratch for the user's extensions
    std::string VersionText;   // " %d.%d.%d.%d" of the program file's version
    TLanguageTexts Texts;

    // Marks of the nested handlers: a device scan is running (or the start-up is not done yet, so
    // that no scan runs before it); an error box of the job pre-checks is open (the button poll
    // waits until it is dismissed).
    bool ScanRunning;
    bool PreCheckBoxOpen;

    // Set while LoadSettings sets the controls: the click handlers then save nothing, so that
    // a half-loaded choice never reaches the files.
    bool LoadingSettings;

    // True when this start found another instance running and handed over to it: the program
    // then ends without showing this window.
    bool IsSecondInstance() const { return secondInstance_; }

    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    using TTntForm::SetCaption;
    void SetCaption(TLanguageCaption target, const std::wstring& caption) override;

protected:
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;

private:
    void CreateComponents(); // the form as designed: components, properties, event bindings
    void HandOverToFirstInstance();

    HANDLE instanceMutex_;
    bool secondInstance_;
};

extern TMainForm* MainForm;
extern int DeviceMatched; // set when the last device scan accepted an enclosure

// Host folders, file types and job start.
bool NoFileTypeChecked(TMainForm* form);
int CountCheckedItems(TMainForm* form, TTntListView* list);
void UpdateBackupButton(TMainForm* form);
void UpdateRestoreButton(TMainForm* form);
bool CanStartCopy(TMainForm* form);

// Settings and path-list files.
void SaveAllSettings(TMainForm* form);
void SaveSettings(TMainForm* form, const std::wstring& path);
void LoadSettings(TMainForm* form, const std::wstring& path);
void SetDefaultSettings(TMainForm* form);
void SavePathList(TMainForm* form, const std::wstring& path, TTntListView* list);
void LoadPathList(TMainForm* form, const std::wstring& path, TTntListView* list);

// Language files.
void ApplyLanguage(TMainForm* form, const std::wstring& path);

// Device detection and button polling.
bool ScanForDevice(TMainForm* form);
bool ChipMatchesModel(TMainForm* form, uint8_t chip);
bool FirmwareVersionMatches(TMainForm* form, const char* const values[5]);
bool MatchVersionPattern(const char* pattern, const char* value);
void WMDeviceChange(TMainForm* form, TMessage& Message);
