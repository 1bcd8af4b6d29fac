/*
 * File helpers for tests built on the Win32 file calls. TempDir makes a fresh, uniquely named
 * folder under the temp path and deletes it with everything in it when destroyed. WriteBytes
 * creates any missing parent folders and then writes a whole file. WriteBytesPadded rewrites a
 * file and then sets its length. Narrow and Widen convert between wide strings and the ANSI code
 * page.
 */
#include "tests/support/TestFiles.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace testsupport
{

TempDir::TempDir(const wchar_t* tag)
{
    // The counter is shared by every TempDir in the process, and the process id sets processes
    // apart, so two folders made at the same time get different names.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    for (;;)
    {
        wchar_t name[64];
        // The trailing backslash lets callers append file names directly; RemoveTree strips it
        // again.
        wsprintfW(name, L"brk_%s_%lu_%u\\", tag, GetCurrentProcessId(), counter++);
        path_ = std::wstring(base) + name;
        if (CreateDirectoryW(path_.c_str(), nullptr))
            break;
        // Only a name clash tries the next counter value. Any other failure stops the loop,
        // leaving path_ naming a folder that was not created.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
}

TempDir::~TempDir()
{
    RemoveTree(path_);
}

bool RemoveTree(const std::wstring& pathIn)
{
    std::wstring path = pathIn;
    // Trailing separators are stripped so the attribute lookup and the "\\*" pattern work on a
    // path such as "...\brk_x_12_0\".
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist counts as already removed.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // Read-only and similar attributes are cleared so the delete calls are not refused; the
    // directory bit is kept.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return DeleteFileW(path.c_str()) != 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

bool MakeFolders(const std::wstring& path)
{
    // Starting at 3 skips a drive root. For "C:\a\b" it creates "C:\a" at i=4, then "C:\a\b" at
    // i=6.
    for (size_t i = 3; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == L'\\')
        {
            std::wstring part = path.substr(0, i);
            if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    return true;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        MakeFolders(path.substr(0, slash));
    // CREATE_ALWAYS empties an existing file before writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool WriteBytesPadded(const std::wstring& path, const std::string& bytes, long long size)
{
    if (!WriteBytes(path, bytes))
        return false;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // The file's length becomes exactly size, cutting off bytes past it or extending it.
    BOOL ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok != FALSE;
}

std::string ReadBytes(const std::wstring& path, bool* ok)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // ok tells only whether the file opened. A failed read ends the loop and returns the bytes
    // read so far.
    if (ok)
        *ok = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    // Keeps the trailing backslash.
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

std::string Narrow(const std::wstring& s)
{
    if (s.empty())
        return {};
    // The first call, given no buffer, returns the needed length; the second fills it. The
    // explicit length leaves out any terminator.
    int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n);
    return out;
}

} // namespace testsupport
