/*
 * Stands in for the Windows device, setup, memory and drive calls that the device code makes, by
 * writing static Calls functions into the DeviceCalls table. Each hooked call answers from a World
 * of disks and volumes. A World is built in code with MakeDisk, MakeVolume and the Disk builder
 * methods, or parsed from a text file by ParseWorld. Enclosure holds that world together with fake
 * handles, device-info lists and, when record is set, logs of most calls. One enclosure at a time
 * is current through g_current. Constructing one saves and replaces the table, and destroying it
 * restores both, so nested enclosures must end in reverse order. With a watched file, Refresh
 * reparses the file on CreateFileA, SetupDiGetClassDevsA and GetLogicalDrives, and keeps the last
 * world that parsed.
 */
#include "tests/sim/EnclosureSim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim
{

namespace
{

// The enclosure that the hooked calls answer from. Calls dereferences it without a check, so the
// table must only point at Calls while an enclosure exists.
Enclosure* g_current = nullptr;

// Values that no real handle or device-info list of the process takes.
const uintptr_t kHandleBase = 0x5EC00000;
// Handles are kHandleBase + 4 × slot and lists are kListBase + 4 × index. Slot and List reject any
// value off that grid.
const uintptr_t kListBase = 0x5ED00000;
// Pass-through records whether the control block and the data buffer each start on an 8192-byte
// boundary.
const uintptr_t kAlignment = 8192;
const char kDiskInterfaceGuid[] = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    // Sizes are compared first, then CompareStringA with the invariant locale ignoring case.
    // Device paths therefore match regardless of letter case.
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Maps the leading CDB bytes to a Request. 0x12 is SCSI INQUIRY: with the EVPD bit clear it is the
// standard inquiry, and with it set only page 0xDF is known. The other opcodes need their exact
// following bytes. Anything unmatched becomes Unknown and is answered by Rejected.
Request DecodeCdb(const uint8_t* cdb)
{
    switch (cdb[0])
    {
    case 0x12:
        if ((cdb[1] & 1) == 0)
            return Request::Inquiry;
        return cdb[2] == 0xDF ? Request::PageDF : Request::Unknown;
    case 0xDF:
        return cdb[1] == 0x10 ? Request::StatusWord : Request::Unknown;
    case 0xE0:
        return cdb[1] == 0xF4 && cdb[2] == 0xE7 ? Request::ChipInfo : Request::Unknown;
    case 0xFF:
        return cdb[1] == 0x04 && cdb[2] == 0x30 && cdb[3] == 0x08 ? Request::ChipIdString : Request::Unknown;
    case 0xB5:
        return Request::VendorSector;
    default:
        return Request::Unknown;
    }
}

// Returns true for size 0.
bool AllZero(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i])
            return false;
    return true;
}

} // namespace

// ---- Replies and their bytes ---------------------------------------------------------------------

const char* RequestName(Request request)
{
    // These names double as the reply keys of a [disk] section, because ParseDiskKey matches keys
    // against them, so renaming one changes the file format.
    switch (request)
    {
    case Request::Inquiry:
        return "inquiry";
    case Request::PageDF:
        return "pagedf";
    case Request::StatusWord:
        return "statusword";
    case Request::ChipInfo:
        return "chipinfo";
    case Request::ChipIdString:
        return "chipid";
    case Request::VendorSector:
        return "vendor";
    default:
        return "unknown";
    }
}

// Only data is set; status, failure and error keep the Reply defaults.
Reply Answer(const std::string& data)
{
    Reply reply;
    reply.data = data;
    return reply;
}

Reply Rejected(uint8_t scsiStatus)
{
    Reply reply;
    reply.scsiStatus = scsiStatus;
    return reply;
}

// The delivered bytes are still copied into the caller's buffer even though the call returns
// FALSE.
Reply CallFails(DWORD error, const std::string& delivered)
{
    Reply reply;
    reply.callFails = true;
    reply.lastError = error;
    reply.data = delivered;
    return reply;
}

// Builds 40 bytes: the 36-byte standard layout plus the chip's first four characters at bytes 36
// to 39, so "q946" fills all four. The additional length of 35 counts the bytes after byte 4.
std::string InquiryData(const std::string& chip)
{
    // A direct-access device, removable, SPC-2, vendor and product as a USB bridge reports them.
    std::string data(40, '\0');
    data[1] = static_cast<char>(0x80);
    data[2] = 0x04;
    data[3] = 0x02;
    data[4] = 35; // additional length
    std::memcpy(&data[8], "QX      ", 8);
    std::memcpy(&data[16], "USB Bridge Disk ", 16);
    std::memcpy(&data[32], "0100", 4);
    for (size_t i = 0; i < chip.size() && i < 4; ++i)
        data[36 + i] = chip[i];
    return data;
}

// Little-endian: 0x0240 becomes bytes 0x40, 0x02.
std::string StatusWordData(uint16_t statusWord)
{
    std::string data(2, '\0');
    data[0] = static_cast<char>(statusWord & 0xFF);
    data[1] = static_cast<char>(statusWord >> 8);
    return data;
}

