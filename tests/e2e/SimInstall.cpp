// Linked into the test variant of the main program only. Before the program's entry runs, the
// simulated enclosure described by the file that BRISKO_ENCLOSURE names takes the place of the
// real disks (the file is read again before every request, so a test plugs the enclosure in, pulls
// it out or presses its button by rewriting it). When BRISKO_REQUEST_LOG names a file, every
// device I/O control is noted there, one line each, so that a test sees what the program sent.
#include "device/DeviceApi.h"
#include "tests/sim/EnclosureSim.h"

#include <windows.h>
#include <ntddscsi.h>

#include <cstdio>
#include <string>

namespace
{

std::wstring g_logPath;
BOOL(WINAPI* g_forward)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = nullptr;

// "scsi <operation code> <second byte>" for a pass-through request, "ioctl <code>" otherwise.
void NoteRequest(DWORD code, const void* in, DWORD inSize)
{
    char line[64];
    if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT && in && inSize >= sizeof(SCSI_PASS_THROUGH_DIRECT))
    {
        const SCSI_PASS_THROUGH_DIRECT* block = static_cast<const SCSI_PASS_THROUGH_DIRECT*>(in);
        std::snprintf(line, sizeof line, "scsi %02X %02X\n", block->Cdb[0], block->Cdb[1]);
    }
    else
        std::snprintf(line, sizeof line, "ioctl %08lX\n", static_cast<unsigned long>(code));
    if (FILE* log = _wfopen(g_logPath.c_str(), L"ab"))
    {
        std::fputs(line, log);
        std::fclose(log);
    }
}

BOOL WINAPI LoggedDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                  DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped)
{
    NoteRequest(code, in, inSize);
    return g_forward(device, code, in, inSize, out, outSize, returned, overlapped);
}

struct TSimulatedEnclosure
{
    TSimulatedEnclosure()
    {
        if (!sim::InstallFromEnvironment())
            return;
        wchar_t path[MAX_PATH];
        DWORD length = GetEnvironmentVariableW(L"BRISKO_REQUEST_LOG", path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return;
        g_logPath = path;
        g_forward = DeviceCalls().DeviceIoControl;
        DeviceCalls().DeviceIoControl = LoggedDeviceIoControl;
    }
} g_simulatedEnclosure;

} // namespace
