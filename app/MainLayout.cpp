// The main window as designed: every component with its place, its properties and its events.
#include "app/Main.h"

#include "app/res/resource.h"

#include <windows.h>

namespace
{

// The form's font, which the pages, panels and combo box below take back after PageControl1
// switches to Times New Roman; a negative height gives the character height in pixels, without
// internal leading.
const wchar_t kFormFont[] = L"MS Sans Serif";
const int kFormFontHeight = -11;

// Rows of the file-type boxes.
const int kTypeBoxTop = 22;
// Each file-type row sits 22 below the one above, starting 22 below the group box top: row 7
// (Others) lands at 22 + 7 * 22 = 176 and, 19 high, ends at 195.
const int kTypeBoxStep = 22;

// Creates a T owned by owner and sets it into parent at the given bounds; owner and parent differ
// for every control put on a page, panel or group box.
template <class T> T* Make(TComponent* owner, TWinControl* parent, int left, int top, int width, int height)
{
    T* control = new T(owner);
    control->Place(parent, left, top, width, height);
    return control;
}

// A check box at left 16, 19 high, taking the white of its parent group box.
TTntCheckBox* MakeCheckBox(TMainForm* form, TWinControl* parent, int top, int width, const wchar_t* caption)
{
    TTntCheckBox* box = Make<TTntCheckBox>(form, parent, 16, top, width, 19);
    box->SetCaption(caption);
    box->SetParentColor(true);
    return box;
}

// Both folder lists get check boxes, whose checked items the job buttons count. The single Path
// column must exist, because a language file sets its caption through Columns()->Items(0).
void SetUpFolderList(TTntListView* list)
{
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->SetReadOnly(true);
    TTntListColumn* path = list->Columns()->Add();
    path->SetCaption(L"Path");
    path->SetWidth(240);
}

} // namespace