// Builds a 21-byte page with the page code at byte 1 and page length 17, which is 21 minus the 4
// header bytes. An empty signature leaves both bytes zero without reading past its terminator.
std::string ButtonPageData(uint8_t byte11, uint8_t byte20, const char* signature)
{
    std::string data(21, '\0');
    data[1] = static_cast<char>(0xDF);
    data[3] = 17; // page length
    data[4] = signature[0];
    data[5] = signature[0] ? signature[1] : 0;
    data[11] = static_cast<char>(byte11);
    data[20] = static_cast<char>(byte20);
    return data;
}

// Builds a 16-byte reply. When echo is set, bytes 0 and 1 repeat the two CDB bytes that DecodeCdb
// requires for ChipInfo. Vendor and product are big-endian, and up to three core characters start
// at byte 8.
std::string ChipInfoData(const ChipInfoFields& fields)
{
    std::string data(16, '\0');
    if (fields.echo)
    {
        data[0] = static_cast<char>(0xF4);
        data[1] = static_cast<char>(0xE7);
    }
    data[2] = static_cast<char>(fields.vendor >> 8);
    data[3] = static_cast<char>(fields.vendor & 0xFF);
    data[4] = static_cast<char>(fields.product >> 8);
    data[5] = static_cast<char>(fields.product & 0xFF);
    for (size_t i = 0; i < 3 && i < fields.core.size(); ++i)
        data[8 + i] = fields.core[i];
    data[11] = fields.revision;
    for (int i = 0; i < 4; ++i)
        data[12 + i] = static_cast<char>(fields.firmware[i]);
    return data;
}

// The serial is zero-padded to eight digits, and the path ends in the disk interface GUID that the
// sample file uses.
std::string UsbDiskPath(int serial)
{
    char path[160];
    std::snprintf(path, sizeof path, "\\\\?\\usbstor#disk&ven_qx&prod_bridge_disk&rev_0100#%08d&0#%s", serial,
                  kDiskInterfaceGuid);
    return path;
}

// This replaces the whole inquiry reply, so an inquiry line earlier in the same section is
// overwritten, and a later one wins.
Disk& Disk::Chip(const std::string& chip)
{
    ReplyTo(Request::Inquiry) = Answer(InquiryData(chip));
    return *this;
}

Disk& Disk::StatusWord(uint16_t statusWord)
{
    ReplyTo(Request::StatusWord) = Answer(StatusWordData(statusWord));
    return *this;
}

// If no status word of at least two bytes exists yet, for example a rejected default, the reply
// restarts from word 0 as a plain answer. The mask keeps the shift within 16 bits, and replace
// leaves any bytes past the first two in place.
Disk& Disk::Pin(int pin, bool level)
{
    Reply& reply = ReplyTo(Request::StatusWord);
    if (reply.data.size() < 2)
        reply = Answer(StatusWordData(0));
    uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(reply.data[0]) |
                                          (static_cast<uint8_t>(reply.data[1]) << 8));
    uint16_t bit = static_cast<uint16_t>(1u << (pin & 15));
    word = static_cast<uint16_t>(level ? (word | bit) : (word & ~bit));
    reply.data.replace(0, 2, StatusWordData(word));
    return *this;
}

// The bool becomes 1 or 0 in both pressed bytes, 11 and 20.
Disk& Disk::Button(bool pressed)
{
    ReplyTo(Request::PageDF) = Answer(ButtonPageData(pressed, pressed));
    return *this;
}

Disk& Disk::Info(const ChipInfoFields& fields)
{
    ReplyTo(Request::ChipInfo) = Answer(ChipInfoData(fields));
    return *this;
}

Disk MakeDisk(const std::string& path, DWORD deviceNumber)
{
    Disk disk;
    disk.path = path;
    disk.number.DeviceNumber = deviceNumber;
    return disk;
}

// The partition number keeps its Volume default.
Volume MakeVolume(char letter, DWORD diskNumber, UINT driveType)
{
    Volume volume;
    volume.letter = letter;
    volume.driveType = driveType;
    volume.number.DeviceNumber = diskNumber;
    return volume;
}

// ---- The file format -----------------------------------------------------------------------------

namespace
{

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings parse.
// Blank input gives an empty string.
std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Base 0 lets "0x0060" read as hex, and a leading 0 reads as octal ("010" is 8). Any trailing
// character makes the parse fail.
bool ParseNumber(const std::string& text, unsigned long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 0);
    return *end == 0;
}

bool ParseFlag(const std::string& text, bool* flag)
{
    if (text != "0" && text != "1")
        return false;
    *flag = text == "1";
    return true;
}

