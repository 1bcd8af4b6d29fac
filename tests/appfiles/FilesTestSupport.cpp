/*
 * Builds the file contents that the language and configuration tests feed to the program: UTF-16
 * LE text, stored configuration blocks, seeded pseudo-random bytes, and the table of 61 language
 * keys that the program's lookup is checked against. Utf16Le gives the bytes that
 * ApplyLanguageFile is handed. StoredConfig and ScrambleStream both run DescrambleConfig over a
 * prepared buffer. TBytes keeps one state that each Next call advances, so its bytes depend on the
 * seed and on the order of calls. The key table is read by position, so its order is the order in
 * which the tests expect keys to be looked up.
 */
#include "tests/appfiles/FilesTestSupport.h"

#include "app/DeviceConfig.h"

namespace appfilestest
{

namespace
{
using C = TLanguageCaption;
using T = TLanguageTexts;
const C kText = C::TabSheet1; // the caption column of a key that fills a language text
} // namespace

// Order matters: the tests count keys from 1, and expect the caption calls in this order. Key 16
// is LabelDiskStatus.Caption, 18 is its _No text, 19 is LabelVersion and 22 is the audio check
// box. Entries with a null Text member are caption keys, 26 in all. The other 35 fill a language
// text, and their Caption field holds kText only as a filler. Key 22 is written CheckboxAudioExt,
// and the lookup is tested to accept either case.
const TExpectedKey kExpectedKeys[kExpectedKeyCount] = {
    {L"TabSheet1.Caption", L"File Backup", C::TabSheet1, nullptr},
    {L"TabSheet2.Caption", L"Setting", C::TabSheet2, nullptr},
    {L"TabSheet3.Caption", L"About", C::TabSheet3, nullptr},
    {L"GroupBox1.Caption", L"Backup File Type", C::GroupBox1, nullptr},
    {L"GroupBox2.Caption", L"Language Type", C::GroupBox2, nullptr},
    {L"GroupBox3.Caption", L"Host", C::GroupBox3, nullptr},
    {L"GroupBox4.Caption", L"USB Device", C::GroupBox4, nullptr},
    {L"GroupBox5.Caption", L"Option", C::GroupBox5, nullptr},
    {L"ListViewHost.Caption", L"Path", C::ListViewHostColumn0, nullptr},
    {L"ListViewDevice.Caption", L"Path", C::ListViewDeviceColumn0, nullptr},
    {L"btnBackup.Caption", L"Backup", C::btnBackup, nullptr},
    {L"btnRestore.Caption", L"Restore", C::btnRestore, nullptr},
    {L"btnHelp.Caption", L"Help", C::btnHelp, nullptr},
    {L"btnHostAdd.Caption", L"Add", C::btnHostAdd, nullptr},
    {L"btnHostDel.Caption", L"Delete", C::btnHostDel, nullptr},
    {L"LabelDiskStatus.Caption", L"Disk is not found.", C::LabelDiskStatus, nullptr},
    {L"LabelDiskStatus_Yes.Caption", L"Disk has been found.", kText, &T::LabelDiskStatus_Yes},
    {L"LabelDiskStatus_No.Caption", L"Disk is not found.", kText, &T::LabelDiskStatus_No},
    {L"LabelVersion.Caption", L"Version", kText, &T::LabelVersion},
    {L"CheckBoxAllExt.Caption", L"All File: *.*", C::CheckBoxAllExt, nullptr},
    {L"CheckBoxPictureExt.Caption", L"Picture: bmp, jpg, jpeg, png, gif, tiff", C::CheckBoxPictureExt,
     nullptr},
    {L"CheckboxAudioExt.Caption", L"Audio: mp3, wma, ape, wav", C::CheckBoxAudioExt, nullptr},
    {L"CheckBoxVideoExt.Caption", L"Video: wmv, avi, mp4, rm, rmvb, mpg, mpeg, mkv", C::CheckBoxVideoExt,
     nullptr},
    {L"CheckBoxDataExt.Caption", L"Data: txt, pdf, doc, docx, xls, xlsx, ppt, pptx", C::CheckBoxDataExt,
     nullptr},
    {L"CheckBoxCompressExt.Caption", L"Compression: zip, rar, 7z, tar, gz, bz2", C::CheckBoxCompressExt,
     nullptr},
    {L"CheckBoxImageExt.Caption", L"Image: ISO, NRG", C::CheckBoxImageExt, nullptr},
    {L"CheckBoxOthersExt.Caption", L"Others:", C::CheckBoxOthersExt, nullptr},
    {L"CheckBoxStartWithWindows.Caption", L"Run program when the computer starts",
     C::CheckBoxStartWithWindows, nullptr},
    {L"CheckBoxClsToSysTray.Caption", L"Close to System Tray", C::CheckBoxClsToSysTray, nullptr},
    {L"HostAddWindowDescription", L"Select a new folder for Backup", kText, &T::HostAddWindowDescription},
    {L"DirAlreadyAdded", L"has already added.", kText, &T::DirAlreadyAdded},
    {L"CannotSelSameDisk", L"You cannot select USB Device disk ", kText, &T::CannotSelSameDisk},
    {L"DiskAccessDenied", L"Device disk cannot be accessed.", kText, &T::DiskAccessDenied},
    {L"FileTypeEmpty", L"File Type in Others cannot be empty.", kText, &T::FileTypeEmpty},
    {L"FileTypeTooMuch", L"Number of File Type in Others is too much.", kText, &T::FileTypeTooMuch},
    {L"ProgramFatalErr", L"The program meets fatal error.", kText, &T::ProgramFatalErr},
    {L"ErrTitle", L"Error", kText, &T::ErrTitle},
    {L"QuestionTitle", L"Question", kText, &T::QuestionTitle},
    {L"LabelTimeSpent", L"Time Spent", kText, &T::LabelTimeSpent},
    {L"LabelTimeLeft", L"Time Left", kText, &T::LabelTimeLeft},
    {L"LabelScanFinStatus", L"files have been scanned", kText, &T::LabelScanFinStatus},
    {L"LabelStatus_Scanning", L"Scanning file", kText, &T::LabelStatus_Scanning},
    {L"LabelTotalFiles", L"Total Files", kText, &T::LabelTotalFiles},
    {L"CopyFileFormLabelStatus_Backup", L"Backup", kText, &T::CopyFileFormLabelStatus_Backup},
    {L"CopyFileFormLabelStatus_Restore", L"Restore", kText, &T::CopyFileFormLabelStatus_Restore},
    {L"CopyFileFormLabelStatus_FinBackup", L"Backup has finished", kText,
     &T::CopyFileFormLabelStatus_FinBackup},
    {L"CopyFileFormLabelStatus_FinRestore", L"Restore has finished", kText,
     &T::CopyFileFormLabelStatus_FinRestore},
    {L"CopyFileFormFinFiles", L"Finished Files", kText, &T::CopyFileFormFinFiles},
    {L"CancelScanning", L"Cancel the scanning", kText, &T::CancelScanning},
    {L"CancelCopying", L"Cancel the copying", kText, &T::CancelCopying},
    {L"PanelBackupHostToUSB", L"Backup from Host to USB Device", kText, &T::PanelBackupHostToUSB},
    {L"PanelRestoreUSBToHost", L"Restore from USB Device to Host", kText, &T::PanelRestoreUSBToHost},
    {L"DiskPerfBuildFail", L"Disk cannot be accessed", kText, &T::DiskPerfBuildFail},
    {L"FailChar", L"Fail", kText, &T::FailChar},
    {L"CFW_Pausebtn", L"Pause", kText, &T::CFW_Pausebtn},
    {L"CFW_Cancelbtn", L"Cancel", kText, &T::CFW_Cancelbtn},
    {L"CFW_Restartbtn", L"Restart", kText, &T::CFW_Restartbtn},
    {L"CFW_Closebtn", L"Close", kText, &T::CFW_Closebtn},
    {L"ERRCODE_DESTINATION_PATH_TOO_LONG", L"Destination path is too long", kText,
     &T::ERRCODE_DESTINATION_PATH_TOO_LONG},
    {L"ERRCODE_DESTINATION_FILE_CREATED_FAIL", L"Destination file cannot be created", kText,
     &T::ERRCODE_DESTINATION_FILE_CREATED_FAIL},
    {L"ERRCODE_SOURCE_FILE_NOT_FOUND", L"Source file cannot be duplicated", kText,
     &T::ERRCODE_SOURCE_FILE_NOT_FOUND},
};

// Writes each wchar_t as two bytes, low byte first, so only the low 16 bits of a unit are kept.
// Example: L"Hi" gives 48 00 69 00, and with bom set it gives FF FE 48 00 69 00.
std::string Utf16Le(const std::wstring& text, bool bom)
{
    std::string bytes;
    if (bom)
        bytes += "\xFF\xFE";
    for (wchar_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

std::string StoredConfig(const std::string& plain)
{
    std::string padded = plain;
    // Rounds the size up to whole 32-byte blocks with zero fill: 40 bytes become (40 + 31) / 32 *
    // 32 = 64, 32 bytes stay 32, and an empty text stays empty.
    padded.resize((padded.size() + 31) / 32 * 32, '\0');
    // The output goes to DescrambleConfig as a raw pointer, so the string must already hold
    // padded.size() bytes before the call.
    std::string stored(padded.size(), '\0');
    // The stored form is made by running DescrambleConfig itself over the padded plain text; no
    // separate scrambling routine is used.
    DescrambleConfig(padded.data(), &stored[0], static_cast<unsigned>(padded.size()));
    return stored;
}

std::string ScrambleStream(unsigned length)
{
    // Both buffers get the same length, because DescrambleConfig reads length bytes from one and
    // writes length bytes into the other.
    std::string zeros(length, '\0'), stream(length, '\0');
    DescrambleConfig(zeros.data(), &stream[0], length);
    return stream;
}

std::string TBytes::Next(size_t length)
{
    std::string bytes(length, '\0');
    for (char& b : bytes)
    {
        // One linear congruential step per byte. Unsigned arithmetic wraps modulo 2^32, so a given
        // seed always yields the same sequence.
        state_ = state_ * 1103515245u + 12345u;
        // The cast keeps bits 16 to 23 of the new state; the lowest bits of such a generator
        // repeat with short periods.
        b = static_cast<char>(state_ >> 16);
    }
    return bytes;
}

} // namespace appfilestest
