// A simulated enclosure: disks behind bridge chips, their volumes and the Windows calls that device
// access makes, installed in DeviceCalls() in place of the system's functions.
//
// It decodes every request block it receives and records it (so tests see exactly what device
// access sends), answers the six requests of the bridges from each disk's configured replies, lists
// the disk interfaces as SetupAPI would, answers the storage device number of disks and volumes,
// the logical drives, the drive types and the Windows folder, and records message boxes instead of
// showing them (each is answered with World::messageBoxAnswer at once).
//
// Configured from code (World, Disk, Volume below) or from a text file, which can be watched: the
// simulator then reads the file again before every call that starts a request, an enumeration or
// a drive walk, so another process can plug a disk in, pull it out or press the button by
// rewriting the file. Write the new file under another name and rename it over the old one, so
// that a half-written file is never read. A file that cannot be parsed leaves the last good
// configuration in force.
//
// File format: one "key = value" per line; blank lines and lines starting with '#' are ignored
// (a '#' elsewhere is part of the value, as in interface paths). Keys before the first section
// are global; each "[disk]" and "[volume]" line starts a new disk or volume, in order.
//
//   windows = C:\windows     the Windows folder; its first character is the Windows drive
//   setupapi = fail          SetupDiGetClassDevsA fails (default: ok)
//
//   [disk]
//   path = \\?\usbstor#disk&ven_qx...#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}   (required)
//   listed = 1               SetupAPI lists the disk (default 1)
//   present = 1              the path opens (default 1); 0: CreateFileA fails, file not found
//   number = 7 2 0           storage device number: type, number, partition; "N" alone means
//                            type 7 (disk) partition 0; "fail": the request fails.
//                            Default: type 7, number = the disk's position from 1, partition 0
//   chip = q946              standard 40-byte INQUIRY reply with these bytes at 36-39
//   status = 0x0060          status word reply (2 bytes, low byte first)
//   pin9 = 1                 sets (1) or clears (0) one pin of the status word, after "status"
//   button = 1               page 0xDF reply: "QX" and bytes 11 and 20 both 1 (pressed) or 0
//   firmware = 1 2 3 4       chip information reply: echo F4 E7, vendor and product 0, the core
//                            of "chip" (bytes 37-39) or "000", revision '1', these 4 bytes
//   inquiry = REPLY          raw replies, one per request: inquiry, pagedf, statusword,
//   pagedf = REPLY             chipinfo, chipid, vendor
//   ...
//
//   REPLY is a list of words: first any of
//     fail          the call reports failure (last error 1117, or the "error" given)
//     error N       the last-error code after the call (the call itself may report success)
//     scsi N        the SCSI status (reject = scsi 2 with no data)
//     corrupt       the device scribbles over the request block's length and buffer fields
//   then at most one of
//     hex F4 E7 4A  the delivered bytes (pairs may also run together: F4E74A)
//     text q623A3   the delivered bytes: the rest of the line after "text "
//   Delivered bytes beyond what was asked are cut off, as a port driver does; fewer are a
//   short reply. A request with no configured reply is rejected (scsi 2, no data).
//
//   [volume]
//   letter = E               the drive letter (required)
//   disk = 2                 lies on disk number 2: number = 7 2 1
//   number = 7 2 1           or the full storage device number, or "fail"
//   type = fixed             fixed (default), removable, remote, cdrom, ramdisk, unknown, noroot
//   present = 1              "\\.\E:" opens (default 1); the drive stays in the logical drives
//
// The logical drives are the volumes' letters and the Windows drive. A disk is enumerated as a
// bridge when its INQUIRY reads "q3" or "q5" at bytes 36-37 or else its status word answers, so a
// chip such as q949 needs a "status" line. An enclosure with chip number 14 on drive E, firmware
// 1.2.3.4, its button pressed:
//
//   [disk]
//   path = \\?\usbstor#disk&ven_qx#00000001&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}
//   chip = q949
//   status = 0
//   firmware = 1 2 3 4
//   button = 1
//   [volume]
//   letter = E
//   disk = 1
//
// A process links tests/sim (target enclosure_sim) and calls InstallFromEnvironment() (the file
// named by the environment variable BRISKO_ENCLOSURE) or InstallWatchingFile() at start.
#pragma once