// Joins the words after from, so "01 02 0304" gives "01020304" and four bytes. An odd digit count,
// as in "F4E", is refused. The bytes are appended to whatever is already in bytes.
bool ParseHexBytes(const std::vector<std::string>& words, size_t from, std::string* bytes)
{
    std::string digits;
    for (size_t i = from; i < words.size(); ++i)
        digits += words[i];
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
    {
        unsigned long value = 0;
        std::string pair = digits.substr(i, 2);
        char* end = nullptr;
        value = std::strtoul(pair.c_str(), &end, 16);
        if (*end)
            return false;
        bytes->push_back(static_cast<char>(value));
    }
    return true;
}

// Reads words in any order. "error N" and "scsi N" consume the next word, and "hex" and "text"
// consume the rest of the line. An unknown word refuses the whole line and leaves reply untouched,
// because the result is assigned only at the end and replaces any earlier reply.
bool ParseReply(const std::string& value, Reply* reply)
{
    Reply parsed;
    bool errorGiven = false;
    std::vector<std::string> words = Words(value);
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        unsigned long number = 0;
        if (word == "fail")
            parsed.callFails = true;
        else if (word == "corrupt")
            parsed.corruptsBlock = true;
        else if (word == "reject")
            parsed.scsiStatus = 2;
        else if ((word == "error" || word == "scsi") && i + 1 < words.size() &&
                 ParseNumber(words[i + 1], &number))
        {
            if (word == "error")
            {
                parsed.lastError = number;
                errorGiven = true;
            }
            else
                parsed.scsiStatus = static_cast<uint8_t>(number);
            ++i;
        }
        else if (word == "hex")
        {
            if (!ParseHexBytes(words, i + 1, &parsed.data))
                return false;
            break;
        }
        else if (word == "text")
        {
            // The value is already trimmed. at + 5 skips "text" and one separator, so "text q623A3
            // x" gives "q623A3 x", and a bare "text" gives empty data.
            size_t at = value.find("text");
            parsed.data = at + 5 <= value.size() ? value.substr(at + 5) : std::string();
            break;
        }
        else
            return false;
    }
    // "fail" without an "error" word reports ERROR_IO_DEVICE.
    if (parsed.callFails && !errorGiven)
        parsed.lastError = ERROR_IO_DEVICE;
    *reply = parsed;
    return true;
}

// "fail" alone marks the number unreadable and leaves its fields as they were. One word gives the
// device number, with type FILE_DEVICE_DISK and the default partition (0 for disks, 1 for
// volumes). Three words give type, number and partition, as in "7 4 0". Fields are written only
// after every word parses.
bool ParseStorageNumber(const std::string& value, DWORD defaultPartition, STORAGE_DEVICE_NUMBER* number,
                        bool* readable)
{
    std::vector<std::string> words = Words(value);
    if (words.size() == 1 && words[0] == "fail")
    {
        *readable = false;
        return true;
    }
    unsigned long parts[3] = {FILE_DEVICE_DISK, 0, defaultPartition};
    if (words.size() == 1)
    {
        if (!ParseNumber(words[0], &parts[1]))
            return false;
    }
    else if (words.size() == 3)
    {
        for (int i = 0; i < 3; ++i)
            if (!ParseNumber(words[i], &parts[i]))
                return false;
    }
    else
        return false;
    number->DeviceType = parts[0];
    number->DeviceNumber = parts[1];
    number->PartitionNumber = parts[2];
    *readable = true;
    return true;
}

bool ParseDriveType(const std::string& value, UINT* type)
{
    struct Name
    {
        const char* name;
        UINT type;
    };
    // Names match exactly and in lower case only.
    const Name names[] = {{"fixed", DRIVE_FIXED},       {"removable", DRIVE_REMOVABLE},
                          {"remote", DRIVE_REMOTE},     {"cdrom", DRIVE_CDROM},
                          {"ramdisk", DRIVE_RAMDISK},   {"unknown", DRIVE_UNKNOWN},
                          {"noroot", DRIVE_NO_ROOT_DIR}};
    for (const Name& name : names)
        if (value == name.name)
        {
            *type = name.type;
            return true;
        }
    return false;
}

// chip carries the current disk's chip line between calls so a later firmware line can take its
// core. If firmware comes before chip, or the chip name is shorter than four characters, the core
// stays empty. The fixed key "status" and the reply key "statusword" both exist: the first builds
// an answer from a number, and the second takes the reply words.
bool ParseDiskKey(const std::string& key, const std::string& value, Disk* disk, std::string* chip)
{
    unsigned long number = 0;
    if (key == "path")
        disk->path = value;
    else if (key == "listed")
        return ParseFlag(value, &disk->listed);
    else if (key == "present")
        return ParseFlag(value, &disk->present);
    else if (key == "number")
        return ParseStorageNumber(value, 0, &disk->number, &disk->numberReadable);
    else if (key == "chip")
    {
        *chip = value;
        disk->Chip(value);
    }
    else if (key == "status")
    {
        if (!ParseNumber(value, &number) || number > 0xFFFF)
            return false;
        disk->StatusWord(static_cast<uint16_t>(number));
    }
    else if (key.compare(0, 3, "pin") == 0)
    {
        bool level = false;
        // A bare "pin" fails on its empty number, and "pin16" is refused by the range check.
        if (!ParseNumber(key.substr(3), &number) || number > 15 || !ParseFlag(value, &level))
            return false;
        disk->Pin(static_cast<int>(number), level);
    }
    else if (key == "button")
    {
        bool pressed = false;
        if (!ParseFlag(value, &pressed))
            return false;
        disk->Button(pressed);
    }
    else if (key == "firmware")
    {
        std::vector<std::string> words = Words(value);
        if (words.size() != 4)
            return false;
        ChipInfoFields fields;
        if (chip->size() >= 4)
            fields.core = chip->substr(1, 3);
        for (int i = 0; i < 4; ++i)
        {
            if (!ParseNumber(words[i], &number) || number > 255)
                return false;
            fields.firmware[i] = static_cast<uint8_t>(number);
        }
        disk->Info(fields);
    }
    else
    {
        // Any key not handled above is tried against each request name, so for example "inquiry"
        // and "pagedf" take reply words.
        for (int kind = 0; kind < kRequestKinds; ++kind)
            if (key == RequestName(static_cast<Request>(kind)))
                return ParseReply(value, &disk->replies[kind]);
        return false;
    }
    return true;
}

