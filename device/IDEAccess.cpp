// SCSI pass-through requests to the bridge chips, disk enumeration, chip identification and the
// drive letters of a disk. Every Windows call goes through DeviceCalls().
#include "IDEAccess.h"

#include "DeviceApi.h"

#include <ntddscsi.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The program ships as a 32-bit build; these are the sizes it hands to the system there.
#ifndef _WIN64
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44, "the 32-bit pass-through request block is 44 bytes");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 28, "the 32-bit interface record is 28 bytes");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 5,
              "the fixed part of the 32-bit detail is 5 bytes");
#endif
static_assert(sizeof(STORAGE_DEVICE_NUMBER) == 12, "three 32-bit values");
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == 0x4D014, "pass-through direct");
static_assert(IOCTL_STORAGE_GET_DEVICE_NUMBER == 0x2D1080, "storage device number");

// Rows reached only by a rule outside FindModel: 4 and 34 through the chip identification
// prefixes, 9 through the "705" core, 30 through the vendor sector, 35 to 38 through the status
// word and 39 through the vendor and product ids.
const char ModelTable[kModelCount][4] = {
    "",    "621", "622", "623", "623", "625", "614", "702", "703", "706", //  0- 9
    "706", "707", "931", "919", "949", "941", "942", "943", "945", "946", // 10-19
    "947", "948", "959", "707", "702", "706", "706", "702", "706", "706", // 20-29
    "940", "917", "819", "809", "625", "623", "624", "625", "621", "622", // 30-39
};

namespace
{

// AllocZeroed over-allocates by this much, so the aligned start always has room for the requested
// size; AlignUp needs it to be a power of two.
const uintptr_t kBufferAlignment = 8192;
const UCHAR kPathId = 0;
const UCHAR kTargetId = 1;
const UCHAR kLun = 0;
const ULONG kTimeOutSeconds = 10;
// SenseInfoLength is 0 in every request, so no sense bytes are asked for at this offset.
const ULONG kSenseInfoOffset = 48;
// A detail record that does not fit in these 1024 bytes makes SetupDiGetDeviceInterfaceDetailA
// fail, and that ends the enumeration.
const DWORD kDetailBufferSize = 1024;

const uint8_t kChipInfoEcho[2] = {0xF4, 0xE7}; // command bytes 1 and 2 of ReadChipInfo

const char kChipInfoFailText[] = "Get chip information fail !";
const char kChipInfoFailTitle[] = "Error";

// ---- Aligned request buffers --------------------------------------------------------------------

// A zero-filled allocation of its own whose usable part starts at a multiple of 8192.
struct AlignedBuffer
{
    HGLOBAL allocation = nullptr;
    uint8_t* data = nullptr;
};

// Rounds up to the next multiple, e.g. 0x1234 with 0x2000 gives 0x2000, while 0x4000 stays 0x4000.
uintptr_t AlignUp(uintptr_t address, uintptr_t alignment)
{
    return (address + alignment - 1) & ~(alignment - 1);
}

// On failure both pointers stay null. The aligned start lies at most 8191 bytes past the
// allocation, so size bytes from it stay inside the size + 8192 allocated.
AlignedBuffer AllocZeroed(size_t size)
{
    AlignedBuffer buffer;
    // Refusing sizes this large keeps size + kBufferAlignment from wrapping around.
    if (size > SIZE_MAX - kBufferAlignment)
        return buffer;
    buffer.allocation = DeviceCalls().GlobalAlloc(GPTR, size + kBufferAlignment);
    if (!buffer.allocation)
        return buffer;
    buffer.data =
        reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(buffer.allocation), kBufferAlignment));
    std::memset(buffer.data, 0, size);
    return buffer;
}

// Freeing an empty buffer does nothing, and the reset makes a second call harmless; the error
// paths rely on both.
void FreeAligned(AlignedBuffer& buffer)
{
    if (buffer.allocation)
        DeviceCalls().GlobalFree(buffer.allocation);
    buffer = AlignedBuffer();
}

// ---- Chip identification helpers ----------------------------------------------------------------

// The first ModelTable row, from 1 upward, whose core equals the three characters at core.
uint8_t FindModel(const uint8_t* core)
{
    // Exactly three bytes are compared, so core needs no terminator. Row 0 is skipped, and 0 means
    // no row matched.
    for (int number = 1; number < kModelCount; ++number)
        if (std::memcmp(ModelTable[number], core, 3) == 0)
            return static_cast<uint8_t>(number);
    return 0;
}

