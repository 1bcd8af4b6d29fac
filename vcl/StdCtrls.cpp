/*
 * Wraps the system BUTTON, EDIT, COMBOBOX, STATIC and LISTBOX classes as controls. Each one sets
 * its window class and styles in CreateParams and turns command notifications into its events in
 * CommandNotify. The combo and list box items live only in the window: with no handle, Count is 0,
 * Get is empty, Add returns -1, and Delete and Clear do nothing. State kept in fields is reapplied
 * when the window is created or the font changes. These fields are the check state, the item
 * height and the combo style.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>

static std::wstring ItemText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index)
{
    // A negative error value or an empty item gives an empty string without a second message.
    LRESULT length = SendMessageW(hwnd, lengthMessage, index, 0);
    if (length <= 0)
        return std::wstring();
    // The extra unit holds the terminating null that the text message writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(hwnd, textMessage, index, reinterpret_cast<LPARAM>(&text[0]));
    // The string is cut to the length the control reports, dropping the null; an error result
    // gives an empty string.
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// --- TTntButton ---

TTntButton::TTntButton(TComponent* AOwner) : TWinControl(AOwner) {}

void TTntButton::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"BUTTON";
    params.Style |= WS_TABSTOP | BS_PUSHBUTTON;
}

void TTntButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TTntButton::CommandNotify(WORD code)
{
    // Only BN_CLICKED runs OnClick; other button notifications are ignored.
    if (code == BN_CLICKED)
        Click();
}

// --- TTntCheckBox ---

TTntCheckBox::TTntCheckBox(TComponent* AOwner) : TWinControl(AOwner), checked_(false) {}

void TTntCheckBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"BUTTON";
    // Not an automatic box: the state changes only through SetChecked, which runs OnClick.
    params.Style |= WS_TABSTOP | BS_CHECKBOX;
}

void TTntCheckBox::CreateWnd()
{
    TWinControl::CreateWnd();
    // A state set before the window existed is shown once it is created.
    if (handle_)
        SendMessageW(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TTntCheckBox::SetChecked(bool checked)
{
    // Setting the same state again does nothing and runs no OnClick.
    if (checked == checked_)
        return;
    checked_ = checked;
    if (handle_)
        SendMessageW(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    if (OnClick)
        OnClick(this);
}

void TTntCheckBox::CommandNotify(WORD code)
{
    if (code == BN_CLICKED)
        SetChecked(!checked_);
}

// --- TTntEdit ---

TTntEdit::TTntEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
}

void TTntEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"EDIT";
    params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTntEdit::CommandNotify(WORD code)
{
    // EN_CHANGE follows both typing and text set from code.
    if (code == EN_CHANGE && OnChange)
        OnChange(this);
}

HBRUSH TTntEdit::CtlColor(HDC)
{
    return nullptr;
}

// --- TTntComboBox ---

int TTntComboBoxItems::Count() const
{
    // CB_GETCOUNT is asked on every call; there is no cached copy.
    return box_->Handle() ? static_cast<int>(SendMessageW(box_->Handle(), CB_GETCOUNT, 0, 0)) : 0;
}

std::wstring TTntComboBoxItems::Get(int index) const
{
    // An index outside 0 to Count - 1 gives an empty string instead of a failed message.
    if (!box_->Handle() || index < 0 || index >= Count())
        return std::wstring();
    return ItemText(box_->Handle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

int TTntComboBoxItems::Add(const std::wstring& s)
{
    if (!box_->Handle())
        return -1;
    // CB_ADDSTRING returns the new item's index, or a negative error value.
    return static_cast<int>(
        SendMessageW(box_->Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

void TTntComboBoxItems::Delete(int index)
{
    if (box_->Handle())
        SendMessageW(box_->Handle(), CB_DELETESTRING, index, 0);
}

void TTntComboBoxItems::Clear()
{
    if (box_->Handle())
        SendMessageW(box_->Handle(), CB_RESETCONTENT, 0, 0);
}

TTntComboBox::TTntComboBox(TComponent* AOwner) : TWinControl(AOwner), style_(csDropDown), items_(this)
{
    SetColor(clWindow);
}

void TTntComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"COMBOBOX";
    // The drop-down style is fixed when the window is created, which is why SetStyle recreates it.
    params.Style |=
        WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | (style_ == csDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
}

int TTntComboBox::WindowHeight() const
{
    // A combo box's window height includes its dropped-down list.
    return std::max(Height(), 200);
}

void TTntComboBox::SetStyle(TComboBoxStyle style)
{
    if (style == style_)
        return;
    // With no window yet, only the field changes, and CreateParams picks it up at creation.
    style_ = style;
    if (!Handle())
        return;
    // The items and selection live in the window, so they are copied out before RecreateWnd
    // destroys it and put back afterwards.
    std::vector<std::wstring> items;
    for (int i = 0; i < items_.Count(); ++i)
        items.push_back(items_.Get(i));
    int index = ItemIndex();
    std::wstring text = Text();
    RecreateWnd();
    for (const std::wstring& item : items)
        items_.Add(item);
    SetItemIndex(index);
    // The free text is restored only with an edit field and no selected item. A list-only box
    // shows nothing but its selection.
    if (index < 0 && style_ == csDropDown)
        SetWindowTextW(Handle(), text.c_str());
}

int TTntComboBox::ItemIndex() const
{
    return Handle() ? static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)) : -1;
}

void TTntComboBox::SetItemIndex(int index)
{
    if (Handle())
        SendMessageW(Handle(), CB_SETCURSEL, index, 0);
}

void TTntComboBox::TextChanged()
{
    // A list without an edit field shows its text by selecting the item that holds it.
    if (Handle() && style_ == csDropDownList)
    {
        std::wstring text = Caption();
        // Search start -1 searches the whole list from the top. A match selects that item; no
        // match passes -1, which clears the selection.
        LRESULT found = SendMessageW(Handle(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(Handle(), CB_SETCURSEL, found == CB_ERR ? static_cast<WPARAM>(-1) : found, 0);
    }
}

void TTntComboBox::CommandNotify(WORD code)
{
    // Both picking from the list and typing in the edit field count as a change.
    if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && OnChange)
        OnChange(this);
}

HBRUSH TTntComboBox::CtlColor(HDC)
{
    return nullptr;
}

// --- TTntLabel ---

TTntLabel::TTntLabel(TComponent* AOwner) : TWinControl(AOwner), autoSize_(true) {}

void TTntLabel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"STATIC";
    // One line, cut off at the right edge; "&" is shown as it is.
    params.Style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
}

void TTntLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    // The size is adjusted at once, so switching AutoSize on fits the label to its current text.
    AdjustSize();
}

void TTntLabel::ApplyFont()
{
    TWinControl::ApplyFont();
    // The text's size depends on the font, so a font change resizes the label.
    AdjustSize();
}

void TTntLabel::TextChanged()
{
    AdjustSize();
    Invalidate();
}

void TTntLabel::AdjustSize()
{
    if (!autoSize_)
        return;
    // The text is measured with a canvas on this label, and the label's position is kept. For
    // example, a text 40 by 13 pixels gives a 40 by 13 label at the same left and top.
    TCanvas canvas(this);
    std::wstring text = Caption();
    SetBounds(Left(), Top(), canvas.TextWidth(text), canvas.TextHeight(text));
}

// --- TTntGroupBox ---

TTntGroupBox::TTntGroupBox(TComponent* AOwner) : TWinControl(AOwner) {}

void TTntGroupBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"BUTTON";
    // WS_CLIPCHILDREN keeps the box's painting off its child controls.
    params.Style |= BS_GROUPBOX | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets tab and arrow keys move into the controls inside the box.
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTntGroupBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    case WM_ERASEBKGND:
        // The frame does not fill its inside; the box does, in its colour.
        FillBackground(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 1;
        return;
    case WM_NCHITTEST:
        // A plain group box lets the mouse through to the window below it.
        Message.Result = HTCLIENT;
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TTntListBox ---

int TTntListBoxItems::Count() const
{
    return box_->Handle() ? static_cast<int>(SendMessageW(box_->Handle(), LB_GETCOUNT, 0, 0)) : 0;
}

std::wstring TTntListBoxItems::Get(int index) const
{
    if (!box_->Handle() || index < 0 || index >= Count())
        return std::wstring();
    return ItemText(box_->Handle(), LB_GETTEXTLEN, LB_GETTEXT, index);
}

int TTntListBoxItems::Add(const std::wstring& s)
{
    if (!box_->Handle())
        return -1;
    return static_cast<int>(
        SendMessageW(box_->Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

void TTntListBoxItems::Delete(int index)
{
    if (box_->Handle())
        SendMessageW(box_->Handle(), LB_DELETESTRING, index, 0);
}

void TTntListBoxItems::Clear()
{
    if (box_->Handle())
        SendMessageW(box_->Handle(), LB_RESETCONTENT, 0, 0);
}

TTntListBox::TTntListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(this), itemHeight_(0), canvas_(this)
{
    SetColor(clWindow);
}

void TTntListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = L"LISTBOX";
    // LBS_NOINTEGRALHEIGHT keeps the height set for the control instead of rounding it to whole
    // lines, and LBS_NOTIFY makes the list send selection and click notifications.
    params.Style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTntListBox::CreateWnd()
{
    TWinControl::CreateWnd();
}

void TTntListBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    // A height of zero or less keeps the height the font gives; the value is still stored for
    // ApplyFont.
    if (Handle() && itemHeight_ > 0)
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
}

void TTntListBox::ApplyFont()
{
    // A new font sets the lines' height from itself; the chosen height stays.
    TWinControl::ApplyFont();
    if (Handle() && itemHeight_ > 0)
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
}

HBRUSH TTntListBox::CtlColor(HDC)
{
    return nullptr;
}
