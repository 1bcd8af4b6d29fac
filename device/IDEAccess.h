// Device access of the main program: the bridge-chip disks, their SCSI pass-through requests,
// chip identification and drive letters, and the small text helpers the other units share.
#pragma once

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