bool ParseVolumeKey(const std::string& key, const std::string& value, Volume* volume)
{
    unsigned long number = 0;
    if (key == "letter")
    {
        // Only a single letter is accepted. Clearing bit 0x20 upper-cases ASCII, turning 'e'
        // (0x65) into 'E' (0x45).
        if (value.size() != 1 || !IsCharAlphaA(value[0]))
            return false;
        volume->letter = static_cast<char>(value[0] & ~0x20);
        return true;
    }
    if (key == "disk")
    {
        if (!ParseNumber(value, &number))
            return false;
        volume->number = {FILE_DEVICE_DISK, number, 1};
        volume->numberReadable = true;
        return true;
    }
    if (key == "number")
        return ParseStorageNumber(value, 1, &volume->number, &volume->numberReadable);
    if (key == "type")
        return ParseDriveType(value, &volume->driveType);
    if (key == "present")
        return ParseFlag(value, &volume->present);
    return false;
}

} // namespace

// Builds into a local World and assigns it only after the last line and the closing checks pass,
// so on failure the caller's world is unchanged. Errors read "line N: why: text". The closing
// checks report the count of lines read as N.
bool ParseWorld(const std::string& text, World* world, std::string* error)
{
    enum class Section
    {
        Global,
        Disk,
        Volume
    };
    World parsed;
    Section section = Section::Global;
    std::string chip; // of the current disk, for "firmware"
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const char* why)
    {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + why + ": " + line;
        return false;
    };
    while (std::getline(in, line))
    {
        ++lineNumber;
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        if (trimmed == "[disk]")
        {
            section = Section::Disk;
            // A new disk's number defaults to its position counted from one, until a number line
            // overrides it.
            parsed.disks.push_back(MakeDisk(std::string(), static_cast<DWORD>(parsed.disks.size() + 1)));
            chip.clear();
            continue;
        }
        if (trimmed == "[volume]")
        {
            section = Section::Volume;
            parsed.volumes.push_back(Volume());
            // Letter 0 marks a volume whose letter line is still missing; the closing check
            // refuses it.
            parsed.volumes.back().letter = 0; // required
            continue;
        }
        // The line splits at its first '=', so a value may itself contain '='. Only a leading '#'
        // starts a comment, which keeps '#' inside paths.
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos)
            return fail("no '='");
        std::string key = Trim(trimmed.substr(0, equals));
        std::string value = Trim(trimmed.substr(equals + 1));
        bool ok = false;
        if (section == Section::Global)
        {
            if (key == "windows")
            {
                parsed.windowsFolder = value;
                ok = true;
            }
            else if (key == "setupapi")
            {
                // Only "fail" and "ok" are accepted. Anything else still stores false here, but
                // the line is then refused.
                ok = value == "fail" || value == "ok";
                parsed.classDevsFails = value == "fail";
            }
        }
        else if (section == Section::Disk)
            ok = ParseDiskKey(key, value, &parsed.disks.back(), &chip);
        else
            ok = ParseVolumeKey(key, value, &parsed.volumes.back());
        // An unknown global key reaches this with ok still false.
        if (!ok)
            return fail("bad key or value");
    }
    // These checks run after all lines, so the keys within a section may come in any order.
    for (const Disk& disk : parsed.disks)
        if (disk.path.empty())
            return fail("a disk without a path");
    for (const Volume& volume : parsed.volumes)
        if (!volume.letter)
            return fail("a volume without a letter");
    *world = parsed;
    return true;
}

// ---- The calls -------------------------------------------------------------------------------------

struct Calls
{
    static Enclosure& Sim() { return *g_current; }

