#include "backup/ScanCopyFilesThread.h"

#include "backup/ExtensionList.h"
#include "vcl/Prompts.h"

#include <cstring>

const TCopyFileCalls kSystemCopyFileCalls = {
    &::GetFileAttributesExW,
    &::GetFileAttributesW,
    &::SetFileAttributesW,
    &::CreateFileW,
    &::ReadFile,
    &::WriteFile,
    &::FlushFileBuffers,
    &::SetFileTime,
    &::CloseHandle,
    &::MoveFileExW,
    &::DeleteFileW,
    &::CreateDirectoryW,
    &::FindFirstFileExW,
    &::FindNextFileW,
    &::FindClose,
    &::Sleep,
};
TCopyFileCalls CopyFileCalls = kSystemCopyFileCalls;

namespace
{

// ---- Process-wide state of the copy under way ----------------------------------------------
std::atomic<bool> CopyPaused{false};
std::atomic<bool> CopyStopped{false};
std::atomic<int32_t> CopyPercent{0};
std::atomic<bool> CopyBusy{false};

const DWORD kPauseWaitMs = 50;

// The data passes the disk in blocks of this size: a whole number of chunks.
const DWORD kStreamBufferBytes = 1024 * kCopyChunkBytes;

// Attempts at a temporary file name that is not taken yet.
const int kTempNameAttempts = 64;

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The buffer of the copy: one copy at a time uses it (the busy guard).
char* StreamBuffer()
{
    static char* buffer = static_cast<char*>(
        VirtualAlloc(nullptr, kStreamBufferBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    return buffer;
}

// The source and destination streams of one copy, sharing one buffer: Read hands out the next
// chunk where it lies in the buffer, Write passes that chunk on, and what was passed on goes to the
// destination in one block before the buffer is filled anew, and at Flush. A failed read or write
// sets the stream's error mark; end of file does not.
class ChunkStreams
{
public:
    ChunkStreams(HANDLE in, HANDLE out, char* buffer)
        : in_(in), out_(out), buffer_(buffer), pos_(0), end_(0), flushed_(0), passed_(0), eof_(false),
          readError_(false), writeError_(false)
    {
    }

    // The next n bytes, or fewer only at end of file or after an error; *got receives the count.
    const char* Read(DWORD n, DWORD* got)
    {
        if (end_ - pos_ < n && !eof_ && Flush())
        {
            DWORD rest = end_ - pos_;
            std::memmove(buffer_, buffer_ + pos_, rest);
            pos_ = flushed_ = passed_ = 0;
            end_ = rest;
            while (end_ < n && !eof_)
            {
                DWORD read = 0;
                if (!CopyFileCalls.ReadFile(in_, buffer_ + end_, kStreamBufferBytes - end_, &read, nullptr))
                {
                    readError_ = true;
                    break;
                }
                eof_ = read == 0;
                end_ += read;
            }
        }
        *got = end_ - pos_ < n ? end_ - pos_ : n;
        const char* chunk = buffer_ + pos_;
        pos_ += *got;
        return chunk;
    }

    // Passes on the n bytes that the last Read handed out; the count taken (0 after a failed write).
    DWORD Write(DWORD n)
    {
        if (writeError_)
            return 0;
        passed_ += n;
        return n;
    }

    // Writes out what was passed on; false (and the error mark) when the disk takes less.
    bool Flush()
    {
        DWORD length = passed_ - flushed_, written = 0;
        if (!writeError_ && length != 0)
        {
            if (!CopyFileCalls.WriteFile(out_, buffer_ + flushed_, length, &written, nullptr) ||
                written != length)
                writeError_ = true;
            flushed_ = passed_;
        }
        return !writeError_;
    }

    bool ReadError() const { return readError_; }
    bool WriteError() const { return writeError_; }

private:
    HANDLE in_, out_;
    char* buffer_;
    DWORD pos_, end_;        // unread data lies in [pos_, end_)
    DWORD flushed_, passed_; // passed on but not yet written: [flushed_, passed_)
    bool eof_, readError_, writeError_;
};

// The folder part of a path, up to and including its last backslash.
std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The form in which every call on one path is given that path: the plain path within the file
// functions' length limit, the \\?\ form past it. A folder to create has the lower limit of 248.
const size_t kFolderPathLimit = 248;
std::wstring LongPathForm(const std::wstring& path, size_t limit = MAX_PATH)
{
    if (path.size() < limit || path.size() < 3 || path[1] != L':' || path[2] != L'\\')
        return path;
    return L"\\\\?\\" + path;
}

// Creates folder (ending with a backslash) and every missing parent of it. False when a part of it
// cannot be created or a file stands in its place.
bool CreateFolders(const std::wstring& folder)
{
    std::wstring part;
    for (size_t i = 3; i < folder.size(); ++i)
        if (folder[i] == L'\\')
        {
            part = LongPathForm(folder.substr(0, i), kFolderPathLimit);
            CopyFileCalls.CreateDirectoryW(part.c_str(), nullptr);
        }
    DWORD attributes =
        part.empty() ? INVALID_FILE_ATTRIBUTES : CopyFileCalls.GetFileAttributesW(part.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The name of the engine's temporary files: the prefix, eight upper-case hexadecimal digits, the
// suffix, as ~brk0041A3F2.tmp.
const wchar_t kTempPrefix[] = L"~brk";
const wchar_t kTempSuffix[] = L".tmp";
const size_t kTempDigits = 8;

// Creates a new, empty temporary file in folder; *path receives its name.
HANDLE CreateTempFile(const std::wstring& folder, std::wstring* path)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt)
    {
        wchar_t name[32];
        unsigned tag = (GetCurrentProcessId() << 16) ^ GetTickCount() ^ (serial++ * 2654435761u);
        wsprintfW(name, L"%s%08X%s", kTempPrefix, tag, kTempSuffix);
        *path = LongPathForm(folder + name);
        HANDLE file = CopyFileCalls.CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// True for a name of the engine's temporary form. The walk meets such a file only as the leftover of
// a copy that was cut off: one copy runs at a time, and never in the folder being walked.
bool IsTempFileName(const wchar_t* name)
{
    const size_t prefix = wcslen(kTempPrefix), digitsEnd = prefix + kTempDigits;
    if (wcslen(name) != digitsEnd + wcslen(kTempSuffix) || wcsncmp(name, kTempPrefix, prefix) != 0 ||
        wcscmp(name + digitsEnd, kTempSuffix) != 0)
        return false;
    for (size_t i = prefix; i < digitsEnd; ++i)
        if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'A' && name[i] <= L'F')))
            return false;
    return true;
}

// Windows before 7 refuses the listing's basic information level and its large fetch with
// ERROR_INVALID_PARAMETER. Once a standard listing has worked where they were refused, the process
// lists with the standard level and no flags.
std::atomic<bool> BasicListingRefused{false};

HANDLE OpenStandardListing(const std::wstring& pattern, WIN32_FIND_DATAW* entry)
{
    return CopyFileCalls.FindFirstFileExW(pattern.c_str(), FindExInfoStandard, entry, FindExSearchNameMatch,
                                          nullptr, 0);
}

HANDLE OpenListing(const std::wstring& pattern, WIN32_FIND_DATAW* entry)
{
    if (BasicListingRefused)
        return OpenStandardListing(pattern, entry);
    HANDLE listing = CopyFileCalls.FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing != INVALID_HANDLE_VALUE || GetLastError() != ERROR_INVALID_PARAMETER)
        return listing;
    listing = OpenStandardListing(pattern, entry);
    if (listing != INVALID_HANDLE_VALUE)
        BasicListingRefused = true;
    return listing;
}

// Gives an open file the three times of a source record.
bool SetTimes(HANDLE file, const WIN32_FILE_ATTRIBUTE_DATA& source)
{
    return CopyFileCalls.SetFileTime(file, &source.ftCreationTime, &source.ftLastAccessTime,
                                     &source.ftLastWriteTime) != 0;
}

// Gives a closed copy the attribute word, unless it carries that word already: a copy usually has
// the plain archive mark that a new file gets, and a read costs far less than setting the word.
bool SetAttributes(const std::wstring& path, DWORD attributes)
{
    return CopyFileCalls.GetFileAttributesW(path.c_str()) == attributes ||
           CopyFileCalls.SetFileAttributesW(path.c_str(), attributes);
}

// The source's record for the time-and-attribute step: 0, 3 or 107.
int32_t ReadSourceRecord(const std::wstring& source, WIN32_FILE_ATTRIBUTE_DATA* info)
{
    if (CopyFileCalls.GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, info))
        return CopyResult::Copied;
    return IsMissing(GetLastError()) ? CopyResult::SourceInfoFailed : CopyResult::SourceTimesFailed;
}

