// Which files a job takes part in (the extension list) and where they go (the backup layout).
#pragma once

#include <cstdint>
#include <string>

// Slots of a job's extension list, and the size of the main window's buffer that holds the user's
// own extensions split in place.
const int32_t kExtListSlots = 128;
const int32_t kOthersExtBufferSize = 128;

// Markers: a list that takes every file, and the extension of a path without any dot.
extern const char kAllFilesMarker[];    // "<all>"
extern const char kNoExtensionMarker[]; // "<none>"

// The main window's file-type boxes, as BuildExtensionList reads them.
struct TFileTypeBoxes
{
    bool AllExt;      // CheckBoxAllExt
    bool PictureExt;  // CheckBoxPictureExt
    bool AudioExt;    // CheckBoxAudioExt
    bool VideoExt;    // CheckBoxVideoExt
    bool DataExt;     // CheckBoxDataExt
    bool CompressExt; // CheckBoxCompressExt
    bool ImageExt;    // CheckBoxImageExt
    bool OthersExt;   // CheckBoxOthersExt
};

// Fills extList (kExtListSlots slots; unused ones null) and *extCount from the boxes and, when the
// user's box is ticked, from othersExtText (the text of edtOthersExt), which is converted to the
// ANSI code page into othersExtBuffer (kOthersExtBufferSize bytes, the main window's
// OthersExtBuffer) and split there. The list's texts are constants or point into othersExtBuffer,
// which must keep its contents for the whole job.
void BuildExtensionList(const TFileTypeBoxes& boxes, const wchar_t* othersExtText, char* othersExtBuffer,
                        const char** extList, int32_t* extCount);

// True when the file at ansiPath (the 8-bit form of a full path) takes part in the job. The
// extension is what follows the last dot of the whole path, ASCII letters lower-cased.
bool MatchesExtension(const char* const* extList, int32_t extCount, const char* ansiPath);

// Backup mapping of a host path (C:\a\b\ or C:\a\b\f.txt) below the USB disk's root diskRoot
// (F:\): F:\Backup\C\a\b\... Empty for a path without a drive letter.
std::wstring BackupPath(const std::wstring& hostPath, const std::wstring& diskRoot);

// Restore mapping of a path below the disk's backup tree (F:\Backup\C\a\b\...) to the host path
// (C:\a\b\...). Empty for a path without ":\Backup\".
std::wstring RestorePath(const std::wstring& backupPath);

// The copy window's SourceDir and DestDir for one entry of the job's list: entryCaption is the
// caption of the entry (ListViewHost for a backup, ListViewDevice for a restore), diskRoot the text
// of ComboBoxDiskLetter.
void PrepareItemPaths(bool isBackup, const std::wstring& entryCaption, const std::wstring& diskRoot,
                      std::wstring* sourceDir, std::wstring* destDir);

// The worker's DestFile for its SourceFile.
std::wstring MakeDestPath(const std::wstring& sourceFile, bool isBackup, const std::wstring& destRoot);