    // Returns -1 for handles off the grid, beyond the table, or in a freed slot. CloseHandle
    // passes such handles on to the system.
    static int Slot(HANDLE handle)
    {
        uintptr_t value = reinterpret_cast<uintptr_t>(handle);
        if (value < kHandleBase || (value - kHandleBase) % 4)
            return -1;
        size_t slot = (value - kHandleBase) / 4;
        Enclosure& sim = Sim();
        return slot < sim.handlePaths_.size() && !sim.handlePaths_[slot].empty() ? static_cast<int>(slot)
                                                                                 : -1;
    }

    static const Disk* FindDisk(const std::string& path)
    {
        for (const Disk& disk : Sim().world_.disks)
            if (SameTextIgnoringCase(disk.path, path))
                return &disk;
        return nullptr;
    }

    static const Volume* FindVolume(char letter)
    {
        for (const Volume& volume : Sim().world_.volumes)
            if (volume.letter == letter)
                return &volume;
        return nullptr;
    }

    static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

    static char LetterOfVolumePath(const std::string& path)
    {
        // Only the exact six-character form "\\.\X:" names a volume.
        if (path.size() == 6 && path.compare(0, 4, "\\\\.\\") == 0 && path[5] == ':')
            return Upper(path[4]);
        return 0;
    }

