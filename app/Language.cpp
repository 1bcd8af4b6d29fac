// Applying a language file: the file is read whole, then each key is looked up in a fresh copy of
// its text and its value (or built-in text) goes to a caption or a language text.
#include "app/Language.h"

#include "device/IDEAccess.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The file bytes are read straight into wchar_t buffers and searched as wide text, so a two-byte
// unit is required.
static_assert(sizeof(wchar_t) == 2, "language files are UTF-16");

namespace
{

// Builds a table row that sets a control caption; its pointer to a text member stays null.
constexpr TLanguageKey Caption(const wchar_t* key, const wchar_t* builtIn, TLanguageCaption target)
{
    return {key, builtIn, true, target, nullptr};
}

// Builds a row that fills a TLanguageTexts member. IsCaption is false, so ApplyLanguageFile never
// reads the TabSheet1 caption value placed here.
constexpr TLanguageKey Text(const wchar_t* key, const wchar_t* builtIn, std::wstring TLanguageTexts::*entry)
{
    return {key, builtIn, false, TLanguageCaption::TabSheet1, entry};
}

using C = TLanguageCaption;
using T = TLanguageTexts;

// The keys whose entries decide what the status and version labels show.
const int kDiskStatusNoKey = 18;
// These are 1-based positions in LanguageKeys: row 18 is LabelDiskStatus_No and row 19 is
// LabelVersion. If rows are reordered, both numbers must move with them, or the labels are set
// after the wrong key.
const int kVersionKey = 19;

// A value holds at most 127 units and its terminator.
const unsigned kValueSize = 128;
// Blanks are not delimiters, so a value may contain spaces.
const wchar_t kDelimiters[] = L"=\t\n\r";

// Appended to the program directory, and its trailing backslash lets a file name follow directly.
const wchar_t kLanguageFolder[] = L"BRKData\\Language\\";

// The whole file in a buffer of 2n + 2 zero-filled bytes, so that a complete NUL unit follows the
// text even when the byte count n is odd. nullptr when the file cannot be opened or held.
wchar_t* ReadWholeFile(const std::wstring& path, size_t& byteCount)
{
    // An empty path, which LanguageFilePath returns for an index out of range, is treated as a
    // file that cannot be opened.
    if (path.empty())
        return nullptr;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return nullptr;
    // If the seek fails, length stays -1 and the size check below rejects it.
    int64_t length = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0)
        length = _ftelli64(file);
    rewind(file);
    wchar_t* text = nullptr;
    // This bound keeps (length + 1) * 2 from overflowing size_t in the calloc. For example, length
    // 5 gives 6 zeroed units (12 bytes), 5 of which are read, so at least one whole NUL unit
    // follows the text.
    if (length >= 0 && uint64_t(length) < SIZE_MAX / sizeof(wchar_t) - 1)
    {
        byteCount = static_cast<size_t>(length);
        text = static_cast<wchar_t*>(std::calloc(byteCount + 1, sizeof(wchar_t)));
        if (text)
            fread(text, 1, byteCount, file);
    }
    // The file is closed whether or not the buffer could be allocated.
    fclose(file);
    return text;
}

} // namespace

