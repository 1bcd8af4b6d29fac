// Finding the enclosure among the attached disks, and polling its button.
#include "app/Main.h"

#include "device/IDEAccess.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

const int kFirmwareValues = 5;
const int kFirmwareValueSize = 4; // "0" to "255" and the terminator

// The scan copies a whole path buffer into DevicePath.
static_assert(sizeof(TMainForm::DevicePath) == kDevicePathSize, "DevicePath holds one device path");

// Chips whose button is a pin of the status word; every other chip reports it in the ButtonPage.
bool ReadsButtonFromStatusWord(uint8_t chip)
{
    return chip == 6 || chip == 4 || chip == 13;
}

// The scan's running mark and ScanLock, given back however the scan ends.
class TScanGuard
{
public:
    explicit TScanGuard(TMainForm* form) : form_(form)
    {
        EnterCriticalSection(&form_->ScanLock);
        nested_ = form_->ScanRunning;
        if (!nested_)
            form_->ScanRunning = true;
    }
    ~TScanGuard()
    {
        if (!nested_)
            form_->ScanRunning = false;
        LeaveCriticalSection(&form_->ScanLock);
    }
    TScanGuard(const TScanGuard&) = delete;
    TScanGuard& operator=(const TScanGuard&) = delete;

    bool Nested() const { return nested_; }

private:
    TMainForm* form_;
    bool nested_;
};

} // namespace

bool ScanForDevice(TMainForm* form)
{
    // The scan processes messages and a device request may wait in a message box: a scan
    // requested from inside it is dropped.
    TScanGuard guard(form);
    if (guard.Nested())
        return false;

    // No drive is listed while the scan runs, so a press of the button inside it is refused.
    form->ComboBoxDiskLetter->SetItemIndex(-1);
    form->ComboBoxDiskLetter->Items()->Clear();

    // The emptied drive box shows, and what waits is handled, before the device requests, which
    // may take seconds each.
    Application->ProcessMessages();

    std::unique_ptr<char[][kDevicePathSize]> paths(new char[kMaxBridgeDisks][kDevicePathSize]());
    bool found = true;
    bool matched = false;
    bool noLetter = true;
    DeviceMatched = 0;

    int count = EnumBridgeDisks(paths.get(), true);
    if (count == 0)
        found = false;

    for (int i = 0; i < count; ++i)
    {
        const char* path = paths[i];

        uint8_t chip = IdentifyChip(path);
        if (!ChipMatchesModel(form, chip))
            continue;

        // Only the request's success counts, not the echo bytes; the last disk whose chip fits the
        // model decides found.
        uint8_t chipInfo[kChipInfoSize] = {};
        found = ReadChipInfo(path, chipInfo, sizeof chipInfo);
        if (!found)
            continue;

        // Bytes 12 to 15 as decimal numbers of at least two digits; the fifth value is "0".
        char valueText[kFirmwareValues][kFirmwareValueSize] = {};
        for (int v = 0; v < 4; ++v)
            std::snprintf(valueText[v], sizeof valueText[v], "%02d",
                          int(chipInfo[kChipInfoFirmwareOffset + v]));
        std::strcpy(valueText[4], "0");
        const char* const values[kFirmwareValues] = {valueText[0], valueText[1], valueText[2], valueText[3],
                                                     valueText[4]};
        if (!FirmwareVersionMatches(form, values))
            continue;

        // Accepted: the chip fits the model and its firmware the patterns.
        matched = true;
        DeviceMatched = 1;

        char letters[kDriveLetterBufferSize] = {};
        int letterCount = 0;
        GetDriveLettersOfDevice(path, letters, &letterCount);
        for (int l = 0; l < letterCount; ++l)
        {
            const wchar_t root[] = {wchar_t(static_cast<unsigned char>(letters[l])), L':', L'\\', L'\0'};
            form->ComboBoxDiskLetter->Items()->Add(root);
            noLetter = false;
        }

        // The button poll reads the last accepted disk.
        std::memcpy(form->DevicePath, path, kDevicePathSize);
        form->ChipNumber = chip;

        // Sent once after acceptance; the reply is not used.
        uint8_t page[kButtonPageSize] = {};
        InquiryPageDF(form->DevicePath, page, sizeof page);
    }

    // Found also needs an accepted disk with a drive letter.
    if (!matched || noLetter)
        found = false;

    form->ComboBoxDiskLetter->SetItemIndex(found ? 0 : -1);
    form->LabelDiskStatus->SetCaption(found ? form->Texts.LabelDiskStatus_Yes
                                            : form->Texts.LabelDiskStatus_No);
    UpdateBackupButton(form);
    UpdateRestoreButton(form);

    // The buffers, the running mark and the lock go with their owners.
    return found;
}