void TMainForm::CreateComponents()
{
    // 608 by 454 with a single border and no maximize box; FormCanResize also refuses every
    // resize, so the layout below never has to adapt.
    SetBounds(0, 0, 608, 454);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poDesktopCenter);
    Font()->SetName(kFormFont);
    Font()->SetHeight(kFormFontHeight);
    OnActivate = Closure(this, &TMainForm::FormActivate);
    OnCanResize = Closure(this, &TMainForm::FormCanResize);
    OnClose = Closure(this, &TMainForm::FormClose);
    // OnCreate runs TntFormCreate, which applies the stored language over the built-in captions
    // set here.
    OnCreate = Closure(this, &TMainForm::TntFormCreate);

    // The pages fill the window.
    PageControl1 = Make<TTntPageControl>(this, this, 0, 0, ClientWidth(), ClientHeight());
    PageControl1->SetStyle(tsFlatButtons);
    PageControl1->SetTabWidth(180);
    PageControl1->SetTabHeight(50);
    PageControl1->SetMultiLine(true);
    PageControl1->SetRaggedRight(true);
    PageControl1->Font()->SetName(L"Times New Roman");
    PageControl1->Font()->SetHeight(kFormFontHeight);

    TabSheet1 = new TTntTabSheet(this);
    TabSheet1->SetPageControl(PageControl1);
    TabSheet1->SetCaption(L"File Backup");
    // Only TabSheet1 gets the form font here.
    TabSheet1->Font()->SetName(kFormFont);
    TabSheet1->Font()->SetHeight(kFormFontHeight);
    TabSheet2 = new TTntTabSheet(this);
    TabSheet2->SetPageControl(PageControl1);
    TabSheet2->SetCaption(L"Setting");
    TabSheet3 = new TTntTabSheet(this);
    TabSheet3->SetPageControl(PageControl1);
    TabSheet3->SetCaption(L"About");

    // Every position on the three pages is computed from TabSheet1's client size. It is read only
    // after the tab style, size and multi-line setting are in place, because those change how much
    // room a page gets.
    const int pageWidth = TabSheet1->ClientWidth();
    const int pageHeight = TabSheet1->ClientHeight();

    // Page 3: the product picture and the version, the help button below.
    Panel1 = Make<TPanel>(this, TabSheet3, 8, 8, pageWidth - 16, pageHeight - 56);
    Panel1->SetColor(clWhite);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetBevelOuter(bvLowered);

    // Page 2: file types on top, language and options below.
    Panel2 = Make<TPanel>(this, TabSheet2, 8, 8, pageWidth - 16, pageHeight - 16);
    Panel2->SetColor(clWhite);
    Panel2->SetBevelInner(bvLowered);
    Panel2->SetBevelOuter(bvLowered);

    const int panelWidth = Panel2->ClientWidth();
    // 22 + 8 * 22 + 4 = 202 high, room for the eight rows of type boxes.
    GroupBox1 = Make<TTntGroupBox>(this, Panel2, 10, 8, panelWidth - 20, kTypeBoxTop + 8 * kTypeBoxStep + 4);
    GroupBox1->SetCaption(L"Backup File Type ");
    GroupBox1->SetColor(clWhite);
    const int typeBottom = GroupBox1->Top() + GroupBox1->Height();
    // With GroupBox1 at top 8 and 202 high, typeBottom is 210, so the language and option boxes
    // start at 218.
    GroupBox2 = Make<TTntGroupBox>(this, Panel2, 10, typeBottom + 8, 200, 72);
    GroupBox2->SetCaption(L"Language Type ");
    GroupBox2->SetColor(clWhite);

    // Page 1: host folders left, the USB device right, the two job buttons below on the right.
    GroupBox3 = Make<TTntGroupBox>(this, TabSheet1, 8, 4, 280, pageHeight - 12);
    GroupBox3->SetCaption(L" Host ");
    GroupBox4 = Make<TTntGroupBox>(this, TabSheet1, 296, 4, pageWidth - 304, pageHeight - 56);
    GroupBox4->SetCaption(L" USB Device ");

    // 66 shorter than its group box: the list ends at Height - 46 and the Add and Delete buttons
    // start 8 lower, at Height - 38.
    ListViewHost = Make<TTntListView>(this, GroupBox3, 10, 20, 260, GroupBox3->Height() - 66);
    SetUpFolderList(ListViewHost);
    ListViewHost->OnChange = Closure(this, &TMainForm::ListViewHostChange);
    ListViewHost->OnKeyUp = Closure(this, &TMainForm::ListViewHostKeyUp);
    ListViewHost->OnSelectItem = Closure(this, &TMainForm::ListViewHostSelectItem);

    // Starts at 52, below the drive-letter combo box and the disk status label.
    ListViewDevice =
        Make<TTntListView>(this, GroupBox4, 10, 52, GroupBox4->Width() - 20, GroupBox4->Height() - 62);
    SetUpFolderList(ListViewDevice);
    ListViewDevice->OnChange = Closure(this, &TMainForm::ListViewDeviceChange);

    // From top to bottom: all files, picture, audio, video, data, compression, image, others.
    const int boxWidth = GroupBox1->Width() - 32;
    // Boxes are created out of row order; only their tops set the rows listed above.
    CheckBoxPictureExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop + 1 * kTypeBoxStep, boxWidth,
                                      L"Picture: bmp, jpg, jpeg, png, gif, tiff");
    CheckBoxAudioExt =
        MakeCheckBox(this, GroupBox1, kTypeBoxTop + 2 * kTypeBoxStep, boxWidth, L"Audio: mp3, wma, ape, wav");
    CheckBoxVideoExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop + 3 * kTypeBoxStep, boxWidth,
                                    L"Video: wmv, avi, mp4, rm, rmvb, mpg, mpeg, mkv");
    CheckBoxDataExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop + 4 * kTypeBoxStep, boxWidth,
                                   L"Data: txt, pdf, doc, docx, xls, xlsx, ppt, pptx");
    // Narrow, so that edtOthersExt fits on the same row at left 110.
    CheckBoxOthersExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop + 7 * kTypeBoxStep, 90, L"Others:");
    CheckBoxCompressExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop + 5 * kTypeBoxStep, boxWidth,
                                       L"Compression: zip, rar, 7z, tar, gz, bz2");
    CheckBoxImageExt =
        MakeCheckBox(this, GroupBox1, kTypeBoxTop + 6 * kTypeBoxStep, boxWidth, L"Image: ISO, NRG ");
    CheckBoxAllExt = MakeCheckBox(this, GroupBox1, kTypeBoxTop, boxWidth, L"All File: *.*");
    CheckBoxAllExt->SetChecked(true); // as designed, before the handlers are bound
    // The seven single-type boxes share one click handler; the all-files box has its own.
    for (TTntCheckBox* box : {CheckBoxPictureExt, CheckBoxAudioExt, CheckBoxVideoExt, CheckBoxDataExt,
                              CheckBoxOthersExt, CheckBoxCompressExt, CheckBoxImageExt})
        box->OnClick = Closure(this, &TMainForm::CheckBoxPictureExtClick);
    CheckBoxAllExt->OnClick = Closure(this, &TMainForm::CheckBoxAllExtClick);

    // One above the check box so that the two line up; 110 + (Width - 126) ends 16 before the
    // group box edge.
    edtOthersExt =
        Make<TTntEdit>(this, GroupBox1, 110, CheckBoxOthersExt->Top() - 1, GroupBox1->Width() - 126, 21);

    ComboBoxLanguage = Make<TTntComboBox>(this, GroupBox2, 16, 28, 168, 200);
    ComboBoxLanguage->SetStyle(csDropDown);
    ComboBoxLanguage->Font()->SetName(kFormFont);
    ComboBoxLanguage->Font()->SetHeight(kFormFontHeight);
    // Items follow LanguageNames, so an item index picks the same entry in LanguageFileNames
    // through LanguageFilePath. OnChange is bound only after the items are in, so filling the list
    // triggers no language change.
    for (const wchar_t* name : LanguageNames)
        ComboBoxLanguage->Items()->Add(name);
    ComboBoxLanguage->SetText(LanguageNames[0]);
    ComboBoxLanguage->OnChange = Closure(this, &TMainForm::ComboBoxLanguageChange);

    ComboBoxDiskLetter = Make<TTntComboBox>(this, GroupBox4, 10, 20, 80, 200);
    ComboBoxDiskLetter->SetStyle(csDropDownList);
    ComboBoxDiskLetter->SetItemIndex(-1);

    // Centred: with a client width of 560 the 256-wide picture starts at 152.
    Image1 = Make<TImage>(this, Panel1, (Panel1->ClientWidth() - 256) / 2, 24, 256, 192);
    Image1->LoadFromResourceName(MAKEINTRESOURCEA(IDB_PRODUCT));
    Image1->SetStretch(true);
    LabelVersion = Make<TTntLabel>(this, Panel1, Image1->Left(), Image1->Top() + Image1->Height() + 16, 0, 0);
    // Replaced by the language file after key 19: Texts.LabelVersion followed by VersionText.
    LabelVersion->SetCaption(L"Version ");
    LabelVersion->SetParentColor(true);

    // Centred under Panel1; disabled, with no click handler bound.
    btnHelp = Make<TTntButton>(this, TabSheet3, (pageWidth - 90) / 2, pageHeight - 40, 90, 28);
    btnHelp->SetCaption(L"Help");
    btnHelp->SetEnabled(false);

    const int hostButtonTop = GroupBox3->Height() - 38;
    btnHostAdd = Make<TTntButton>(this, GroupBox3, 10, hostButtonTop, 90, 28);
    btnHostAdd->SetCaption(L"Add");
    btnHostAdd->OnClick = Closure(this, &TMainForm::btnHostAddClick);
    btnHostDel = Make<TTntButton>(this, GroupBox3, 110, hostButtonTop, 90, 28);
    btnHostDel->SetCaption(L"Delete");
    btnHostDel->OnClick = Closure(this, &TMainForm::btnHostDelClick);

    // Restore ends 8 before the page edge and Backup sits 10 to its left. Both start at
    // GroupBox4's bottom + 12, that is pageHeight - 40.
    const int jobButtonTop = GroupBox4->Top() + GroupBox4->Height() + 12;
    btnBackup = Make<TTntButton>(this, TabSheet1, pageWidth - 8 - 2 * 100 - 10, jobButtonTop, 100, 32);
    btnBackup->SetCaption(L"Backup");
    btnBackup->OnClick = Closure(this, &TMainForm::btnBackupClick);
    btnRestore = Make<TTntButton>(this, TabSheet1, pageWidth - 8 - 100, jobButtonTop, 100, 32);
    btnRestore->SetCaption(L"Restore");
    btnRestore->OnClick = Closure(this, &TMainForm::btnRestoreClick);

    // Stays off until the constructor, after loading the settings, takes the interval from
    // DeviceConfig and enables it.
    TimerGpioBtn = new TTimer(this);
    TimerGpioBtn->SetEnabled(false);
    TimerGpioBtn->SetInterval(500);
    TimerGpioBtn->OnTimer = Closure(this, &TMainForm::TimerGpioBtnTimer);

    LabelDiskStatus = Make<TTntLabel>(this, GroupBox4, 100, 24, 0, 0);
    // A language file replaces this with key 17 or 18, as DeviceMatched says.
    LabelDiskStatus->SetCaption(L"Disk is not found.");

    // The icon is shown once the start-up knows it is the only instance.
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetHint(L"Zorvik BRK");
    TrayIcon1->SetHide(true);
    // A double click restores the window; the menu opens on release of the right button.
    TrayIcon1->SetRestoreOn(imDoubleClick);
    TrayIcon1->SetPopupMenuOn(imRightClickUp);

    ImageList1 = new TImageList(this, MENUIMAGES_CELL_SIZE, MENUIMAGES_CELL_SIZE);
    // If the bitmap resource cannot be loaded, nothing is added.
    if (HBITMAP pictures =
            static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MENUIMAGES),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)))
    {
        ImageList1->AddMasked(pictures, MENUIMAGES_MASK_COLOUR);
        DeleteObject(pictures);
    }

    // OnPopup brings the main window to the foreground before the menu shows.
    TntPopupMenu1 = new TTntPopupMenu(this);
    TntPopupMenu1->SetImages(ImageList1);
    TntPopupMenu1->OnPopup = Closure(this, &TMainForm::TntPopupMenu1Popup);
    Restore = new TTntMenuItem(this);
    Restore->SetCaption(L"&Restore");
    // Indices into ImageList1: Restore takes picture 1, Close picture 2.
    Restore->SetImageIndex(1);
    Restore->OnClick = Closure(this, &TMainForm::RestoreClick);
    TntPopupMenu1->Add(Restore);
    Partline = new TTntMenuItem(this);
    // A caption of "-" makes this item a separator line.
    Partline->SetCaption(L"-");
    Partline->SetEnabled(false);
    TntPopupMenu1->Add(Partline);
    Close = new TTntMenuItem(this);
    Close->SetCaption(L"&Close");
    Close->SetImageIndex(2);
    // CloseClick saves the settings and ends the process at once, even when close-to-tray is on.
    Close->OnClick = Closure(this, &TMainForm::CloseClick);
    TntPopupMenu1->Add(Close);
    TrayIcon1->SetPopupMenu(TntPopupMenu1);

    // Beside GroupBox2 with a 10 gap, same top and height; its right edge, panelWidth - 10, lines
    // up with GroupBox1's.
    GroupBox5 = Make<TTntGroupBox>(this, Panel2, GroupBox2->Left() + GroupBox2->Width() + 10, typeBottom + 8,
                                   panelWidth - GroupBox2->Width() - 30, 72);
    GroupBox5->SetCaption(L"Option ");
    GroupBox5->SetColor(clWhite);
    CheckBoxStartWithWindows =
        MakeCheckBox(this, GroupBox5, 20, GroupBox5->Width() - 32, L"Run program when the computer starts");
    CheckBoxStartWithWindows->OnClick = Closure(this, &TMainForm::CheckBoxStartWithWindowsClick);
    CheckBoxClsToSysTray =
        MakeCheckBox(this, GroupBox5, 44, GroupBox5->Width() - 32, L"Close to System Tray");
    CheckBoxClsToSysTray->OnClick = Closure(this, &TMainForm::CheckBoxClsToSysTrayClick);

    // Page 1 comes up first; FormActivate selects it again at each activation.
    PageControl1->SetActivePageIndex(0);
}