// Deletes a copy that may already carry the source's read-only mark.
bool DeleteCopy(const std::wstring& path)
{
    CopyFileCalls.SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return CopyFileCalls.DeleteFileW(path.c_str()) != 0;
}

int32_t CompareRecords(const std::wstring& source, const std::wstring& dest)
{
    WIN32_FILE_ATTRIBUTE_DATA s, d;
    if (!CopyFileCalls.GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &s))
        return CopyResult::SourceInfoFailed;
    if (!CopyFileCalls.GetFileAttributesExW(dest.c_str(), GetFileExInfoStandard, &d))
        return CopyResult::DestInfoFailed;
    if (s.dwFileAttributes != d.dwFileAttributes)
        return CopyResult::AttributesDiffer;
    if (s.nFileSizeLow != d.nFileSizeLow || s.nFileSizeHigh != d.nFileSizeHigh)
        return CopyResult::SizesDiffer;
    if (std::memcmp(&s.ftCreationTime, &d.ftCreationTime, sizeof(FILETIME)) != 0)
        return CopyResult::CreationTimesDiffer;
    if (std::memcmp(&s.ftLastWriteTime, &d.ftLastWriteTime, sizeof(FILETIME)) != 0)
        return CopyResult::LastWriteTimesDiffer;
    return CopyResult::Same;
}

