#include "vcl/SysUtils.h"

std::wstring WideExtractFileDrive(const std::wstring& fileName)
{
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
    size_t last = fileName.find_last_of(L"\\:");
    return last == std::wstring::npos ? std::wstring() : fileName.substr(0, last + 1);
}
