// Language files of the main window: UTF-16 LE key=value texts in "BRKData\Language\", one per
// interface language. Applying one sets the captions of the main window and fills the texts that
// messages, status lines and the copy window take.
#pragma once

#include <string>

// The 36 language texts of the main window, each named after its key. All are empty until a
// language file has been applied; FileListSaved is filled by no key and stays empty.
struct TLanguageTexts
{
    std::wstring LabelVersion;                          //  0, key 19
    std::wstring LabelDiskStatus_Yes;                   //  1, key 17
    std::wstring LabelDiskStatus_No;                    //  2, key 18
    std::wstring HostAddWindowDescription;              //  3, key 30
    std::wstring DirAlreadyAdded;                       //  4, key 31
    std::wstring CannotSelSameDisk;                     //  5, key 32
    std::wstring DiskAccessDenied;                      //  6, key 33
    std::wstring FileTypeEmpty;                         //  7, key 34
    std::wstring FileTypeTooMuch;                       //  8, key 35
    std::wstring ProgramFatalErr;                       //  9, key 36
    std::wstring ErrTitle;                              // 10, key 37
    std::wstring QuestionTitle;                         // 11, key 38
    std::wstring LabelTimeSpent;                        // 12, key 39
    std::wstring LabelTimeLeft;                         // 13, key 40
    std::wstring LabelScanFinStatus;                    // 14, key 41
    std::wstring LabelStatus_Scanning;                  // 15, key 42
    std::wstring LabelTotalFiles;                       // 16, key 43
    std::wstring CopyFileFormLabelStatus_Backup;        // 17, key 44
    std::wstring CopyFileFormLabelStatus_Restore;       // 18, key 45
    std::wstring CopyFileFormLabelStatus_FinBackup;     // 19, key 46
    std::wstring CopyFileFormLabelStatus_FinRestore;    // 20, key 47
    std::wstring CopyFileFormFinFiles;                  // 21, key 48
    std::wstring CancelScanning;                        // 22, key 49
    std::wstring CancelCopying;                         // 23, key 50
    std::wstring PanelBackupHostToUSB;                  // 24, key 51
    std::wstring PanelRestoreUSBToHost;                 // 25, key 52
    std::wstring DiskPerfBuildFail;                     // 26, key 53
    std::wstring FailChar;                              // 27, key 54
    std::wstring FileListSaved;                         // 28, no key
    std::wstring ERRCODE_DESTINATION_PATH_TOO_LONG;     // 29, key 59
    std::wstring ERRCODE_DESTINATION_FILE_CREATED_FAIL; // 30, key 60
    std::wstring ERRCODE_SOURCE_FILE_NOT_FOUND;         // 31, key 61
    std::wstring CFW_Pausebtn;                          // 32, key 55
    std::wstring CFW_Cancelbtn;                         // 33, key 56
    std::wstring CFW_Restartbtn;                        // 34, key 57
    std::wstring CFW_Closebtn;                          // 35, key 58
};

// The captions of the main window that a language file sets directly.
enum class TLanguageCaption
{
    TabSheet1,
    TabSheet2,
    TabSheet3,
    GroupBox1,
    GroupBox2,
    GroupBox3,
    GroupBox4,
    GroupBox5,
    ListViewHostColumn0,   // caption of column 0 of ListViewHost
    ListViewDeviceColumn0, // caption of column 0 of ListViewDevice
    btnBackup,
    btnRestore,
    btnHelp,
    btnHostAdd,
    btnHostDel,
    LabelDiskStatus,
    LabelVersion,
    CheckBoxAllExt,
    CheckBoxPictureExt,
    CheckBoxAudioExt,
    CheckBoxVideoExt,
    CheckBoxDataExt,
    CheckBoxCompressExt,
    CheckBoxImageExt,
    CheckBoxOthersExt,
    CheckBoxStartWithWindows,
    CheckBoxClsToSysTray,
};

// Where the captions go: the main window sets each one on its component.
class TLanguageCaptions
{
public:
    virtual void SetCaption(TLanguageCaption target, const std::wstring& caption) = 0;

protected:
    ~TLanguageCaptions() = default;
};

// One key of a language file, in the order in which the keys are looked up.
struct TLanguageKey
{
    const wchar_t* Key;
    const wchar_t* BuiltInText; // taken when a file that opened lacks the key
    bool IsCaption;             // true: Caption; false: Text
    TLanguageCaption Caption;
    std::wstring TLanguageTexts::*Text;
};

const int LanguageKeyCount = 61;
extern const TLanguageKey LanguageKeys[LanguageKeyCount];

// The languages of ComboBoxLanguage, by item index.
const int LanguageCount = 6;
extern const wchar_t* const LanguageNames[LanguageCount];     // the combo box items
extern const wchar_t* const LanguageFileNames[LanguageCount]; // files in "BRKData\Language\"

// The language file of an item index, as the main window's ComboBoxLanguageChange chooses it:
// exeDir (ending with a backslash) + "BRKData\Language\" + the file name; empty for an index
// outside 0 to 5.
std::wstring LanguageFilePath(const std::wstring& exeDir, int itemIndex);

// Reads the language file at path (UTF-16 LE, read as raw bytes; may be empty) and, key by key in
// the table's order, sets the captions and texts: the file's value or the key's built-in text.
// After key 18 LabelDiskStatus shows the found or not-found text by deviceMatched; after key 19
// LabelVersion shows Texts.LabelVersion followed by versionText (8-bit, ANSI code page). When the
// file cannot be opened or read nothing changes and the result is false.
bool ApplyLanguageFile(const std::wstring& path, bool deviceMatched, const std::string& versionText,
                       TLanguageTexts& texts, TLanguageCaptions& captions);