    static HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                     DWORD disposition, DWORD flags, HANDLE templateFile)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        // Refreshing at open lets a rewritten file decide whether this open succeeds.
        sim.Refresh();
        OpenCall call;
        call.path = name ? name : "";
        call.access = access;
        call.share = share;
        call.securityNull = security == nullptr;
        call.disposition = disposition;
        call.flags = flags;
        call.templateNull = templateFile == nullptr;

        const Disk* disk = FindDisk(call.path);
        char letter = LetterOfVolumePath(call.path);
        const Volume* volume = letter ? FindVolume(letter) : nullptr;
        // Opening succeeds only for a present disk or volume opened with OPEN_EXISTING. The call
        // is recorded either way, with its outcome.
        call.opened =
            ((disk && disk->present) || (volume && volume->present)) && disposition == OPEN_EXISTING;
        if (sim.record)
            sim.opens.push_back(call);
        if (!call.opened)
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        // Reuses the lowest freed slot, so handle values repeat after a close; slot 2 gives
        // 0x5EC00008.
        size_t slot = 0;
        while (slot < sim.handlePaths_.size() && !sim.handlePaths_[slot].empty())
            ++slot;
        if (slot == sim.handlePaths_.size())
            sim.handlePaths_.push_back(std::string());
        sim.handlePaths_[slot] = call.path;
        ++sim.openHandles_;
        SetLastError(0);
        return reinterpret_cast<HANDLE>(kHandleBase + 4 * slot);
    }

    static BOOL WINAPI CloseHandle(HANDLE handle)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        int slot = Slot(handle);
        if (slot < 0)
            return sim.system_.CloseHandle(handle);
        sim.handlePaths_[slot].clear();
        --sim.openHandles_;
        return TRUE;
    }

    static BOOL Finish(BOOL result, DWORD error)
    {
        SetLastError(error);
        return result;
    }

    // Each call is recorded before any validation, so refused calls also appear in passThroughs.
    // The copied CDB is clamped to the Cdb array, while DecodeCdb always reads its leading bytes.
    static BOOL PassThrough(const std::string& path, const Disk& disk, LPVOID in, DWORD inSize, LPVOID out,
                            DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped)
    {
        Enclosure& sim = Sim();
        if (!in || inSize < sizeof(SCSI_PASS_THROUGH_DIRECT))
            return Finish(FALSE, ERROR_INVALID_PARAMETER);
        auto* block = static_cast<SCSI_PASS_THROUGH_DIRECT*>(in);
        PassThroughCall call;
        call.path = path;
        call.block = *block;
        call.inSize = inSize;
        call.outSize = outSize;
        call.inIsOut = in == out;
        call.overlappedNull = overlapped == nullptr;
        call.blockAligned = reinterpret_cast<uintptr_t>(in) % kAlignment == 0;
        call.dataAligned = reinterpret_cast<uintptr_t>(block->DataBuffer) % kAlignment == 0;
        size_t cdbLength = block->CdbLength <= sizeof block->Cdb ? block->CdbLength : sizeof block->Cdb;
        call.cdb.assign(block->Cdb, block->Cdb + cdbLength);
        call.request = DecodeCdb(block->Cdb);
        call.dataZeroOnEntry = block->DataBuffer == nullptr ||
                               AllZero(static_cast<uint8_t*>(block->DataBuffer), block->DataTransferLength);
        if (sim.record)
            sim.passThroughs.push_back(call);

        // What a port driver refuses before the device sees anything.
        if (block->Length != sizeof(SCSI_PASS_THROUGH_DIRECT) || !out ||
            outSize < sizeof(SCSI_PASS_THROUGH_DIRECT) || block->CdbLength > sizeof block->Cdb ||
            (block->DataTransferLength && !block->DataBuffer) || block->DataIn > SCSI_IOCTL_DATA_UNSPECIFIED)
            return Finish(FALSE, ERROR_INVALID_PARAMETER);

        Reply reply = call.request == Request::Unknown ? Rejected() : disk.ReplyTo(call.request);
        size_t delivered = 0;
        // Data is copied only for data-in transfers, and never more than the smaller of the reply
        // size and the caller's transfer length; for example, 40 inquiry bytes into a 36-byte
        // buffer gives 36.
        if (block->DataIn == SCSI_IOCTL_DATA_IN && block->DataBuffer)
        {
            delivered =
                reply.data.size() < block->DataTransferLength ? reply.data.size() : block->DataTransferLength;
            std::memcpy(block->DataBuffer, reply.data.data(), delivered);
        }
        auto* answer = static_cast<SCSI_PASS_THROUGH_DIRECT*>(out);
        if (answer != block)
            *answer = *block;
        answer->DataTransferLength = static_cast<ULONG>(delivered);
        answer->ScsiStatus = reply.scsiStatus;
        // A corrupting reply overwrites length, buffer pointer and block length with impossible
        // values after the data copy, so a caller that reads them back sees nonsense.
        if (reply.corruptsBlock)
        {
            answer->DataTransferLength = 0xFFFFFFFF;
            answer->DataBuffer = reinterpret_cast<PVOID>(static_cast<uintptr_t>(0x10));
            answer->Length = 0xFFFF;
        }
        // The returned size and the last error are set even when the reply makes the call fail,
        // and a succeeding reply may still leave a nonzero last error.
        if (returned)
            *returned = sizeof(SCSI_PASS_THROUGH_DIRECT);
        return Finish(reply.callFails ? FALSE : TRUE, reply.lastError);
    }

    // A path that matches a disk never falls back to a volume, even when the disk's number is
    // unreadable. The storage number is answered for any open handle, whether or not the disk is
    // still present.
    static BOOL StorageNumber(const std::string& path, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                              LPDWORD returned)
    {
        Enclosure& sim = Sim();
        StorageNumberCall call;
        call.path = path;
        call.inSize = inSize;
        call.outSize = outSize;
        const Disk* disk = FindDisk(path);
        char letter = LetterOfVolumePath(path);
        const Volume* volume = letter ? FindVolume(letter) : nullptr;
        const STORAGE_DEVICE_NUMBER* number = nullptr;
        if (disk && disk->numberReadable)
            number = &disk->number;
        else if (!disk && volume && volume->numberReadable)
            number = &volume->number;
        call.answered = number && out && outSize >= sizeof(STORAGE_DEVICE_NUMBER);
        (void)in;
        if (sim.record)
            sim.storageNumbers.push_back(call);
        if (!number)
            return Finish(FALSE, ERROR_INVALID_FUNCTION);
        if (!call.answered)
            return Finish(FALSE, ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(out, number, sizeof *number);
        if (returned)
            *returned = sizeof *number;
        return Finish(TRUE, 0);
    }

    static BOOL WINAPI DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                       DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        int slot = Slot(handle);
        if (slot < 0)
            return Finish(FALSE, ERROR_INVALID_HANDLE);
        // Handles record the path they were opened with, so later world changes are judged against
        // that path.
        std::string path = sim.handlePaths_[slot];
        if (code == IOCTL_STORAGE_GET_DEVICE_NUMBER)
            return StorageNumber(path, in, inSize, out, outSize, returned);
        const Disk* disk = FindDisk(path);
        if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT && disk && disk->present)
            return PassThrough(path, *disk, in, inSize, out, outSize, returned, overlapped);
        // Pass-through to a disk that has since gone absent fails with ERROR_DEV_NOT_EXIST, while
        // any other unsupported request, or any request on a volume handle, fails with
        // ERROR_INVALID_FUNCTION.
        return Finish(FALSE, disk && !disk->present ? ERROR_DEV_NOT_EXIST : ERROR_INVALID_FUNCTION);
    }

    static HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* guid, PCSTR enumerator, HWND window, DWORD flags)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        sim.Refresh();
        ClassDevsCall call;
        if (guid)
            call.guid = *guid;
        call.enumeratorNull = enumerator == nullptr;
        call.windowNull = window == nullptr;
        call.flags = flags;
        if (sim.record)
            sim.classDevs.push_back(call);
        if (sim.world_.classDevsFails)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        // The list copies the disks listed at this moment, so a later file change does not alter
        // an open list. A different GUID or missing DIGCF_DEVICEINTERFACE still yields a valid,
        // empty list.
        std::vector<Disk> listed;
        if (guid && *guid == GUID_DEVINTERFACE_DISK && (flags & DIGCF_DEVICEINTERFACE))
            for (const Disk& disk : sim.world_.disks)
                if (disk.listed)
                    listed.push_back(disk);
        // Every call appends a new list and never reuses an index, so the handle is built from the
        // new list's position.
        sim.lists_.push_back(listed);
        ++sim.openLists_;
        SetLastError(0);
        return reinterpret_cast<HDEVINFO>(kListBase + 4 * (sim.lists_.size() - 1));
    }

    static const std::vector<Disk>* List(HDEVINFO list)
    {
        uintptr_t value = reinterpret_cast<uintptr_t>(list);
        if (value < kListBase || (value - kListBase) % 4)
            return nullptr;
        size_t index = (value - kListBase) / 4;
        // A destroyed list is still found here, now empty.
        return index < Sim().lists_.size() ? &Sim().lists_[index] : nullptr;
    }

    static BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO list, PSP_DEVINFO_DATA, const GUID* guid,
                                                   DWORD index, PSP_DEVICE_INTERFACE_DATA data)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        const std::vector<Disk>* disks = List(list);
        if (!disks)
            return Finish(FALSE, ERROR_INVALID_HANDLE);
        if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
            return Finish(FALSE, ERROR_INVALID_USER_BUFFER);
        if (!guid || *guid != GUID_DEVINTERFACE_DISK || index >= disks->size())
            return Finish(FALSE, ERROR_NO_MORE_ITEMS);
        data->InterfaceClassGuid = *guid;
        data->Flags = SPINT_ACTIVE;
        // Reserved holds index + 1, so zero means the entry was never filled; the detail call maps
        // it back to the list entry.
        data->Reserved = static_cast<ULONG_PTR>(index) + 1;
        return Finish(TRUE, 0);
    }

    static BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA data,
                                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD size,
                                                        PDWORD required, PSP_DEVINFO_DATA)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        const std::vector<Disk>* disks = List(list);
        if (!disks)
            return Finish(FALSE, ERROR_INVALID_HANDLE);
        if (!data || data->Reserved == 0 || data->Reserved > disks->size())
            return Finish(FALSE, ERROR_INVALID_PARAMETER);
        const std::string& path = (*disks)[data->Reserved - 1].path;
        // The needed size is the offset of DevicePath plus the path and its NUL.
        DWORD needed =
            static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
        // required is set before any buffer check, so a size query with no detail buffer gets the
        // size together with ERROR_INSUFFICIENT_BUFFER.
        if (required)
            *required = needed;
        if (detail && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
            return Finish(FALSE, ERROR_INVALID_USER_BUFFER);
        if (!detail || size < needed)
            return Finish(FALSE, ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
        return Finish(TRUE, 0);
    }

    static BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO list)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        std::vector<Disk>* disks = const_cast<std::vector<Disk>*>(List(list));
        if (!disks)
            return Finish(FALSE, ERROR_INVALID_HANDLE);
        disks->clear();
        --sim.openLists_;
        return Finish(TRUE, 0);
    }

    static HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T size)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        // failAllocation counts down the successful allocations before one failure, then settles
        // at -1. With 1, the first call succeeds and leaves 0, and the second fails and leaves -1.
        // A negative value never fails.
        if (sim.world_.failAllocation >= 0 && sim.world_.failAllocation-- == 0)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        HGLOBAL memory = sim.system_.GlobalAlloc(flags, size);
        if (memory)
            ++sim.outstandingAllocations_;
        return memory;
    }

    static HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        HGLOBAL result = sim.system_.GlobalFree(memory);
        // GlobalFree returns NULL on success, which is when the outstanding count drops.
        if (memory && !result)
            --sim.outstandingAllocations_;
        return result;
    }

    static DWORD WINAPI GetLogicalDrives()
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        sim.Refresh();
        DWORD drives = 0;
        // Sets bits for the Windows folder's drive and every volume letter, present or not.
        // "D:\windows" with volume E gives bits 3 and 4, which is 0x18.
        char windowsDrive = sim.world_.windowsFolder.empty() ? 0 : Upper(sim.world_.windowsFolder[0]);
        if (windowsDrive >= 'A' && windowsDrive <= 'Z')
            drives |= 1u << (windowsDrive - 'A');
        for (const Volume& volume : sim.world_.volumes)
            if (volume.letter >= 'A' && volume.letter <= 'Z')
                drives |= 1u << (volume.letter - 'A');
        SetLastError(0);
        return drives;
    }

    static UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        const std::string& folder = sim.world_.windowsFolder;
        // As with the Windows function, a buffer that is too small gets the size needed including
        // the NUL, and otherwise the length without it.
        if (size < folder.size() + 1)
            return static_cast<UINT>(folder.size() + 1);
        std::memcpy(buffer, folder.c_str(), folder.size() + 1);
        return static_cast<UINT>(folder.size());
    }

    static UINT WINAPI GetDriveTypeA(LPCSTR root)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        std::string path = root ? root : "";
        if (sim.record)
            sim.driveTypeRoots.push_back(path);
        // Only roots of the form "X:\" are known. A configured volume's type wins, and otherwise
        // the Windows folder's drive reports DRIVE_FIXED.
        if (path.size() != 3 || path[1] != ':' || path[2] != '\\')
            return DRIVE_NO_ROOT_DIR;
        char letter = Upper(path[0]);
        if (const Volume* volume = FindVolume(letter))
            return volume->driveType;
        if (!sim.world_.windowsFolder.empty() && letter == Upper(sim.world_.windowsFolder[0]))
            return DRIVE_FIXED;
        return DRIVE_NO_ROOT_DIR;
    }

    static int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR title, UINT type)
    {
        Enclosure& sim = Sim();
        std::lock_guard<std::recursive_mutex> hold(sim.lock_);
        MessageBoxCall call;
        call.owner = owner;
        call.text = text ? text : "";
        call.title = title ? title : "";
        call.type = type;
        // Message boxes are recorded even when record is off, and the answer comes from the world.
        sim.messageBoxes.push_back(call);
        return sim.world_.messageBoxAnswer;
    }
};

