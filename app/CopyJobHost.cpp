/*
 * Adapts the main form to the copy window's job interface. Each override reads or changes one
 * control of the form held in form_, so a job sees the host and device lists, the drive box, the
 * file-type boxes and the language texts only through these calls. In the list calls, hostList
 * true picks the host list and false picks the device list.
 */
#include "app/CopyJobHost.h"

int TMainWindowJobHost::ListCount(bool hostList)
{
    return List(hostList)->Items()->Count();
}

bool TMainWindowJobHost::ListChecked(bool hostList, int index)
{
    return List(hostList)->Items()->Item(index)->Checked();
}

std::wstring TMainWindowJobHost::ListCaption(bool hostList, int index)
{
    return List(hostList)->Items()->Item(index)->Caption();
}

void TMainWindowJobHost::ClearDeviceList()
{
    form_->ListViewDevice->Items()->Clear();
}

void TMainWindowJobHost::AddDeviceEntry(const std::wstring& caption)
{
    // A new device entry starts unchecked, and the Restore button is enabled only while at least
    // one device entry is checked.
    TTntListItem* item = form_->ListViewDevice->Items()->Add();
    item->SetCaption(caption);
    item->SetChecked(false);
}

int TMainWindowJobHost::DiskLetterIndex()
{
    return form_->ComboBoxDiskLetter->ItemIndex();
}

std::wstring TMainWindowJobHost::DiskLetterText()
{
    return form_->ComboBoxDiskLetter->Text();
}

TFileTypeBoxes TMainWindowJobHost::FileTypeBoxes()
{
    TFileTypeBoxes boxes;
    boxes.AllExt = form_->CheckBoxAllExt->Checked();
    boxes.PictureExt = form_->CheckBoxPictureExt->Checked();
    boxes.AudioExt = form_->CheckBoxAudioExt->Checked();
    boxes.VideoExt = form_->CheckBoxVideoExt->Checked();
    boxes.DataExt = form_->CheckBoxDataExt->Checked();
    boxes.CompressExt = form_->CheckBoxCompressExt->Checked();
    boxes.ImageExt = form_->CheckBoxImageExt->Checked();
    boxes.OthersExt = form_->CheckBoxOthersExt->Checked();
    return boxes;
}

std::wstring TMainWindowJobHost::OthersExtText()
{
    return form_->edtOthersExt->Text();
}

// Hands out the form's own buffer rather than a copy. CanStartCopy checks the Others text against
// the size of this same array.
char* TMainWindowJobHost::OthersExtBuffer()
{
    return form_->OthersExtBuffer;
}

const TLanguageTexts& TMainWindowJobHost::Texts()
{
    return form_->Texts;
}
