#include "tests/backup/FileCallHooks.h"

namespace backuptest
{
namespace
{

FileCallHooks* active = nullptr;

BOOL WINAPI HookedRead(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD got, LPOVERLAPPED overlapped)
{
    if (bytes > kCopyChunkBytes)
        bytes = kCopyChunkBytes;
    ++active->reads;
    if (active->onRead && !active->onRead(active->reads))
    {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    return kSystemCopyFileCalls.ReadFile(file, buffer, bytes, got, overlapped);
}

BOOL WINAPI HookedWrite(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped)
{
    ++active->writes;
    if (active->onWrite && !active->onWrite(active->writes))
    {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return kSystemCopyFileCalls.WriteFile(file, buffer, bytes, written, overlapped);
}

BOOL WINAPI HookedAttributes(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    ++active->attributeQueries;
    if (active->onAttributes && !active->onAttributes(active->attributeQueries, path))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return kSystemCopyFileCalls.GetFileAttributesExW(path, level, info);
}

} // namespace

FileCallHooks::FileCallHooks()
{
    active = this;
    CopyFileCalls = kSystemCopyFileCalls;
    CopyFileCalls.ReadFile = &HookedRead;
    CopyFileCalls.WriteFile = &HookedWrite;
    CopyFileCalls.GetFileAttributesExW = &HookedAttributes;
}

FileCallHooks::~FileCallHooks()
{
    CopyFileCalls = kSystemCopyFileCalls;
    active = nullptr;
}

} // namespace backuptest
