// Reading the device configuration file: descramble the whole file, then look each key up in a
// fresh copy of the plain text.
#include "app/DeviceConfig.h"

#include "device/IDEAccess.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The scrambler works on 32-byte blocks; the reader takes the file as whole blocks.
const unsigned kBlockSize = 32;

// Value areas, terminator included.
const unsigned kShortValueSize = 8;
const unsigned kCaptionValueSize = 64;

// The caption may hold blanks, so blanks do not split its line.
const char kCaptionDelimiters[] = "=,\t\n\r";

const char kDefaultModel[] = "NO";
const char kDefaultFwVer[] = "#";
const char kDefaultBtnGpioNumber[] = "9";
const char kDefaultBtnGpioHighActive[] = "0";
const char kDefaultBtnGpioVisitGapMilSec[] = "300";
const char kDefaultMainFormCaption[] = "Zorvik Brisko";

// The system's locale-aware upper-casing of 8-bit text.
std::string AnsiUpperCase(const char* text)
{
    std::string upper = text;
    if (!upper.empty())
        CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    return upper;
}

void SetDefaults(TDeviceConfig& config)
{
    config.Model = kDefaultModel;
    for (std::string& pattern : config.FwVer)
        pattern = kDefaultFwVer;
    config.BtnGpioNumber = DecimalValue(kDefaultBtnGpioNumber);
    config.BtnGpioHighActive = DecimalValue(kDefaultBtnGpioHighActive);
    config.BtnGpioVisitGapMilSec = DecimalValue(kDefaultBtnGpioVisitGapMilSec);
    config.MainFormCaption = kDefaultMainFormCaption;
}

// The plain text and a working copy of it; every lookup ruins the copy it searches.
class TConfigText
{
public:
    TConfigText(char* plain, char* work, unsigned length) : plain_(plain), work_(work), length_(length) {}

    std::string Value(const char* keyName, const char* defaultText)
    {
        char key[32];
        std::strcpy(key, keyName);
        char value[kShortValueSize];
        std::memcpy(work_, plain_, length_);
        GetKeyValue(work_, key, defaultText, value, sizeof value);
        return value;
    }

    std::string Caption(const char* keyName, const char* defaultText)
    {
        char key[32];
        std::strcpy(key, keyName);
        char value[kCaptionValueSize];
        std::memcpy(work_, plain_, length_);
        GetKeyString(work_, key, defaultText, kCaptionDelimiters, value, sizeof value);
        return value;
    }

private:
    char* plain_;
    char* work_;
    unsigned length_;
};

} // namespace

int32_t DecimalValue(const char* text)
{
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void ReadDeviceConfig(TDeviceConfig& config, const wchar_t* path)
{
    SetDefaults(config);

    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return;
    int64_t fileLength = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0)
        fileLength = _ftelli64(file);
    rewind(file);
    // A file too long to be a configuration at all would overflow the block arithmetic.
    if (fileLength < 0 || fileLength > int64_t(UINT_MAX - 2 * kBlockSize))
    {
        fclose(file);
        return;
    }
    unsigned blockLength = static_cast<unsigned>((fileLength + kBlockSize - 1) / kBlockSize * kBlockSize);

    // One byte beyond the block that is never written ends both texts with a NUL.
    char* fileBuffer = static_cast<char*>(std::calloc(size_t(blockLength) + 1, 1));
    char* textBuffer = static_cast<char*>(std::calloc(size_t(blockLength) + 1, 1));
    if (!fileBuffer || !textBuffer)
    {
        std::free(fileBuffer);
        std::free(textBuffer);
        fclose(file);
        return;
    }
    fread(fileBuffer, 1, blockLength, file);
    fclose(file);

    DescrambleConfig(fileBuffer, textBuffer, blockLength);

    TConfigText text(textBuffer, fileBuffer, blockLength);
    config.Model = AnsiUpperCase(text.Value("Model", kDefaultModel).c_str());
    static const char* const kFwVerKeys[5] = {"FwVer0", "FwVer1", "FwVer2", "FwVer3", "FwVer4"};
    for (int i = 0; i < 5; ++i)
        config.FwVer[i] = text.Value(kFwVerKeys[i], kDefaultFwVer);
    config.BtnGpioNumber = DecimalValue(text.Value("BtnGpioNumber", kDefaultBtnGpioNumber).c_str());
    config.BtnGpioHighActive =
        DecimalValue(text.Value("BtnGpioHighActive", kDefaultBtnGpioHighActive).c_str());
    config.BtnGpioVisitGapMilSec =
        DecimalValue(text.Value("BtnGpioVisitGapMilSec", kDefaultBtnGpioVisitGapMilSec).c_str());
    config.MainFormCaption = text.Caption("MainFormCaption", kDefaultMainFormCaption);

    std::free(fileBuffer);
    std::free(textBuffer);
}