// Row order matters. ApplyLanguageFile counts rows from 1, and kDiskStatusNoKey and kVersionKey
// name rows 18 and 19, which come after LabelDiskStatus_Yes so both status texts are known by
// then.
const TLanguageKey LanguageKeys[LanguageKeyCount] = {
    Caption(L"TabSheet1.Caption", L"File Backup", C::TabSheet1),
    Caption(L"TabSheet2.Caption", L"Setting", C::TabSheet2),
    Caption(L"TabSheet3.Caption", L"About", C::TabSheet3),
    Caption(L"GroupBox1.Caption", L"Backup File Type", C::GroupBox1),
    Caption(L"GroupBox2.Caption", L"Language Type", C::GroupBox2),
    Caption(L"GroupBox3.Caption", L"Host", C::GroupBox3),
    Caption(L"GroupBox4.Caption", L"USB Device", C::GroupBox4),
    Caption(L"GroupBox5.Caption", L"Option", C::GroupBox5),
    Caption(L"ListViewHost.Caption", L"Path", C::ListViewHostColumn0),
    Caption(L"ListViewDevice.Caption", L"Path", C::ListViewDeviceColumn0),
    Caption(L"btnBackup.Caption", L"Backup", C::btnBackup),
    Caption(L"btnRestore.Caption", L"Restore", C::btnRestore),
    Caption(L"btnHelp.Caption", L"Help", C::btnHelp),
    Caption(L"btnHostAdd.Caption", L"Add", C::btnHostAdd),
    Caption(L"btnHostDel.Caption", L"Delete", C::btnHostDel),
    Caption(L"LabelDiskStatus.Caption", L"Disk is not found.", C::LabelDiskStatus),
    Text(L"LabelDiskStatus_Yes.Caption", L"Disk has been found.", &T::LabelDiskStatus_Yes),
    Text(L"LabelDiskStatus_No.Caption", L"Disk is not found.", &T::LabelDiskStatus_No),
    Text(L"LabelVersion.Caption", L"Version", &T::LabelVersion),
    Caption(L"CheckBoxAllExt.Caption", L"All File: *.*", C::CheckBoxAllExt),
    Caption(L"CheckBoxPictureExt.Caption", L"Picture: bmp, jpg, jpeg, png, gif, tiff", C::CheckBoxPictureExt),
    Caption(L"CheckboxAudioExt.Caption", L"Audio: mp3, wma, ape, wav", C::CheckBoxAudioExt),
    Caption(L"CheckBoxVideoExt.Caption", L"Video: wmv, avi, mp4, rm, rmvb, mpg, mpeg, mkv",
            C::CheckBoxVideoExt),
    Caption(L"CheckBoxDataExt.Caption", L"Data: txt, pdf, doc, docx, xls, xlsx, ppt, pptx",
            C::CheckBoxDataExt),
    Caption(L"CheckBoxCompressExt.Caption", L"Compression: zip, rar, 7z, tar, gz, bz2",
            C::CheckBoxCompressExt),
    Caption(L"CheckBoxImageExt.Caption", L"Image: ISO, NRG", C::CheckBoxImageExt),
    Caption(L"CheckBoxOthersExt.Caption", L"Others:", C::CheckBoxOthersExt),
    Caption(L"CheckBoxStartWithWindows.Caption", L"Run program when the computer starts",
            C::CheckBoxStartWithWindows),
    Caption(L"CheckBoxClsToSysTray.Caption", L"Close to System Tray", C::CheckBoxClsToSysTray),
    Text(L"HostAddWindowDescription", L"Select a new folder for Backup", &T::HostAddWindowDescription),
    Text(L"DirAlreadyAdded", L"has already added.", &T::DirAlreadyAdded),
    Text(L"CannotSelSameDisk", L"You cannot select USB Device disk ", &T::CannotSelSameDisk),
    Text(L"DiskAccessDenied", L"Device disk cannot be accessed.", &T::DiskAccessDenied),
    Text(L"FileTypeEmpty", L"File Type in Others cannot be empty.", &T::FileTypeEmpty),
    Text(L"FileTypeTooMuch", L"Number of File Type in Others is too much.", &T::FileTypeTooMuch),
    Text(L"ProgramFatalErr", L"The program meets fatal error.", &T::ProgramFatalErr),
    Text(L"ErrTitle", L"Error", &T::ErrTitle),
    Text(L"QuestionTitle", L"Question", &T::QuestionTitle),
    Text(L"LabelTimeSpent", L"Time Spent", &T::LabelTimeSpent),
    Text(L"LabelTimeLeft", L"Time Left", &T::LabelTimeLeft),
    Text(L"LabelScanFinStatus", L"files have been scanned", &T::LabelScanFinStatus),
    Text(L"LabelStatus_Scanning", L"Scanning file", &T::LabelStatus_Scanning),
    Text(L"LabelTotalFiles", L"Total Files", &T::LabelTotalFiles),
    Text(L"CopyFileFormLabelStatus_Backup", L"Backup", &T::CopyFileFormLabelStatus_Backup),
    Text(L"CopyFileFormLabelStatus_Restore", L"Restore", &T::CopyFileFormLabelStatus_Restore),
    Text(L"CopyFileFormLabelStatus_FinBackup", L"Backup has finished", &T::CopyFileFormLabelStatus_FinBackup),
    Text(L"CopyFileFormLabelStatus_FinRestore", L"Restore has finished",
         &T::CopyFileFormLabelStatus_FinRestore),
    Text(L"CopyFileFormFinFiles", L"Finished Files", &T::CopyFileFormFinFiles),
    Text(L"CancelScanning", L"Cancel the scanning", &T::CancelScanning),
    Text(L"CancelCopying", L"Cancel the copying", &T::CancelCopying),
    Text(L"PanelBackupHostToUSB", L"Backup from Host to USB Device", &T::PanelBackupHostToUSB),
    Text(L"PanelRestoreUSBToHost", L"Restore from USB Device to Host", &T::PanelRestoreUSBToHost),
    Text(L"DiskPerfBuildFail", L"Disk cannot be accessed", &T::DiskPerfBuildFail),
    Text(L"FailChar", L"Fail", &T::FailChar),
    Text(L"CFW_Pausebtn", L"Pause", &T::CFW_Pausebtn),
    Text(L"CFW_Cancelbtn", L"Cancel", &T::CFW_Cancelbtn),
    Text(L"CFW_Restartbtn", L"Restart", &T::CFW_Restartbtn),
    Text(L"CFW_Closebtn", L"Close", &T::CFW_Closebtn),
    Text(L"ERRCODE_DESTINATION_PATH_TOO_LONG", L"Destination path is too long",
         &T::ERRCODE_DESTINATION_PATH_TOO_LONG),
    Text(L"ERRCODE_DESTINATION_FILE_CREATED_FAIL", L"Destination file cannot be created",
         &T::ERRCODE_DESTINATION_FILE_CREATED_FAIL),
    Text(L"ERRCODE_SOURCE_FILE_NOT_FOUND", L"Source file cannot be duplicated",
         &T::ERRCODE_SOURCE_FILE_NOT_FOUND),
};

