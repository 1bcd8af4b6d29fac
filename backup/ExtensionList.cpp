/*
 * Builds a job's extension list from the file-type boxes and the user's own text, tests a path
 * against it, and maps paths between a host drive and the USB disk's backup tree. The list is
 * either the single all-files marker or the group texts followed by tokens split in place in the
 * caller's buffer, so that buffer must keep its contents while the list is used. PrepareItemPaths
 * and MakeDestPath pick BackupPath or RestorePath by the job's direction.
 */
#include "backup/ExtensionList.h"

#include "device/IDEAccess.h"

#include <windows.h>

#include <cstring>

const char kAllFilesMarker[] = "<all>";
const char kNoExtensionMarker[] = "<none>";

namespace
{

const char* const kPictureExts[] = {"bmp", "jpg", "jpeg", "png", "gif", "tiff"};
const char* const kAudioExts[] = {"mp3", "wma", "ape", "wav"};
const char* const kVideoExts[] = {"wmv", "avi", "mp4", "rm", "rmvb", "mpg", "mpeg", "mkv"};
const char* const kDataExts[] = {"txt", "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
const char* const kCompressExts[] = {"zip", "rar", "7z", "tar", "gz", "bz2"};
const char* const kImageExts[] = {"iso", "nrg"};

// The delimiters of the user's own list.
const char kOthersExtDelimiters[] = " ,;\t";

// The backup tree in the root of the USB disk, and what a restore looks for in a path.
const wchar_t kBackupFolder[] = L"Backup\\";
const wchar_t kBackupMarker[] = L":\\Backup\\";

// Appends every text of one group at *count and advances it; all six groups together give
// 6+4+8+8+6+2 = 34 entries.
template <size_t N> void AppendGroup(const char* const (&group)[N], const char** extList, int32_t* count)
{
    for (const char* ext : group)
        extList[(*count)++] = ext;
}

} // namespace

void BuildExtensionList(const TFileTypeBoxes& boxes, const wchar_t* othersExtText, char* othersExtBuffer,
                        const char** extList, int32_t* extCount)
{
    // Clears every slot first, so slots past the count are null.
    for (int32_t i = 0; i < kExtListSlots; ++i)
        extList[i] = nullptr;
    // The all-files box wins over every other box: the list is the marker alone.
    if (boxes.AllExt)
    {
        extList[0] = kAllFilesMarker;
        *extCount = 1;
        return;
    }

    int32_t count = 0;
    if (boxes.PictureExt)
        AppendGroup(kPictureExts, extList, &count);
    if (boxes.AudioExt)
        AppendGroup(kAudioExts, extList, &count);
    if (boxes.VideoExt)
        AppendGroup(kVideoExts, extList, &count);
    if (boxes.DataExt)
        AppendGroup(kDataExts, extList, &count);
    if (boxes.CompressExt)
        AppendGroup(kCompressExts, extList, &count);
    if (boxes.ImageExt)
        AppendGroup(kImageExts, extList, &count);

    if (boxes.OthersExt)
    {
        // The ANSI form, cut to what the buffer holds with its terminating zero.
        int needed = WideCharToMultiByte(CP_ACP, 0, othersExtText, -1, nullptr, 0, nullptr, nullptr);
        // needed counts the terminating zero; when conversion fails the text is taken as empty.
        std::string ansi(needed > 0 ? needed : 1, '\0');
        if (needed > 0)
            WideCharToMultiByte(CP_ACP, 0, othersExtText, -1, &ansi[0], needed, nullptr, nullptr);
        size_t length = std::strlen(ansi.c_str());
        // At most 127 bytes are kept, so the buffer always ends with a zero; a 200-byte text loses
        // its last 73 bytes.
        if (length > static_cast<size_t>(kOthersExtBufferSize - 1))
            length = kOthersExtBufferSize - 1;
        std::memcpy(othersExtBuffer, ansi.data(), length);
        othersExtBuffer[length] = '\0';

        char* slots[kExtListSlots];
        int32_t tokens = 0;
        // The limit passed is the slots left after the groups: with pictures and audio ticked (10
        // entries), 118.
        SplitTokens(othersExtBuffer, kOthersExtDelimiters, slots, kExtListSlots - count, &tokens);
        for (int32_t i = 0; i < tokens; ++i)
            extList[count + i] = slots[i];
        count += tokens;
    }
    *extCount = count;
}

bool MatchesExtension(const char* const* extList, int32_t extCount, const char* ansiPath)
{
    if (extCount <= 0)
        return false;
    // Only the first entry is checked, which is where BuildExtensionList puts the marker.
    if (std::strcmp(extList[0], kAllFilesMarker) == 0)
        return true;

    std::string extension;
    // Takes the last dot of the whole path: C:\a\Photo.JPG gives "jpg".
    const char* dot = std::strrchr(ansiPath, '.');
    if (!dot)
    {
        extension = kNoExtensionMarker;
    }
    else
    {
        extension = dot + 1;
        ToLowerAscii(&extension[0]);
    }
    for (int32_t i = 0; i < extCount; ++i)
        if (extension == extList[i])
            return true;
    return false;
}

std::wstring BackupPath(const std::wstring& hostPath, const std::wstring& diskRoot)
{
    // The drive part "C:" less its colon names the drive's folder; the rest follows unchanged.
    size_t colon = hostPath.find(L":\\");
    // The drive letter must be the first character, so a UNC or relative path maps to empty.
    if (colon != 1)
        return std::wstring();
    std::wstring drive = hostPath.substr(0, 1);
    std::wstring rest = hostPath.substr(colon + 2);
    return diskRoot + kBackupFolder + drive + L"\\" + rest;
}

std::wstring RestorePath(const std::wstring& backupPath)
{
    size_t marker = backupPath.find(kBackupMarker);
    if (marker == std::wstring::npos)
        return std::wstring();
    std::wstring tail = backupPath.substr(marker + wcslen(kBackupMarker));
    size_t slash = tail.find(L'\\');
    std::wstring drive = tail.substr(0, slash);
    // F:\Backup\C\a\f.txt gives tail C\a\f.txt, drive C, rest a\f.txt, so C:\a\f.txt; F:\Backup\C
    // gives C:\.
    std::wstring rest = slash == std::wstring::npos ? std::wstring() : tail.substr(slash + 1);
    return drive + L":\\" + rest;
}

void PrepareItemPaths(bool isBackup, const std::wstring& entryCaption, const std::wstring& diskRoot,
                      std::wstring* sourceDir, std::wstring* destDir)
{
    *sourceDir = entryCaption;
    *destDir = isBackup ? BackupPath(entryCaption, diskRoot) : RestorePath(entryCaption);
}

std::wstring MakeDestPath(const std::wstring& sourceFile, bool isBackup, const std::wstring& destRoot)
{
    // A restore ignores destRoot: the host path comes from the backup path alone.
    return isBackup ? BackupPath(sourceFile, destRoot) : RestorePath(sourceFile);
}
