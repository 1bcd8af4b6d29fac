// Host folders, the file-type boxes, the enabling of Backup and Restore, and the start of a job in
// the copy window.
#include "app/Main.h"

#include "backup/CopyFileWindow.h"

#include <windows.h>

namespace
{

const WORD kDeleteKey = VK_DELETE;

// Every error of this window: no owner, task-modal, an error icon, OK only.
void ShowErrorBox(TMainForm* form, const std::wstring& text)
{
    UserMessageBoxW(nullptr, text.c_str(), form->Texts.ErrTitle.c_str(), MB_TASKMODAL | MB_ICONERROR);
}

// An error box of the job pre-checks; the button poll leaves the enclosure alone while it is open.
void ShowPreCheckErrorBox(TMainForm* form, const std::wstring& text)
{
    form->PreCheckBoxOpen = true;
    ShowErrorBox(form, text);
    form->PreCheckBoxOpen = false;
}

void SetJobCaptions(TMainForm* form)
{
    CopyFileForm->btnPause->SetCaption(form->Texts.CFW_Pausebtn);
    CopyFileForm->btnCancel->SetCaption(form->Texts.CFW_Cancelbtn);
    CopyFileForm->btnRestart->SetCaption(form->Texts.CFW_Restartbtn);
    CopyFileForm->btnClose->SetCaption(form->Texts.CFW_Closebtn);
}

} // namespace

void TMainForm::btnHostAddClick(TObject*)
{
    // The folder browser: the whole desktop namespace, file-system folders only.
    std::wstring path;
    if (!WideSelectDirectory(Texts.HostAddWindowDescription, L"", path) || path.empty())
        return;

    // A host folder always ends with a backslash.
    if (path.back() != L'\\')
        path += L'\\';

    // Only an exact duplicate is refused.
    for (int i = 0; i < ListViewHost->Items()->Count(); ++i)
    {
        if (ListViewHost->Items()->Item(i)->Caption() == path)
        {
            ShowErrorBox(this, path + Texts.DirAlreadyAdded);
            return;
        }
    }

    // Nothing on a drive of the enclosure.
    std::wstring drive = WideExtractFileDrive(path) + L'\\';
    for (int i = 0; i < ComboBoxDiskLetter->Items()->Count(); ++i)
    {
        if (ComboBoxDiskLetter->Items()->Get(i) == drive)
        {
            ShowErrorBox(this, Texts.CannotSelSameDisk + drive + L".");
            return;
        }
    }

    TTntListItem* item = ListViewHost->Items()->Add();
    item->SetCaption(path);
    item->SetChecked(true);

    UpdateBackupButton(this);
    SaveAllSettings(this);
}

void TMainForm::btnHostDelClick(TObject*)
{
    for (int i = ListViewHost->Items()->Count() - 1; i >= 0; --i)
        if (ListViewHost->Items()->Item(i)->Selected())
            ListViewHost->Items()->Delete(i);
    UpdateBackupButton(this);
    SaveAllSettings(this);
}

void TMainForm::ListViewHostSelectItem(TObject*, TTntListItem*, bool Selected)
{
    btnHostDel->SetEnabled(Selected);
}

void TMainForm::ListViewHostKeyUp(TObject*, WORD& Key, TShiftState Shift)
{
    if (Key == kDeleteKey && Shift == 0 && btnHostDel->Enabled())
        btnHostDelClick(btnHostDel);
}

void TMainForm::ListViewHostChange(TObject*, TTntListItem*, TItemChange)
{
    UpdateBackupButton(this);
}

void TMainForm::ListViewDeviceChange(TObject*, TTntListItem*, TItemChange)
{
    UpdateRestoreButton(this);
}