bool HasChipInfoEcho(const uint8_t* chipInfo)
{
    return chipInfo[0] == kChipInfoEcho[0] && chipInfo[1] == kChipInfoEcho[1];
}

// Each byte in upper-case hexadecimal without leading zeros, the two run together.
void FormatIdPair(const uint8_t* pair, char* out, size_t outSize)
{
    std::snprintf(out, outSize, "%X%X", pair[0], pair[1]);
}

// For an INQUIRY that names no core of the table: the number from the status word and ChipInfo.
uint8_t IdentifyByChipInfo(const char* devicePath)
{
    // Either read failing leaves the chip unidentified (0).
    uint16_t statusWord = 0;
    if (!ReadStatusWord(devicePath, &statusWord))
        return 0;
    uint8_t chipInfo[kChipInfoSize] = {};
    if (!ReadChipInfo(devicePath, chipInfo, sizeof chipInfo))
        return 0;
    if (!HasChipInfoEcho(chipInfo))
        return static_cast<uint8_t>(35 + ((statusWord >> 5) & 3));

    char vendor[8];
    char product[8];
    // With "%X%X", bytes 0x4A 0x7C give "4A7C" but 0x04 0x7C give "47C". Eight bytes hold the
    // longest result, "FFFF" and its NUL.
    FormatIdPair(chipInfo + kChipInfoVendorOffset, vendor, sizeof vendor);
    FormatIdPair(chipInfo + kChipInfoProductOffset, product, sizeof product);
    // strstr accepts the ids anywhere in the formatted text, not only as the whole of it.
    if (std::strstr(vendor, "4A7C") && std::strstr(product, "2622"))
        return 39;

    const uint8_t* core = chipInfo + kChipInfoCoreOffset;
    uint8_t number = FindModel(core);
    // "705" has no row of its own and is counted as row 9.
    if (number == 0 && std::memcmp(core, "705", 3) == 0)
        number = 9;
    return number;
}

// compared is the length of text, so the terminator is never part of the comparison. The first
// entry that matches gives number.
struct ChipIdPrefix
{
    const char* text;
    size_t compared;
    uint8_t number;
};

const ChipIdPrefix kChipIdPrefixes[] = {
    {"q621C", 5, 1},  {"q623A3", 6, 4}, {"q625C", 5, 5},  {"q625E", 5, 34},
    {"q819A", 5, 32}, {"q702", 4, 7},   {"q2707", 5, 11},
};

// 0 is included, so a chip that stayed unidentified, even when INQUIRY failed, is still looked up
// by its identification string.
bool ReadsChipIdString(uint8_t number)
{
    return number == 0 || number == 1 || number == 3 || number == 5 || number == 7 || number == 11 ||
           number == 32;
}

// The chip identification string refines the number; it stays when nothing matches.
uint8_t RefineByChipIdString(const char* devicePath, uint8_t number)
{
    // Forty bytes meet the 8-byte minimum that ReadChipIdString aborts on.
    uint8_t idString[kChipIdStringSize] = {};
    if (!ReadChipIdString(devicePath, idString, sizeof idString))
        return number;
    for (const ChipIdPrefix& prefix : kChipIdPrefixes)
        if (std::memcmp(idString, prefix.text, prefix.compared) == 0)
            return prefix.number;
    return number;
}

// A chip 8 must answer its 12-byte chip information with the echo and revision 1 or 2.
void CheckChipInfoOfModel8(const char* devicePath)
{
    // The buffer is zeroed first because a failed request may still copy zeros or partial data
    // into it. The message box reports the failure, but the chip number is kept.
    uint8_t chipInfo[12] = {};
    bool ok = ReadChipInfo(devicePath, chipInfo, sizeof chipInfo);
    char revision = static_cast<char>(chipInfo[kChipInfoRevisionOffset]);
    if (!ok || !HasChipInfoEcho(chipInfo) || (revision != '1' && revision != '2'))
        DeviceCalls().MessageBoxA(nullptr, kChipInfoFailText, kChipInfoFailTitle, MB_ICONERROR | MB_OK);
}

// ---- Enumeration helpers ------------------------------------------------------------------------