// ---- The simulator ---------------------------------------------------------------------------------

Enclosure::Enclosure() : Enclosure(World()) {}

// saved_ keeps the table as it was so the destructor can put it back, and system_ keeps the real
// calls for handles and memory that are not the simulator's. Table entries not assigned below stay
// as they were.
Enclosure::Enclosure(const World& world)
    : world_(world), saved_(DeviceCalls()), system_(SystemDeviceApi()), previous_(g_current)
{
    g_current = this;
    DeviceApi& table = DeviceCalls();
    table.CreateFileA = Calls::CreateFileA;
    table.DeviceIoControl = Calls::DeviceIoControl;
    table.CloseHandle = Calls::CloseHandle;
    table.SetupDiGetClassDevsA = Calls::SetupDiGetClassDevsA;
    table.SetupDiEnumDeviceInterfaces = Calls::SetupDiEnumDeviceInterfaces;
    table.SetupDiGetDeviceInterfaceDetailA = Calls::SetupDiGetDeviceInterfaceDetailA;
    table.SetupDiDestroyDeviceInfoList = Calls::SetupDiDestroyDeviceInfoList;
    table.GlobalAlloc = Calls::GlobalAlloc;
    table.GlobalFree = Calls::GlobalFree;
    table.GetLogicalDrives = Calls::GetLogicalDrives;
    table.GetWindowsDirectoryA = Calls::GetWindowsDirectoryA;
    table.GetDriveTypeA = Calls::GetDriveTypeA;
    table.MessageBoxA = Calls::MessageBoxA;
    // GetLastError stays the system's: the calls above leave their codes with SetLastError.
}