int32_t CopyTimesAndAttributes(const std::wstring& dest, const std::wstring& source)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    int32_t read = ReadSourceRecord(source, &info);
    if (read != CopyResult::Copied)
        return read;
    HANDLE file =
        CopyFileCalls.CreateFileW(dest.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CopyResult::DestTimesFailed;
    bool set = SetTimes(file, info);
    CopyFileCalls.CloseHandle(file);
    if (!set || !SetAttributes(dest, info.dwFileAttributes))
        return CopyResult::DestTimesFailed;
    return CopyResult::Copied;
}

int32_t Copy(const std::wstring& source, const std::wstring& dest, const std::wstring& folder)
{
    // A pause or stop asked for before this file is forgotten; the walk holds at its next entry.
    CopyStopped = false;
    CopyPaused = false;

    // The size read here fixes the number of chunks.
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!CopyFileCalls.GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &info))
        return CopyResult::SourceInfoFailed;
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;

    // The destination's folder must exist. An existing destination is only touched once its new
    // copy is complete, so that a failure or a stop leaves the previous version as it was.
    DWORD previousAttributes = CopyFileCalls.GetFileAttributesW(dest.c_str());
    if (previousAttributes == INVALID_FILE_ATTRIBUTES)
    {
        DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND)
        {
            if (!CreateFolders(folder))
                return CopyResult::DestFolderFailed;
        }
        else if (error != ERROR_FILE_NOT_FOUND)
        {
            return CopyResult::DestResetFailed;
        }
    }
    const bool replacing = previousAttributes != INVALID_FILE_ATTRIBUTES;

    // The source, then what receives the data: a new destination directly, an existing one through
    // a temporary file beside it.
    char* buffer = StreamBuffer();
    HANDLE in =
        buffer ? CopyFileCalls.CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
               : INVALID_HANDLE_VALUE;
    if (in == INVALID_HANDLE_VALUE)
        return CopyResult::SourceReadFailed;
    std::wstring target = dest;
    HANDLE out = replacing ? CreateTempFile(folder, &target)
                           : CopyFileCalls.CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
    {
        CopyFileCalls.CloseHandle(in);
        return CopyResult::DestWriteFailed;
    }

    ChunkStreams streams(in, out, buffer);
    bool readFailed = false, writeFailed = false;
    CopyPercent = 0;
    for (uint64_t offset = 0; offset < size; offset += kCopyChunkBytes)
    {
        DWORD got = 0;
        streams.Read(kCopyChunkBytes, &got);
        if (streams.ReadError())
        {
            readFailed = true;
            break;
        }
        if (streams.Write(got) != got || streams.WriteError())
        {
            writeFailed = true;
            break;
        }
        CopyPercent = static_cast<int32_t>(100 * offset / size);
        // The wait only sleeps: it processes no window messages on this thread.
        while (CopyPaused)
            CopyFileCalls.Sleep(kPauseWaitMs);
        if (CopyStopped)
            break;
    }

    // What the write stream still holds must reach the disk too: a failed last block is a write
    // failure like any other.
    if (!readFailed && !writeFailed && !streams.Flush())
        writeFailed = true;
    CopyFileCalls.CloseHandle(in);

    // A failure or a stop, also one that came after the last chunk: the partial copy goes, and an
    // existing destination was never touched.
    if (readFailed || writeFailed || CopyStopped)
    {
        CopyFileCalls.CloseHandle(out);
        if (!CopyFileCalls.DeleteFileW(target.c_str()))
            return CopyResult::PartialNotDeleted;
        if (readFailed)
            return CopyResult::SourceReadFailed;
        if (writeFailed)
            return CopyResult::DestWriteFailed;
        return CopyResult::Stopped;
    }

    int32_t timesResult = CopyResult::Copied;
    if (!replacing)
    {
        // A new destination gets the source's times on the handle that wrote it, and its attribute
        // word once closed. Complete data whose times could not be set still counts, with that code.
        timesResult = ReadSourceRecord(source, &info);
        if (timesResult == CopyResult::Copied && !SetTimes(out, info))
            timesResult = CopyResult::DestTimesFailed;
        CopyFileCalls.CloseHandle(out);
        if (timesResult == CopyResult::Copied && !SetAttributes(dest, info.dwFileAttributes))
            timesResult = CopyResult::DestTimesFailed;
    }
    else
    {
        // The new version must be on the disk before it takes the previous one's place: a replace
        // that reached the disk ahead of the data would leave neither version after a power loss.
        bool onDisk = CopyFileCalls.FlushFileBuffers(out) != 0;
        CopyFileCalls.CloseHandle(out);
        if (!onDisk)
            return DeleteCopy(target) ? CopyResult::DestWriteFailed : CopyResult::PartialNotDeleted;

        // A read-only, hidden or system destination is made replaceable, then replaced in one step;
        // when the replace fails it gets its marks back.
        bool reset = previousAttributes != FILE_ATTRIBUTE_ARCHIVE;
        if (reset && !CopyFileCalls.SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_ARCHIVE) &&
            !IsMissing(GetLastError()))
        {
            DeleteCopy(target);
            return CopyResult::DestResetFailed;
        }
        if (!CopyFileCalls.MoveFileExW(target.c_str(), dest.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        {
            if (reset)
                CopyFileCalls.SetFileAttributesW(dest.c_str(), previousAttributes);
            return DeleteCopy(target) ? CopyResult::DestWriteFailed : CopyResult::PartialNotDeleted;
        }
        // The times and attributes go on the final name, after the replace: Windows gives a file
        // that takes a name freed moments before that name's creation time (tunnelling), which would
        // undo a creation time set on the temporary file.
        timesResult = CopyTimesAndAttributes(dest, source);
    }
    if (timesResult != CopyResult::Copied)
        return timesResult;
    CopyPercent = 100;
    return CopyResult::Copied;
}

} // namespace

