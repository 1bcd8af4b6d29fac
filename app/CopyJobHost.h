// What a backup or restore job in the copy window reads from and writes to the main window.
#pragma once

#include "app/Main.h"
#include "backup/CopyFileWindow.h"

class TMainWindowJobHost final : public TCopyJobHost
{
public:
    explicit TMainWindowJobHost(TMainForm* form) : form_(form) {}

    int ListCount(bool hostList) override;
    bool ListChecked(bool hostList, int index) override;
    std::wstring ListCaption(bool hostList, int index) override;
    void ClearDeviceList() override;
    void AddDeviceEntry(const std::wstring& caption) override;
    int DiskLetterIndex() override;
    std::wstring DiskLetterText() override;
    TFileTypeBoxes FileTypeBoxes() override;
    std::wstring OthersExtText() override;
    char* OthersExtBuffer() override;
    const TLanguageTexts& Texts() override;

private:
    TTntListView* List(bool hostList) { return hostList ? form_->ListViewHost : form_->ListViewDevice; }
    TMainForm* form_;
};
