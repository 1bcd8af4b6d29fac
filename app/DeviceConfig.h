// The device configuration: which enclosures this installation accepts, how their button is read,
// how often it is polled, and the caption of the main window. It is read once from the scrambled
// file "BRKData\qconfig.inis" beside the program.
//
// This header is also compiled by the host tool that makes the shipped file, so it uses only the
// standard library.
#pragma once

#include <cstdint>
#include <string>

struct TDeviceConfig
{
    std::string Model;                 // chip model, upper case; "NO" accepts nothing, "ALL" every chip
    std::string FwVer[5];              // firmware-version patterns, '#' stands for any character
    int32_t BtnGpioNumber = 0;         // bit of the status word that carries the button
    int32_t BtnGpioHighActive = 0;     // 1: pressed at level 1 (button page byte 20); 0: level 0 (byte 11)
    int32_t BtnGpioVisitGapMilSec = 0; // interval of the button poll
    std::string MainFormCaption;       // caption, application title and single-instance mutex name
};

// Reads the configuration file at path into config. Every field receives the file's value or its
// default ("NO", "#" x 5, 9, 0, 300, "Zorvik Brisko"); nothing is reported.
void ReadDeviceConfig(TDeviceConfig& config, const wchar_t* path);

// Scrambles or descrambles length bytes (whole 32-bit words; a trailing part word is left alone)
// from source into destination, two different buffers of that size. The routine is its own
// inverse.
void DescrambleConfig(const char* source, char* destination, unsigned length);

// The number at the start of a configuration or settings value: an optional sign and the decimal
// digits up to the first other character; 0 without digits, clamped to the 32-bit range.
int32_t DecimalValue(const char* text);