// ---- Per-file comparison and copy ---------------------------------------------------------

int32_t CompareFiles(const wchar_t* source, const wchar_t* dest)
{
    return CompareRecords(LongPathForm(source), LongPathForm(dest));
}

int32_t CopyFileTimesAndAttributes(const wchar_t* dest, const wchar_t* source)
{
    return CopyTimesAndAttributes(LongPathForm(dest), LongPathForm(source));
}

int32_t CopyOneFile(const wchar_t* source, const wchar_t* dest)
{
    return Copy(LongPathForm(source), LongPathForm(dest), FolderOf(dest));
}

int32_t CopyOneFileGuarded(const wchar_t* source, const wchar_t* dest)
{
    if (CopyBusy.exchange(true))
        return CopyResult::Busy;
    CopyPercent = 0;
    int32_t result = CopyOneFile(source, dest);
    CopyBusy = false;
    return result;
}

void PauseCopy()
{
    CopyPaused = true;
}

void UnpauseCopy()
{
    CopyPaused = false;
}

void StopCopy()
{
    CopyPaused = false;
    CopyStopped = true;
}

void ResetCopyProgress()
{
    CopyPercent = 0;
}

int32_t GetCopyProgress()
{
    return CopyPercent;
}

// ---- The worker thread --------------------------------------------------------------------