void TMainForm::CheckBoxAllExtClick(TObject*)
{
    if (CheckBoxAllExt->Checked())
    {
        CheckBoxPictureExt->SetChecked(false);
        CheckBoxAudioExt->SetChecked(false);
        CheckBoxVideoExt->SetChecked(false);
        CheckBoxDataExt->SetChecked(false);
        CheckBoxCompressExt->SetChecked(false);
        CheckBoxImageExt->SetChecked(false);
        CheckBoxOthersExt->SetChecked(false);
    }
    if (NoFileTypeChecked(this))
        CheckBoxAllExt->SetChecked(true);
    SaveAllSettings(this);
}

void TMainForm::CheckBoxPictureExtClick(TObject* Sender)
{
    TTntCheckBox* box = static_cast<TTntCheckBox*>(Sender);
    if (box->Checked())
        CheckBoxAllExt->SetChecked(false);
    if (NoFileTypeChecked(this))
        box->SetChecked(true);
    SaveAllSettings(this);
}

bool NoFileTypeChecked(TMainForm* form)
{
    return !form->CheckBoxAllExt->Checked() && !form->CheckBoxPictureExt->Checked() &&
           !form->CheckBoxAudioExt->Checked() && !form->CheckBoxVideoExt->Checked() &&
           !form->CheckBoxDataExt->Checked() && !form->CheckBoxCompressExt->Checked() &&
           !form->CheckBoxImageExt->Checked() && !form->CheckBoxOthersExt->Checked();
}

int CountCheckedItems(TMainForm*, TTntListView* list)
{
    int count = 0;
    for (int i = 0; i < list->Items()->Count(); ++i)
        if (list->Items()->Item(i)->Checked())
            ++count;
    return count;
}

void UpdateBackupButton(TMainForm* form)
{
    form->btnBackup->SetEnabled(form->ComboBoxDiskLetter->ItemIndex() >= 0 &&
                                CountCheckedItems(form, form->ListViewHost) != 0);
}

void UpdateRestoreButton(TMainForm* form)
{
    form->btnRestore->SetEnabled(form->ComboBoxDiskLetter->Items()->Count() > 0 &&
                                 CountCheckedItems(form, form->ListViewDevice) != 0);
}

bool CanStartCopy(TMainForm* form)
{
    // A press during a job does nothing.
    if (CopyFileForm->Showing())
        return false;
    // No drive listed or none chosen: nothing to say.
    if (form->ComboBoxDiskLetter->Items()->Count() == 0)
        return false;
    std::wstring drive = form->ComboBoxDiskLetter->Text();
    if (drive.empty())
        return false;
    // The disk must answer.
    if (!GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
    {
        ShowPreCheckErrorBox(form, form->Texts.DiskAccessDenied);
        return false;
    }
    // The user's own extensions: not empty, and at most 127 units.
    if (!form->CheckBoxOthersExt->Checked())
        return true;
    std::wstring extensions = form->edtOthersExt->Text();
    if (extensions.empty())
    {
        ShowPreCheckErrorBox(form, form->Texts.FileTypeEmpty);
        return false;
    }
    if (extensions.size() >= sizeof form->OthersExtBuffer)
    {
        ShowPreCheckErrorBox(form, form->Texts.FileTypeTooMuch);
        return false;
    }
    return true;
}

void TMainForm::btnBackupClick(TObject*)
{
    if (!CanStartCopy(this))
        return;
    ListViewDevice->Items()->Clear(); // the backup rebuilds it
    SetJobCaptions(this);
    CopyFileForm->SetCaption(Caption());
    CopyFileForm->IsBackup = true;
    CopyFileForm->ShowModal();
    SaveAllSettings(this);
}

void TMainForm::btnRestoreClick(TObject*)
{
    if (!CanStartCopy(this))
        return;
    // A restore shows the buttons in the current language too, not only after a backup.
    SetJobCaptions(this);
    CopyFileForm->SetCaption(Caption());
    CopyFileForm->IsBackup = false;
    CopyFileForm->ShowModal();
    SaveAllSettings(this);
}