bool IsCandidatePath(const char* path, bool acceptFireWire)
{
    // Each name is a case-sensitive substring anywhere in the path. "usbsto" and "scsi" are always
    // accepted, and "sbp2" only with acceptFireWire.
    return std::strstr(path, "usbsto") || (acceptFireWire && std::strstr(path, "sbp2")) ||
           std::strstr(path, "scsi");
}

// The length of text within capacity bytes, or capacity when no NUL ends it there.
size_t BoundedLength(const char* text, size_t capacity)
{
    // For example, "ab\0" within 10 bytes gives 2, and 4 bytes without a NUL give 4.
    const void* end = std::memchr(text, 0, capacity);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : capacity;
}

bool SameDisk(const STORAGE_DEVICE_NUMBER& a, const STORAGE_DEVICE_NUMBER& b)
{
    // The partition number is ignored, so every volume on a disk matches that disk.
    return a.DeviceType == b.DeviceType && a.DeviceNumber == b.DeviceNumber;
}

} // namespace

// ---- Transport and requests ---------------------------------------------------------------------

bool ScsiPassThrough(const char* devicePath, const uint8_t* cdb, uint32_t cdbLength, void* buffer,
                     uint32_t length)
{
    DeviceApi& api = DeviceCalls();
    // The path is opened for read and write with shared access, and it is closed before every
    // return.
    HANDLE device = api.CreateFileA(devicePath, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return false;

    // A single byte is asked of the device as two; the caller still receives one.
    uint32_t transferLength = length == 1 ? 2 : length;

    // The request block is aligned and zeroed the same way as the data buffer. A zero length
    // allocates no data buffer, and DataBuffer is then null.
    AlignedBuffer block = AllocZeroed(sizeof(SCSI_PASS_THROUGH_DIRECT));
    AlignedBuffer data;
    if (transferLength != 0)
        data = AllocZeroed(transferLength);
    // A data buffer is needed only when there is something to transfer. FreeAligned on the empty
    // one is harmless.
    if (!block.data || (transferLength != 0 && !data.data))
    {
        FreeAligned(data);
        FreeAligned(block);
        api.CloseHandle(device);
        return false;
    }

    auto* request = reinterpret_cast<SCSI_PASS_THROUGH_DIRECT*>(block.data);
    request->Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    request->PathId = kPathId;
    request->TargetId = kTargetId;
    request->Lun = kLun;
    // The command is cut to the Cdb array of the block, so a longer cdbLength cannot overrun it.
    uint32_t cdbBytes = cdbLength < sizeof request->Cdb ? cdbLength : sizeof request->Cdb;
    request->CdbLength = static_cast<UCHAR>(cdbBytes);
    request->SenseInfoLength = 0;
    // Every request reads from the device; none of them sends data.
    request->DataIn = SCSI_IOCTL_DATA_IN;
    request->DataTransferLength = transferLength;
    request->TimeOutValue = kTimeOutSeconds;
    request->DataBuffer = data.data;
    request->SenseInfoOffset = kSenseInfoOffset;
    std::memcpy(request->Cdb, cdb, cdbBytes);

    DWORD returned = 0;
    // The block is both input and output, so the driver writes ScsiStatus back into it.
    BOOL called =
        api.DeviceIoControl(device, IOCTL_SCSI_PASS_THROUGH_DIRECT, request, sizeof(SCSI_PASS_THROUGH_DIRECT),
                            request, sizeof(SCSI_PASS_THROUGH_DIRECT), &returned, nullptr);
    // The error code is taken right after the call, before CloseHandle or GlobalFree can overwrite
    // it.
    DWORD lastError = api.GetLastError();

    // Copied from our own data buffer whatever the block says now: the device cannot move it.
    if (length > 0)
        std::memcpy(buffer, data.data, length);
    FreeAligned(data);

    // The status is read before the block is freed.
    UCHAR scsiStatus = request->ScsiStatus;
    api.CloseHandle(device);
    FreeAligned(block);
    return called && lastError == 0 && scsiStatus == 0;
}

bool ScsiInquiry(const char* devicePath, uint8_t* buffer, uint32_t length)
{
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0x12;
    // Byte 4 is the allocation length, and only the low 8 bits of length fit in it.
    cdb[4] = static_cast<uint8_t>(length);
    return ScsiPassThrough(devicePath, cdb, kCdbLength, buffer, length);
}

bool InquiryPageDF(const char* devicePath, uint8_t* buffer, uint32_t length)
{
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0x12;
    cdb[1] = 0x01; // EVPD
    cdb[2] = 0xDF;
    cdb[4] = static_cast<uint8_t>(length);
    return ScsiPassThrough(devicePath, cdb, kCdbLength, buffer, length);
}

bool ReadStatusWord(const char* devicePath, uint16_t* statusWord)
{
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0xDF;
    cdb[1] = 0x10;
    cdb[4] = 0x02;
    cdb[11] = 0xFF;
    // Byte 0 of the reply is the low byte, as a uint16_t lies in memory on Windows.
    return ScsiPassThrough(devicePath, cdb, kCdbLength, statusWord, sizeof *statusWord);
}

bool ReadChipInfo(const char* devicePath, uint8_t* buffer, uint32_t length)
{
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0xE0;
    // The reply repeats these two bytes at its start, which HasChipInfoEcho checks.
    cdb[1] = kChipInfoEcho[0];
    cdb[2] = kChipInfoEcho[1];
    return ScsiPassThrough(devicePath, cdb, kCdbLength, buffer, length);
}

bool ReadChipIdString(const char* devicePath, uint8_t* buffer, uint32_t length)
{
    if (length < kChipIdStringMinSize)
        std::abort(); // a caller's mistake: the identification compares 8 bytes
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0xFF;
    cdb[1] = 0x04;
    cdb[2] = 0x30;
    cdb[3] = 0x08;
    return ScsiPassThrough(devicePath, cdb, kCdbLength, buffer, length);
}

bool ReadVendorSector(const char* devicePath, uint8_t a, uint8_t b, uint8_t* buffer, uint32_t length)
{
    uint8_t cdb[kCdbLength] = {};
    cdb[0] = 0xB5;
    // a goes in byte 5 and b in byte 8, and the rest of the command stays zero.
    cdb[5] = a;
    cdb[8] = b;
    return ScsiPassThrough(devicePath, cdb, kCdbLength, buffer, length);
}

// ---- Enumeration, identification, drive letters -------------------------------------------------

bool IsBridgeByInquiry(const char* devicePath)
{
    // Forty bytes cover the chip name at bytes 36-39; only "q" and the first core digit are
    // compared.
    uint8_t inquiry[kInquirySize] = {};
    if (!ScsiInquiry(devicePath, inquiry, sizeof inquiry))
        return false;
    const uint8_t* chip = inquiry + kInquiryChipOffset;
    return std::memcmp(chip, "q3", 2) == 0 || std::memcmp(chip, "q5", 2) == 0;
}

int EnumBridgeDisks(char (*paths)[kDevicePathSize], bool acceptFireWire)
{
    DeviceApi& api = DeviceCalls();
    // Only disk interfaces that are present are listed.
    HDEVINFO disks = api.SetupDiGetClassDevsA(&GUID_DEVINTERFACE_DISK, nullptr, nullptr,
                                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (disks == INVALID_HANDLE_VALUE)
        return 0;

    auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(api.GlobalAlloc(GPTR, kDetailBufferSize));
    if (!detail)
    {
        api.SetupDiDestroyDeviceInfoList(disks);
        return 0;
    }
    // cbSize must be the size of the fixed part of the structure (5 bytes on 32-bit builds), not
    // the buffer size.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    // With DevicePath at offset 4 on 32-bit builds, this leaves 1020 bytes for the path.
    const size_t pathCapacity = kDetailBufferSize - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);

    int count = 0;
    // The loop stops at 16 paths, or at the first index where enumeration or the detail query
    // fails.
    for (DWORD index = 0; count < kMaxBridgeDisks; ++index)
    {
        SP_DEVICE_INTERFACE_DATA interfaceData = {};
        interfaceData.cbSize = sizeof interfaceData;
        if (!api.SetupDiEnumDeviceInterfaces(disks, nullptr, &GUID_DEVINTERFACE_DISK, index, &interfaceData))
            break;
        if (!api.SetupDiGetDeviceInterfaceDetailA(disks, &interfaceData, detail, kDetailBufferSize, nullptr,
                                                  nullptr))
            break;

        const char* path = detail->DevicePath;
        size_t pathLength = BoundedLength(path, pathCapacity);
        if (pathLength == pathCapacity)
            continue; // no terminator inside the buffer: not a path we can use
        if (!IsCandidatePath(path, acceptFireWire))
            continue;
        uint16_t statusWord = 0;
        // A disk qualifies when INQUIRY names "q3" or "q5", or failing that when the status word
        // can be read; the word itself is not examined.
        if (!IsBridgeByInquiry(path) && !ReadStatusWord(path, &statusWord))
            continue;
        // Paths of 256 characters or more are skipped, so pathLength + 1 bytes always fit in a
        // 256-byte slot.
        if (pathLength >= kDevicePathSize)
            continue;
        std::memcpy(paths[count], path, pathLength + 1);
        ++count;
    }

    api.GlobalFree(detail);
    api.SetupDiDestroyDeviceInfoList(disks);
    return count;
}

uint8_t IdentifyChip(const char* devicePath)
{
    // A failed INQUIRY leaves 0, and 0 still goes through the identification string lookup below.
    uint8_t number = 0;
    uint8_t inquiry[kInquirySize] = {};
    if (ScsiInquiry(devicePath, inquiry, sizeof inquiry))
    {
        const uint8_t* chip = inquiry + kInquiryChipOffset;
        if (chip[0] == 'q')
        {
            // The three characters after 'q' index the table, e.g. "q702" finds row 7.
            number = FindModel(chip + 1);
            if (number == 0 && std::memcmp(chip, "q705", 4) == 0)
                number = 9;
        }
        // The ChipInfo path also covers an INQUIRY whose chip name does not start with 'q'.
        if (number == 0)
            number = IdentifyByChipInfo(devicePath);
    }

    if (ReadsChipIdString(number))
        number = RefineByChipIdString(devicePath, number);
    else if (number == 8)
        CheckChipInfoOfModel8(devicePath);
    else if (number == 12)
    {
        uint8_t vendorBlock[kVendorSectorSize];
        // Only the success of the read turns 12 into 30; the sector bytes are not examined.
        if (ReadVendorSector(devicePath, 0x64, 0x01, vendorBlock, sizeof vendorBlock))
            number = 30;
    }
    return number;
}

bool GetStorageNumber(const char* path, STORAGE_DEVICE_NUMBER* number)
{
    DeviceApi& api = DeviceCalls();
    // The path is opened with no read or write access and no sharing.
    HANDLE device = api.CreateFileA(path, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_DEVICE_NUMBER read = {};
    DWORD returned = 0;
    BOOL called = api.DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &read, sizeof read,
                                      &returned, nullptr);
    DWORD lastError = api.GetLastError();
    api.CloseHandle(device);
    // *number is written only on success.
    if (!called || lastError != 0)
        return false;
    *number = read;
    return true;
}

void GetDriveLettersOfDevice(const char* diskPath, char* letters, int* count)
{
    *count = 0;
    // *count is cleared first, so an early return reports no letters.
    STORAGE_DEVICE_NUMBER disk = {};
    if (!GetStorageNumber(diskPath, &disk))
        return;

    DeviceApi& api = DeviceCalls();
    DWORD drives = api.GetLogicalDrives();
    char windowsFolder[512] = {};
    // The first character of a folder like "C:\Windows" is its drive letter. If the call fails,
    // the buffer stays zeroed and no letter is excluded.
    api.GetWindowsDirectoryA(windowsFolder, sizeof windowsFolder);
    const char windowsDrive = windowsFolder[0];

    int found = 0;
    // Bit n of the mask stands for letter 'A' + n, e.g. mask 0x0C gives C and D. The loop ends
    // once no higher bits remain.
    for (char letter = 'A'; letter <= 'Z' && drives != 0; ++letter, drives >>= 1)
    {
        if (!(drives & 1) || letter == windowsDrive)
            continue;
        char root[4];
        // "X:\" and its NUL fill the four bytes.
        std::snprintf(root, sizeof root, "%c:\\", letter);
        if (api.GetDriveTypeA(root) == DRIVE_REMOTE)
            continue;
        char volume[8];
        // "\\.\X:" is six characters, so with its NUL it fits in eight bytes.
        std::snprintf(volume, sizeof volume, "\\\\.\\%c:", letter);
        STORAGE_DEVICE_NUMBER number = {};
        if (GetStorageNumber(volume, &number) && SameDisk(number, disk))
            letters[found++] = letter;
        // Stopping at 8 letters keeps writes within the kDriveLetterBufferSize buffer.
        if (found == kMaxDriveLetters)
            break;
    }
    *count = found;
}