namespace
{

// Holds a critical section for one scope.
class Locked
{
public:
    explicit Locked(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~Locked() { LeaveCriticalSection(lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

std::wstring FromAnsi(const char* text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    wide.resize(n - 1);
    return wide;
}

void ToAnsi(const std::wstring& text, std::string* ansi)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()) + 1, nullptr, 0,
                                nullptr, nullptr);
    ansi->resize(n > 0 ? n : 1);
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()) + 1, &(*ansi)[0], n,
                            nullptr, nullptr);
    else
        (*ansi)[0] = '\0';
}

} // namespace

TScanCopyFiles::TScanCopyFiles()
    : FileSize(0), FilesSeen(0), LastResult(0), ExtCount(0),
      PauseGate(CreateEventW(nullptr, TRUE, TRUE, nullptr)), Extensions(nullptr), IsBackup(false),
      ScanOnly(false), Finished(false), StopRequested(false)
{
    InitializeCriticalSection(&Lock);
}

TScanCopyFiles::~TScanCopyFiles()
{
    WaitFor();
    if (PauseGate)
        CloseHandle(PauseGate);
    DeleteCriticalSection(&Lock);
}

void TScanCopyFiles::SetAfterFile(TAfterFileEvent afterFile)
{
    AfterFile = std::move(afterFile);
}

void TScanCopyFiles::SetExtensions(const char* const* extensions, int32_t extCount)
{
    Extensions = extensions;
    ExtCount = extCount;
}

void TScanCopyFiles::SetBackup(bool isBackup)
{
    IsBackup = isBackup;
}

void TScanCopyFiles::SetDestRoot(const char* ansiRoot)
{
    DestRoot = FromAnsi(ansiRoot);
}

void TScanCopyFiles::SetScanOnly(bool scanOnly)
{
    ScanOnly = scanOnly;
}

void TScanCopyFiles::SetErrorCaption(const std::wstring& caption)
{
    ErrorCaption = caption;
}

void TScanCopyFiles::SetErrorText(const std::wstring& text)
{
    ErrorText = text;
}

void TScanCopyFiles::CallAfterFile()
{
    if (AfterFile)
        AfterFile(this);
}

