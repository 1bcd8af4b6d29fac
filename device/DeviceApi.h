// The Windows calls that device access makes, gathered in one table so that a simulated enclosure
// can stand in for the real disks. The table starts out holding the system's own functions.
#pragma once

#include <windows.h>
#include <setupapi.h>

struct DeviceApi
{
    HANDLE(WINAPI* CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* DeviceIoControl)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* CloseHandle)(HANDLE);
    DWORD(WINAPI* GetLastError)();
    HDEVINFO(WINAPI* SetupDiGetClassDevsA)(const GUID*, PCSTR, HWND, DWORD);
    BOOL(WINAPI* SetupDiEnumDeviceInterfaces)
    (HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
    BOOL(WINAPI* SetupDiGetDeviceInterfaceDetailA)
    (HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, PDWORD,
     PSP_DEVINFO_DATA);
    BOOL(WINAPI* SetupDiDestroyDeviceInfoList)(HDEVINFO);
    HGLOBAL(WINAPI* GlobalAlloc)(UINT, SIZE_T);
    HGLOBAL(WINAPI* GlobalFree)(HGLOBAL);
    DWORD(WINAPI* GetLogicalDrives)();
    UINT(WINAPI* GetWindowsDirectoryA)(LPSTR, UINT);
    UINT(WINAPI* GetDriveTypeA)(LPCSTR);
    int(WINAPI* MessageBoxA)(HWND, LPCSTR, LPCSTR, UINT);
};

// The table that device access calls through.
DeviceApi& DeviceCalls();

// A table of the system's own functions, for restoring DeviceCalls() or forwarding to them.
DeviceApi SystemDeviceApi();
