/*
 * Gathers the system functions used by the device code into one table, and keeps a single
 * process-wide copy whose entries can be replaced.
 */
#include "DeviceApi.h"

// Returns a fresh table each call, unaffected by changes made through DeviceCalls.
DeviceApi SystemDeviceApi()
{
    DeviceApi api;
    api.CreateFileA = ::CreateFileA;
    api.DeviceIoControl = ::DeviceIoControl;
    api.CloseHandle = ::CloseHandle;
    api.GetLastError = ::GetLastError;
    api.SetupDiGetClassDevsA = ::SetupDiGetClassDevsA;
    api.SetupDiEnumDeviceInterfaces = ::SetupDiEnumDeviceInterfaces;
    api.SetupDiGetDeviceInterfaceDetailA = ::SetupDiGetDeviceInterfaceDetailA;
    api.SetupDiDestroyDeviceInfoList = ::SetupDiDestroyDeviceInfoList;
    api.GlobalAlloc = ::GlobalAlloc;
    api.GlobalFree = ::GlobalFree;
    api.GetLogicalDrives = ::GetLogicalDrives;
    api.GetWindowsDirectoryA = ::GetWindowsDirectoryA;
    api.GetDriveTypeA = ::GetDriveTypeA;
    api.MessageBoxA = ::MessageBoxA;
    return api;
}

// The static table is built on the first call only; callers share it by reference, so an entry
// changed there holds for every later caller.
DeviceApi& DeviceCalls()
{
    static DeviceApi calls = SystemDeviceApi();
    return calls;
}