std::wstring TScanCopyFiles::GetSourceFile()
{
    Locked hold(&Lock);
    return SourceFile;
}

std::wstring TScanCopyFiles::GetDestFile()
{
    Locked hold(&Lock);
    return DestFile;
}

uint64_t TScanCopyFiles::GetCurrentFileSize()
{
    Locked hold(&Lock);
    return FileSize;
}

int32_t TScanCopyFiles::GetLastResult()
{
    Locked hold(&Lock);
    return LastResult;
}

uint64_t TScanCopyFiles::GetFilesSeen()
{
    Locked hold(&Lock);
    return FilesSeen;
}

int32_t TScanCopyFiles::CopyProgress()
{
    return GetCopyProgress();
}

void TScanCopyFiles::StartWork()
{
    Start();
}

void TScanCopyFiles::PauseWork()
{
    PauseCopy();
    ResetEvent(PauseGate);
}

void TScanCopyFiles::ResumeWork()
{
    SetEvent(PauseGate);
    UnpauseCopy();
}

void TScanCopyFiles::StopWork()
{
    // Stop flags first, the gate last: a walk released from the gate already sees the stop.
    StopRequested = true;
    StopCopy();
    ResumeWork();
}

bool TScanCopyFiles::IsFinished()
{
    return Finished;
}

void TScanCopyFiles::Execute()
{
    if (RootDir.empty())
    {
        Finished = true;
        return;
    }
    std::wstring root = RootDir;
    Finished = false;
    {
        Locked hold(&Lock);
        FilesSeen = 0;
    }
    if (!PauseGate)
    {
        UserMessageBoxW(nullptr, ErrorText.c_str(), ErrorCaption.c_str(), MB_TASKMODAL | MB_ICONERROR);
        ExitProcess(0);
    }
    // The gate is not signalled here: a pause that came before the first entry holds the walk there.
    WalkFolder(root);
    Finished = true;
}

void TScanCopyFiles::WalkFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE listing = OpenListing(folder + L"*.*", &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do
    {
        WaitForSingleObject(PauseGate, INFINITE);
        if (StopRequested)
            break;
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0)
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            WalkFolder(folder + entry.cFileName + L"\\");
            continue;
        }
        if (IsTempFileName(entry.cFileName))
        {
            // A leftover of a cut-off copy is not the user's file: it is neither counted nor
            // compared nor copied, and it goes.
            DeleteCopy(LongPathForm(folder + entry.cFileName));
            continue;
        }
        if (!MeetFile(folder, entry))
            break;
    } while (CopyFileCalls.FindNextFileW(listing, &entry));
    CopyFileCalls.FindClose(listing);
}

// One file of the walk; false when a stop ends the walk.
bool TScanCopyFiles::MeetFile(const std::wstring& folder, const WIN32_FIND_DATAW& entry)
{
    std::wstring source = folder + entry.cFileName;
    {
        Locked hold(&Lock);
        ++FilesSeen;
        FileSize = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        SourceFile = source;
    }
    if (!TakesPart(source))
        return true;

    std::wstring dest = MakeDestPath(source, IsBackup, DestRoot);
    {
        Locked hold(&Lock);
        DestFile = dest;
    }
    if (CompareFiles(source.c_str(), dest.c_str()) == CopyResult::Same)
        return true;

    if (!ScanOnly)
    {
        int32_t result = CopyResult::DestPathTooLong;
        if (dest.size() <= kMaxDestPathUnits)
        {
            ResetCopyProgress();
            result = CopyOneFileGuarded(source.c_str(), dest.c_str());
        }
        Locked hold(&Lock);
        LastResult = result;
    }
    if (StopRequested)
        return false;
    CallAfterFile();
    return true;
}

bool TScanCopyFiles::TakesPart(const std::wstring& sourceFile)
{
    ToAnsi(sourceFile, &ansiPath_);
    return MatchesExtension(Extensions, ExtCount, ansiPath_.c_str());
}
