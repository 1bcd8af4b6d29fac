// Finding the enclosure among the attached disks, and polling its button.
#include "app/Main.h"

#include "device/IDEAccess.h"

#include <windows.h>

bool ScanForDevice(TMainForm* form)
{
    // A scan requested from inside a running scan is dropped.
    EnterCriticalSection(&form->ScanLock);
    if (form->ScanRunning)
    {
        LeaveCriticalSection(&form->ScanLock);
        return false;
    }
    form->ScanRunning = true;

    DeviceMatched = 0;
    bool found = false;

    form->LabelDiskStatus->SetCaption(found ? form->Texts.LabelDiskStatus_Yes
                                            : form->Texts.LabelDiskStatus_No);
    UpdateBackupButton(form);
    UpdateRestoreButton(form);

    form->ScanRunning = false;
    LeaveCriticalSection(&form->ScanLock);
    return found;
}

bool ChipMatchesModel(TMainForm*, uint8_t)
{
    return false;
}

bool FirmwareVersionMatches(TMainForm* form, const char* const values[5])
{
    for (int i = 0; i < 5; ++i)
        if (!MatchVersionPattern(form->DeviceConfig.FwVer[i].c_str(), values[i]))
            return false;
    return true;
}

bool MatchVersionPattern(const char*, const char*)
{
    return false;
}

void WMDeviceChange(TMainForm* form, TMessage& Message)
{
    if (Message.WParam == 0x8004 /* DBT_DEVICEREMOVECOMPLETE */ ||
        Message.WParam == 0x0007 /* DBT_DEVNODES_CHANGED */)
        ScanForDevice(form);
}

void TMainForm::TimerGpioBtnTimer(TObject*)
{
    if (PreCheckBoxOpen || !btnBackup->Enabled())
        return;
}