#include "device/DeviceApi.h"

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim
{

// The requests of the bridges, told apart by their command blocks.
enum class Request
{
    Inquiry,
    PageDF,
    StatusWord,
    ChipInfo,
    ChipIdString,
    VendorSector,
    Unknown
};
const int kRequestKinds = 6; // Unknown has no reply of its own: it is always rejected
const char* RequestName(Request request);

// How a disk answers one kind of request.
struct Reply
{
    std::string data;       // the bytes delivered (cut to the transfer length)
    bool callFails = false; // DeviceIoControl reports failure
    DWORD lastError = 0;    // the last-error code after the call
    uint8_t scsiStatus = 0;
    bool corruptsBlock = false; // the device overwrites DataTransferLength and DataBuffer in the block
};

Reply Answer(const std::string& data);  // success delivering data
Reply Rejected(uint8_t scsiStatus = 2); // a SCSI status, nothing delivered
Reply CallFails(DWORD error = ERROR_IO_DEVICE, const std::string& delivered = std::string());

// Reply bytes of the bridges.
std::string InquiryData(const std::string& chip); // the 40-byte reply; chip (up to 4 characters) at byte 36
std::string StatusWordData(uint16_t statusWord);  // low byte first
std::string ButtonPageData(uint8_t byte11, uint8_t byte20, const char* signature = "QX"); // the 21-byte page
struct ChipInfoFields
{
    bool echo = true; // bytes 0-1 F4 E7; zeros otherwise
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string core = "000";
    char revision = '1';
    uint8_t firmware[4] = {0, 0, 0, 0};
};
std::string ChipInfoData(const ChipInfoFields& fields); // the 16-byte reply

// A disk interface path as SetupAPI gives it for a USB disk.
std::string UsbDiskPath(int serial);

struct Disk
{
    std::string path;
    bool listed = true;
    bool present = true;
    STORAGE_DEVICE_NUMBER number = {FILE_DEVICE_DISK, 0, 0};
    bool numberReadable = true;
    Reply replies[kRequestKinds] = {Rejected(), Rejected(), Rejected(), Rejected(), Rejected(), Rejected()};

    Reply& ReplyTo(Request request) { return replies[static_cast<int>(request)]; }
    const Reply& ReplyTo(Request request) const { return replies[static_cast<int>(request)]; }

    // Shorthands over the replies.
    Disk& Chip(const std::string& chip);      // INQUIRY answering chip at bytes 36-39
    Disk& StatusWord(uint16_t statusWord);    // status word answering
    Disk& Pin(int pin, bool level);           // one pin of the status word
    Disk& Button(bool pressed);               // page 0xDF answering with bytes 11 and 20
    Disk& Info(const ChipInfoFields& fields); // chip information answering
};

// A disk answering nothing yet (every request rejected), device number given.
Disk MakeDisk(const std::string& path, DWORD deviceNumber);

struct Volume
{
    char letter = 'E';
    UINT driveType = DRIVE_FIXED;
    bool present = true;
    STORAGE_DEVICE_NUMBER number = {FILE_DEVICE_DISK, 0, 1};
    bool numberReadable = true;
};

// A fixed volume on the disk with that device number.
Volume MakeVolume(char letter, DWORD diskNumber, UINT driveType = DRIVE_FIXED);

struct World
{
    std::vector<Disk> disks; // in enumeration order
    std::vector<Volume> volumes;
    std::string windowsFolder = "C:\\windows";
    bool classDevsFails = false;
    int messageBoxAnswer = IDOK;
    int failAllocation = -1; // the n-th GlobalAlloc from now (0 = the next one) fails; -1: none
};

// Parses the file format above. False with a message naming the line when the text is not valid.
bool ParseWorld(const std::string& text, World* world, std::string* error);

// ---- What the simulator received --------------------------------------------------------------

struct OpenCall
{
    std::string path;
    DWORD access = 0;
    DWORD share = 0;
    bool securityNull = false;
    DWORD disposition = 0;
    DWORD flags = 0;
    bool templateNull = false;
    bool opened = false;
};

struct PassThroughCall
{
    std::string path; // the path the handle was opened with
    Request request = Request::Unknown;
    SCSI_PASS_THROUGH_DIRECT block = {}; // as received
    DWORD inSize = 0;
    DWORD outSize = 0;
    bool inIsOut = false; // the same block given as input and output
    bool overlappedNull = false;
    bool blockAligned = false;    // at a multiple of 8192
    bool dataAligned = false;     // DataBuffer at a multiple of 8192
    bool dataZeroOnEntry = false; // the data buffer held only zeros when it arrived
    std::vector<uint8_t> cdb;     // the CdbLength bytes of the command block (at most 16)
};

struct StorageNumberCall
{
    std::string path;
    DWORD inSize = 0;
    DWORD outSize = 0;
    bool answered = false;
};

struct ClassDevsCall
{
    GUID guid = {};
    bool enumeratorNull = false;
    bool windowNull = false;
    DWORD flags = 0;
};

struct MessageBoxCall
{
    HWND owner = nullptr;
    std::string text;
    std::string title;
    UINT type = 0;
};

// The simulator itself. It installs itself in DeviceCalls() when constructed and puts back the
// table it found when destroyed; the newest one answers.
class Enclosure
{
public:
    Enclosure();
    explicit Enclosure(const World& world);
    ~Enclosure();
    Enclosure(const Enclosure&) = delete;
    Enclosure& operator=(const Enclosure&) = delete;

    // The configuration, changed freely between calls of the code under test.
    World& Config() { return world_; }
    Disk& DiskAt(size_t index) { return world_.disks.at(index); }

    // Reads the world from a file now; with watch, again whenever the file's text changes.
    bool LoadFile(const std::wstring& path, bool watch, std::string* error = nullptr);

    // Records, oldest first; ClearRecords() forgets them.
    std::vector<OpenCall> opens;
    std::vector<PassThroughCall> passThroughs;
    std::vector<StorageNumberCall> storageNumbers;
    std::vector<ClassDevsCall> classDevs;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<std::string> driveTypeRoots;
    bool record = true; // false: only message boxes are recorded
    void ClearRecords();

    // Handles, device-info lists and allocations handed out and not yet given back.
    int OpenHandles() const { return openHandles_; }
    int OpenLists() const { return openLists_; }
    int OutstandingAllocations() const { return outstandingAllocations_; }

    static Enclosure* Current();

private:
    friend struct Calls;
    void Refresh();

    World world_;
    DeviceApi saved_;     // the table found at installation
    DeviceApi system_;    // the system's functions, for what is not simulated
    Enclosure* previous_; // the simulator that table belongs to, if any
    std::wstring watchedFile_;
    std::string watchedText_;
    std::vector<std::string> handlePaths_; // index = handle slot; empty = free
    std::vector<std::vector<Disk>> lists_; // device-info lists: the disks listed when made
    int openHandles_ = 0;
    int openLists_ = 0;
    int outstandingAllocations_ = 0;
    std::recursive_mutex lock_;
};

// For a program built with the simulator: installs one for the rest of the run, watching the file.
Enclosure& InstallWatchingFile(const std::wstring& path);
// The same with the file named by the environment variable BRISKO_ENCLOSURE; false when unset.
bool InstallFromEnvironment();

} // namespace sim