Enclosure::~Enclosure()
{
    // Restoring both the table and the previous enclosure lets enclosures nest when they end in
    // reverse order.
    DeviceCalls() = saved_;
    g_current = previous_;
}

Enclosure* Enclosure::Current()
{
    return g_current;
}

void Enclosure::ClearRecords()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    opens.clear();
    passThroughs.clear();
    storageNumbers.clear();
    classDevs.clear();
    messageBoxes.clear();
    driveTypeRoots.clear();
}

namespace
{

bool ReadWholeFile(const std::wstring& path, std::string* text)
{
    // The wide share flags let another process rename a new file over this one while it is open
    // for reading.
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    text->clear();
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
        text->append(buffer, got);
    ::CloseHandle(file);
    return true;
}

} // namespace

bool Enclosure::LoadFile(const std::wstring& path, bool watch, std::string* error)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The path is watched even if this first read fails, so a later Refresh can still pick the
    // file up once it appears.
    watchedFile_ = watch ? path : std::wstring();
    std::string text;
    if (!ReadWholeFile(path, &text))
    {
        if (error)
            *error = "cannot read the file";
        return false;
    }
    // The text is stored before parsing, so a text that fails to parse here is not reparsed by
    // Refresh until the file changes.
    watchedText_ = text;
    return ParseWorld(text, &world_, error);
}

void Enclosure::Refresh()
{
    if (watchedFile_.empty())
        return;
    // The caller's last error is saved and put back, so the file I/O never leaks an error code
    // into the hooked call that refreshed.
    DWORD lastError = ::GetLastError();
    std::string text;
    // Only changed text is parsed. A text that fails to parse keeps both the old world and the old
    // text, so it is reparsed on each refresh until it is replaced.
    if (ReadWholeFile(watchedFile_, &text) && text != watchedText_)
    {
        World parsed;
        if (ParseWorld(text, &parsed, nullptr))
        {
            world_ = parsed;
            watchedText_ = text;
        }
    }
    ::SetLastError(lastError);
}

Enclosure& InstallWatchingFile(const std::wstring& path)
{
    // One enclosure is created on first use and never destroyed, so the table stays hooked for the
    // rest of the process. Later calls only load a new path into it.
    static Enclosure* installed = nullptr;
    if (!installed)
    {
        installed = new Enclosure(); // lives for the whole run, like the real disks
        installed->record = false;   // a long run polls the button many times a second
    }
    installed->LoadFile(path, true);
    return *installed;
}

bool InstallFromEnvironment()
{
    wchar_t path[MAX_PATH];
    // A length of 0 means the variable is unset or empty, and a length of at least MAX_PATH is the
    // size a larger buffer would need, so both cases return false.
    DWORD length = GetEnvironmentVariableW(L"BRISKO_ENCLOSURE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    InstallWatchingFile(path);
    return true;
}

} // namespace sim