// Display names in index order, matched entry for entry with LanguageFileNames, so one index
// selects both.
const wchar_t* const LanguageNames[LanguageCount] = {
    L"English",
    L"\u7E41\u9AD4\u4E2D\u6587",                   // Chinese, traditional characters
    L"\u7B80\u4F53\u4E2D\u6587",                   // Chinese, simplified characters
    L"\u65E5\u672C\u8A9E",                         // Japanese
    L"\u0440\u0443\u0441\u0441\u043A\u0438\u0439", // Russian
    L"Deutsch",
};

const wchar_t* const LanguageFileNames[LanguageCount] = {
    L"English.ini", L"Chinese_BIG5.ini", L"Chinese_GB.ini", L"Japenese.ini", L"Russian.ini", L"German.ini",
};

// Gives an empty path for an index outside 0 to LanguageCount - 1, such as -1, and
// ApplyLanguageFile then returns false.
std::wstring LanguageFilePath(const std::wstring& exeDir, int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= LanguageCount)
        return std::wstring();
    return exeDir + kLanguageFolder + LanguageFileNames[itemIndex];
}

// Returns false, changing nothing, when the file cannot be read or held. Otherwise every row
// assigns either the file's value or its built-in text, so all listed captions and texts are
// overwritten. deviceMatched and versionText decide two labels that no key sets directly.
bool ApplyLanguageFile(const std::wstring& path, bool deviceMatched, const std::string& versionText,
                       TLanguageTexts& texts, TLanguageCaptions& captions)
{
    size_t byteCount = 0;
    wchar_t* pristine = ReadWholeFile(path, byteCount);
    if (!pristine)
        return false;
    // work is the same size as pristine, so a full copy plus the zero unit after it always fits.
    wchar_t* work = static_cast<wchar_t*>(std::calloc(byteCount + 1, sizeof(wchar_t)));
    if (!work)
    {
        std::free(pristine);
        return false;
    }
    // An odd last byte shares its unit with the zero that follows it.
    size_t copyBytes = byteCount + (byteCount & 1);

    // n runs from 1 so it compares directly with kDiskStatusNoKey and kVersionKey.
    for (int n = 1; n <= LanguageKeyCount; ++n)
    {
        const TLanguageKey& entry = LanguageKeys[n - 1];
        // A fresh copy before each lookup means every key is searched in the original text,
        // whatever the previous lookup left in work. With byteCount 7, copyBytes is 8: four units
        // are copied, and the odd last byte carries its zero partner. The units after that stay
        // zero from calloc.
        std::memcpy(work, pristine, copyBytes);
        // A writable local copy of the key; 64 units cover the longest key,
        // ERRCODE_DESTINATION_FILE_CREATED_FAIL at 37 characters.
        wchar_t key[64];
        wcscpy(key, entry.Key);
        wchar_t value[kValueSize];
        // The value is limited to kValueSize units, terminator included; the built-in text is the
        // default passed in.
        GetKeyStringW(work, key, entry.BuiltInText, kDelimiters, value, kValueSize);

        if (entry.IsCaption)
            captions.SetCaption(entry.Caption, value);
        else
            texts.*entry.Text = value;

        // At row 18 both status texts are current, so this overrides the plain LabelDiskStatus
        // caption set at row 16. When deviceMatched is true, the label shows the
        // LabelDiskStatus_Yes text.
        if (n == kDiskStatusNoKey)
            captions.SetCaption(C::LabelDiskStatus,
                                deviceMatched ? texts.LabelDiskStatus_Yes : texts.LabelDiskStatus_No);
        // The version label is the LabelVersion text followed directly by the widened versionText,
        // with no separator added here.
        if (n == kVersionKey)
            captions.SetCaption(C::LabelVersion, texts.LabelVersion + WideFromAnsi(versionText));
    }

    std::free(work);
    std::free(pristine);
    return true;
}
