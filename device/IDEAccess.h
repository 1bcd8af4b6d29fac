// Device access of the main program: the bridge-chip disks, their SCSI pass-through requests,
// chip identification and drive letters, and the small text helpers the other units share.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstdint>

// ---- Text helpers -------------------------------------------------------------------------
// All of them work in place on NUL-terminated text in the caller's buffers, allocate nothing
// and keep nothing between calls.

// ASCII-only case folding: only 'A'-'Z' and 'a'-'z' change.
void ToLowerAscii(char* text);
void ToUpperAscii(char* text);
void ToUpperAsciiW(wchar_t* text);

// Key=value lookup over a whole text. The first token equal to the key (ASCII case ignored)
// decides; the token after it is the value. The default is written when the key is missing,
// when no token follows it, or when the value and its NUL do not fit in outSize; GetKeyString and
// GetKeyStringW also refuse a value that begins with '[', '{' or '('.
// The text is split in place and the tokens up to the match are upper-cased, and so is the key:
// callers pass a fresh copy of their text for every key.
void GetKeyValue(char* text, char* key, const char* defaultText, char* out, unsigned outSize);
void GetKeyString(char* text, char* key, const char* defaultText, const char* delimiters, char* out,
                  unsigned outSize);
void GetKeyStringW(wchar_t* text, wchar_t* key, const wchar_t* defaultText, const wchar_t* delimiters,
                   wchar_t* out, unsigned outSize);

// Lower-cases the whole text, then splits it in place and stores a pointer to each token, in order,
// in at most maxSlots slots; *count receives the number stored.
void SplitTokens(char* text, const char* delimiters, char** slots, int32_t maxSlots, int32_t* count);

// ---- SCSI pass-through transport and device requests ----------------------------------------
// Every request opens the device path anew, sends one 12-byte command block that reads from the
// device, and closes the path again; nothing is kept between requests. A request is true only when
// the call succeeded, the last-error code right after it was 0 and the SCSI status is 0.
// A path that cannot be opened leaves the caller's buffer untouched; any other failure still copies
// the requested number of bytes back (zeros where the device delivered nothing).

const uint32_t kCdbLength = 12;
const uint32_t kDevicePathSize = 256; // a device path of at most 255 characters and its NUL
const uint32_t kInquirySize = 40;
const uint32_t kButtonPageSize = 21;
const uint32_t kChipInfoSize = 16;
const uint32_t kChipIdStringSize = 40;
const uint32_t kChipIdStringMinSize = 8;
const uint32_t kVendorSectorSize = 512;

// Standard INQUIRY data: a bridge of the family names its chip at bytes 36-39 ("q" and the core).
const uint32_t kInquiryChipOffset = 36;

// ButtonPage, the reply to INQUIRY page 0xDF: "QX" at bytes 4-5, then the two pressed flags.
const uint32_t kButtonPageSignatureOffset = 4;
const uint32_t kButtonPagePressedLowOffset = 11;  // for a button configured active low
const uint32_t kButtonPagePressedHighOffset = 20; // for a button configured active high

// ChipInfo: the echo 0xF4 0xE7, vendor and product ids (high byte first), core, revision, firmware.
const uint32_t kChipInfoVendorOffset = 2;
const uint32_t kChipInfoProductOffset = 4;
const uint32_t kChipInfoCoreOffset = 8;
const uint32_t kChipInfoRevisionOffset = 11;
const uint32_t kChipInfoFirmwareOffset = 12; // four bytes

// Sends a command block of cdbLength bytes (12 in every use) and reads length bytes into buffer.
bool ScsiPassThrough(const char* devicePath, const uint8_t* cdb, uint32_t cdbLength, void* buffer,
                     uint32_t length);

bool ScsiInquiry(const char* devicePath, uint8_t* buffer, uint32_t length);   // standard INQUIRY
bool InquiryPageDF(const char* devicePath, uint8_t* buffer, uint32_t length); // the ButtonPage
// The 16-bit status word, byte 0 the low byte; bit n is the level of general-purpose pin n.
bool ReadStatusWord(const char* devicePath, uint16_t* statusWord);
bool ReadChipInfo(const char* devicePath, uint8_t* buffer, uint32_t length);
// length must be at least kChipIdStringMinSize: a shorter one stops the program.
bool ReadChipIdString(const char* devicePath, uint8_t* buffer, uint32_t length);
bool ReadVendorSector(const char* devicePath, uint8_t a, uint8_t b, uint8_t* buffer, uint32_t length);

// ---- Disk enumeration, chip identification and drive letters ---------------------------------

const int kMaxBridgeDisks = 16;
const int kModelCount = 40;
const int kMaxDriveLetters = 8;
const int kDriveLetterBufferSize = 10;

// Row 0 is empty; rows 1 to 39 hold the three characters of a chip core. A lookup takes the first
// row from 1 upward, so a core that stands in an earlier row is never found at its later rows.
extern const char ModelTable[kModelCount][4];

// The present disks behind the maker's bridge chips, in enumeration order: up to 16 paths of at
// most 255 characters written into paths[0..]. acceptFireWire also admits "sbp2" paths.
int EnumBridgeDisks(char (*paths)[kDevicePathSize], bool acceptFireWire);

// True when the standard INQUIRY answers with "q3" or "q5" at bytes 36-37.
bool IsBridgeByInquiry(const char* devicePath);

// The ChipNumber of the disk: 1 to 39, a row of ModelTable, or 0 when the chip is not identified.
// May show the one message box of device access, "Get chip information fail !".
uint8_t IdentifyChip(const char* devicePath);

// The storage device number of a disk or a volume.
bool GetStorageNumber(const char* path, STORAGE_DEVICE_NUMBER* number);

// The letters of the volumes on the disk, "A" to "Z" in order, at most 8, without the drive that
// holds the Windows folder and without network drives; no terminator is written. letters must
// hold kDriveLetterBufferSize bytes. *count is 0 when the disk's number cannot be read.
void GetDriveLettersOfDevice(const char* diskPath, char* letters, int* count);
