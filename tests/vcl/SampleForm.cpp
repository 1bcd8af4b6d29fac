// A form with every control of the window layer, for looking at: vcl_sample_form [seconds]
// shows it until the time is up (10 s by default) or it is closed.
#include "vcl/Vcl.h"

#include <cstdlib>

class TSampleForm : public TTntForm
{
public:
    explicit TSampleForm(TComponent* Owner) : TTntForm(Owner, "TSampleForm")
    {
        // SetBounds runs first because the page control below is sized from ClientWidth() and
        // ClientHeight(), which follow from these outer bounds.
        SetBounds(0, 0, 608, 454);
        SetCaption(L"Sample \u2013 every control");
        SetBorderIcons(biSystemMenu | biMinimize);
        SetPosition(poDesktopCenter);

        TTntPageControl* pages = new TTntPageControl(this);
        // The page control fills the whole client area, so its tabs and sheets take the size of
        // the form.
        pages->Place(this, 0, 0, ClientWidth(), ClientHeight());
        pages->SetStyle(tsFlatButtons);
        pages->SetTabWidth(180);
        pages->SetTabHeight(50);
        pages->SetMultiLine(true);
        pages->SetRaggedRight(true);
        pages->Font()->SetName(L"Times New Roman");
        pages->Font()->SetSize(9);
        // Only this first sheet gets controls; the loop below adds two more sheets that carry a
        // caption alone.
        TTntTabSheet* sheet = new TTntTabSheet(this);
        sheet->SetPageControl(pages);
        sheet->SetCaption(L"File Backup");
        sheet->Font()->SetName(L"MS Sans Serif");
        // A negative height, as in a Windows LOGFONT, sets the character height in pixels rather
        // than the cell height. This sheet's font differs from the page control's Times New Roman
        // at size 9.
        sheet->Font()->SetHeight(-11);
        for (const wchar_t* caption : {L"Setting", L"About"})
        {
            TTntTabSheet* other = new TTntTabSheet(this);
            other->SetPageControl(pages);
            other->SetCaption(caption);
        }

        TPanel* panel = new TPanel(this);
        panel->Place(sheet, 8, 8, 300, 330);
        panel->SetColor(clWhite);
        panel->SetBevelInner(bvLowered);
        panel->SetBevelOuter(bvLowered);
        TTntGroupBox* group = new TTntGroupBox(this);
        group->Place(panel, 8, 8, 284, 150);
        group->SetCaption(L"Backup File Type ");
        const wchar_t* boxes[] = {L"All File: *.*", L"Picture: bmp, jpg, jpeg, png, gif, tiff", L"Others:"};
        // The boxes stack 24 pixels apart, at y = 20, 44 and 68 inside the group, and only the
        // first box (i == 0) starts checked.
        for (int i = 0; i < 3; ++i)
        {
            TTntCheckBox* box = new TTntCheckBox(this);
            box->Place(group, 12, 20 + 24 * i, 250, 20);
            box->SetCaption(boxes[i]);
            box->SetChecked(i == 0);
        }
        TTntEdit* edit = new TTntEdit(this);
        edit->Place(group, 90, 116, 180, 21);
        edit->SetText(L"mp3, ogg, \u00e9t\u00e9");
        TTntComboBox* language = new TTntComboBox(this);
        language->Place(panel, 8, 170, 140, 21);
        for (const wchar_t* item :
             {L"English", L"\u7e41\u9ad4\u4e2d\u6587", L"\u65e5\u672c\u8a9e", L"Deutsch"})
            language->Items()->Add(item);
        language->SetItemIndex(0);
        TTntComboBox* drives = new TTntComboBox(this);
        drives->Place(panel, 156, 170, 80, 21);
        // csDropDownList lets the user only pick an entry of the list and not type text, unlike
        // the language box above, which keeps the default style.
        drives->SetStyle(csDropDownList);
        drives->Items()->Add(L"E:\\");
        drives->SetItemIndex(0);
        TTntLabel* label = new TTntLabel(this);
        label->Place(panel, 8, 200, 0, 0);
        label->SetCaption(L"Disk has been found.");
        TCGauge* gauge = new TCGauge(this);
        gauge->Place(panel, 8, 222, 284, 25);
        gauge->SetBackColor(clWhite);
        gauge->SetForeColor(RGB(20, 60, 140));
        gauge->SetProgress(45);
        TProgressBar* bar = new TProgressBar(this);
        bar->Place(panel, 8, 254, 284, 9);
        bar->SetBrushColor(clWhite);
        // Perform sends the common-control message straight to the bar, so its fill takes the same
        // RGB(20, 60, 140) as the gauge's foreground.
        bar->Perform(PBM_SETBARCOLOR, 0, RGB(20, 60, 140));
        bar->SetPosition(70);
        TTntListBox* failures = new TTntListBox(this);
        failures->Place(panel, 8, 270, 284, 52);
        failures->SetItemHeight(13);
        failures->Items()->Add(L"E:\\Backup\\C\\docs\\a.doc; Fail: Destination file cannot be created.");
        // The scrollable width is the pixel width of the first entry plus two spaces, measured on
        // the list's canvas. This lets the horizontal scroll bar reach the end of that long line
        // in the 284-pixel-wide box.
        failures->Perform(LB_SETHORIZONTALEXTENT,
                          failures->Canvas()->TextWidth(failures->Items()->Strings(0) + L"  "), 0);

        TTntGroupBox* host = new TTntGroupBox(this);
        host->Place(sheet, 316, 8, 260, 260);
        host->SetCaption(L" Host ");
        TTntListView* list = new TTntListView(this);
        list->Place(host, 10, 20, 240, 190);
        list->SetCheckboxes(true);
        list->SetRowSelect(true);
        list->SetReadOnly(true);
        list->Columns()->Add()->SetCaption(L"Path");
        // Items(0) is the Path column that was just added, so it gets a width of 200 of the list's
        // 240 pixels.
        list->Columns()->Items(0)->SetWidth(200);
        const wchar_t* paths[] = {L"C:\\Data\\", L"D:\\Photos\\\u4e2d\u6587\\", L"C:\\Users\\Ann\\Music\\"};
        for (int i = 0; i < 3; ++i)
        {
            TTntListItem* item = list->Items()->Add();
            item->SetCaption(paths[i]);
            // With i != 1, the first and third paths start checked and the second one does not.
            item->SetChecked(i != 1);
        }
        list->Items()->Item(2)->SetSelected(true);
        TTntButton* add = new TTntButton(this);
        add->Place(host, 10, 220, 90, 28);
        add->SetCaption(L"Add");
        TTntButton* del = new TTntButton(this);
        del->Place(host, 110, 220, 90, 28);
        del->SetCaption(L"Delete");
        del->SetEnabled(false);

        TTntPanel* caption = new TTntPanel(this);
        caption->Place(sheet, 316, 276, 260, 25);
        caption->SetColor(clWhite);
        caption->SetBevelInner(bvLowered);
        caption->SetBevelOuter(bvLowered);
        caption->SetCaption(L"Backup from Host to USB Device");
        TImage* image = new TImage(this);
        image->Place(sheet, 316, 308, 60, 30);
        // The bitmap is 2 by 1 pixels with one plane at 32 bits per pixel, so the string holds two
        // four-byte pixels. SetStretch below spreads them over the 60 by 30 image.
        HBITMAP picture = CreateBitmap(2, 1, 1, 32, "\x8c\x3c\x14\x00\xff\xff\xff\x00");
        image->SetBitmap(picture);
        image->SetStretch(true);

        TTrayIcon* tray = new TTrayIcon(this);
        tray->SetHint(L"Zorvik BRK");
        tray->SetVisible(true);
        TTimer* timer = new TTimer(this);
        // The lambda captures the gauge pointer, which stays valid because the form owns the
        // gauge. Each 200 ms tick raises the gauge by one from its start of 45.
        timer->OnTimer = [gauge](TObject*) { gauge->SetProgress(gauge->Progress() + 1); };
        timer->SetInterval(200);
    }
};

// CreateForm fills this pointer, and WinMain then uses it as the owner of the timer that ends the
// run.
TSampleForm* SampleForm;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application->Initialize();
    Application->SetTitle("Sample");
    Application->CreateForm(SampleForm);
    // The first argument gives the number of seconds, and without one the run lasts 10 s. For
    // example, "vcl_sample_form 3" makes the interval 3000 ms.
    int seconds = __argc > 1 ? std::atoi(__argv[1]) : 10;
    // The end timer belongs to the form, and its tick calls Terminate, which makes Run below
    // return if the form was not closed first.
    TTimer* end = new TTimer(SampleForm);
    end->OnTimer = [](TObject*) { Application->Terminate(); };
    end->SetInterval(seconds * 1000);
    Application->Run();
    return 0;
}
