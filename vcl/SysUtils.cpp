/*
 * Converts text between the system ANSI code page and UTF-16, and splits the drive and the
 * directory off file names. Each conversion calls the system twice, once to measure the result and
 * once to fill a buffer of that size. The name functions only look at colons and backslashes,
 * without touching the file system.
 */
#include "vcl/SysUtils.h"

#include <windows.h>

std::wstring WideFromAnsi(const std::string& text)
{
    // Empty input returns at once, because a zero-length conversion call fails.
    if (text.empty())
        return std::wstring();
    // The first call, with no buffer, returns the number of UTF-16 units needed.
    int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

std::string AnsiFromWide(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // With no buffer, the first call returns the number of bytes needed.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::string ansi(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], bytes, nullptr,
                        nullptr);
    return ansi;
}

std::wstring WideExtractFileDrive(const std::wstring& fileName)
{
    // "C:\dir\f.txt" gives "C:"; a drive-relative "C:f.txt" gives "C:" as well.
    if (fileName.size() >= 2 && fileName[1] == L':')
        return fileName.substr(0, 2);
    if (fileName.size() >= 2 && fileName[0] == L'\\' && fileName[1] == L'\\')
    {
        // \\server\share: up to the backslash after the share name.
        size_t server = fileName.find(L'\\', 2);
        if (server == std::wstring::npos)
            return fileName;
        size_t share = fileName.find(L'\\', server + 1);
        return share == std::wstring::npos ? fileName : fileName.substr(0, share);
    }
    return std::wstring();
}

std::wstring WideExtractFilePath(const std::wstring& fileName)
{
    // "C:\dir\f.txt" gives "C:\dir\", and "C:f.txt" gives "C:". A name with no backslash or colon
    // gives an empty string.
    size_t last = fileName.find_last_of(L"\\:");
    return last == std::wstring::npos ? std::wstring() : fileName.substr(0, last + 1);
}