bool ChipMatchesModel(TMainForm* form, uint8_t chip)
{
    if (chip == 0)
        return false;

    // The table binds by chip number: "946" to "948" accept 14, whose row holds core 949.
    struct TModelRow
    {
        const char* model;
        uint8_t chip;
    };
    static const TModelRow kModels[] = {
        {"614", 6},  {"623", 4},  {"919", 13}, {"946", 14}, {"947", 14},  {"948", 14},
        {"949", 14}, {"941", 15}, {"942", 16}, {"945", 18}, {"941U", 18}, {"958", 22},
    };

    const std::string& model = form->DeviceConfig.Model;
    if (model == "ALL")
        return true;
    for (const TModelRow& row : kModels)
        if (model == row.model)
            return chip == row.chip;
    return false; // "NO" and every text outside the table
}

bool FirmwareVersionMatches(TMainForm* form, const char* const values[5])
{
    for (int i = 0; i < kFirmwareValues; ++i)
        if (!MatchVersionPattern(form->DeviceConfig.FwVer[i].c_str(), values[i]))
            return false;
    return true;
}

bool MatchVersionPattern(const char* pattern, const char* value)
{
    // Empty or only '#': any value.
    if (std::strspn(pattern, "#") == std::strlen(pattern))
        return true;

    size_t length = std::strlen(pattern);
    if (std::strlen(value) != length)
        return false;

    for (size_t i = 0; i < length; ++i)
        if (pattern[i] != '#' && pattern[i] != value[i])
            return false;
    return true;
}

void WMDeviceChange(TMainForm* form, TMessage& Message)
{
    if (Message.WParam == 0x8004 /* DBT_DEVICEREMOVECOMPLETE */ ||
        Message.WParam == 0x0007 /* DBT_DEVNODES_CHANGED */)
        ScanForDevice(form);
}

void TMainForm::TimerGpioBtnTimer(TObject*)
{
    // A tick never starts a second pre-check while the first one waits for its box.
    if (PreCheckBoxOpen)
        return;

    // No enclosure, or nothing to back up: no request.
    if (!btnBackup->Enabled())
        return;

    // A level, not an edge: every tick that reads pressed is a press.
    bool pressed = false;
    if (ReadsButtonFromStatusWord(ChipNumber))
    {
        uint16_t statusWord = 0;
        if (!ReadStatusWord(DevicePath, &statusWord))
            return;
        // Only the low five bits of the pin number count; pins 16 to 31 read 0.
        uint32_t bit = (uint32_t(statusWord) >> (uint32_t(DeviceConfig.BtnGpioNumber) & 0x1F)) & 1;
        pressed = int32_t(bit) == DeviceConfig.BtnGpioHighActive;
    }
    else
    {
        uint8_t page[kButtonPageSize] = {};
        if (!InquiryPageDF(DevicePath, page, sizeof page))
            return;
        if (page[kButtonPageSignatureOffset] != 'Q' || page[kButtonPageSignatureOffset + 1] != 'X')
            return;
        if (DeviceConfig.BtnGpioHighActive != 0)
            pressed = page[kButtonPagePressedHighOffset] != 0;
        else
            pressed = page[kButtonPagePressedLowOffset] != 0;
    }

    // Exactly what the Backup button does, pre-checks and their boxes included.
    if (pressed)
        btnBackupClick(TimerGpioBtn);
}
