// The standard controls: button, check box, edit box, combo box, label, group box, list box.
#pragma once

#include "vcl/Controls.h"

class TTntButton : public TWinControl
{
public:
    explicit TTntButton(TComponent* AOwner);
    void Click(); // what a click of the user does: runs OnClick
    TNotifyEvent OnClick;

protected:
    void CreateParams(TCreateParams& params) override;
    void CommandNotify(WORD code) override;
};

// Setting Checked, from code or by a click, runs OnClick when, and only when, the state changes.
class TTntCheckBox : public TWinControl
{
public:
    explicit TTntCheckBox(TComponent* AOwner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void CommandNotify(WORD code) override;

private:
    bool checked_;
};

class TTntEdit : public TWinControl
{
public:
    explicit TTntEdit(TComponent* AOwner);
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CommandNotify(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;
};

enum TComboBoxStyle
{
    csDropDown,    // edit field with a list
    csDropDownList // list only
};

class TTntComboBox;

// The items of a combo box; they live in its window.
class TTntComboBoxItems : public TTntStrings
{
public:
    explicit TTntComboBoxItems(TTntComboBox* box) : box_(box) {}
    int Count() const override;
    std::wstring Get(int index) const override;
    int Add(const std::wstring& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TTntComboBox* box_;
};

// Setting ItemIndex or Text from code runs no handler; OnChange runs when the user picks an item
// or edits the text.
class TTntComboBox : public TWinControl
{
public:
    explicit TTntComboBox(TComponent* AOwner);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    TTntComboBoxItems* Items() { return &items_; }
    int ItemIndex() const; // -1: no item selected
    void SetItemIndex(int index);
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    int WindowHeight() const override;
    void TextChanged() override;
    void CommandNotify(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    TComboBoxStyle style_;
    TTntComboBoxItems items_;
};

// A line of text. With AutoSize (the default) the label takes the size of its text; without it,
// the text is cut off at the label's right edge.
class TTntLabel : public TWinControl
{
public:
    explicit TTntLabel(TComponent* AOwner);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

protected:
    void CreateParams(TCreateParams& params) override;
    void ApplyFont() override;
    void TextChanged() override;

private:
    void AdjustSize();
    bool autoSize_;
};

class TTntGroupBox : public TWinControl
{
public:
    explicit TTntGroupBox(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TTntListBox;

class TTntListBoxItems : public TTntStrings
{
public:
    explicit TTntListBoxItems(TTntListBox* box) : box_(box) {}
    int Count() const override;
    std::wstring Get(int index) const override;
    int Add(const std::wstring& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TTntListBox* box_;
};

// A list of lines with vertical and horizontal scroll bars (the horizontal extent is set with
// LB_SETHORIZONTALEXTENT through Perform).
class TTntListBox : public TWinControl
{
public:
    explicit TTntListBox(TComponent* AOwner);
    TTntListBoxItems* Items() { return &items_; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    TCanvas* Canvas() { return &canvas_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ApplyFont() override;
    HBRUSH CtlColor(HDC dc) override;

private:
    TTntListBoxItems items_;
    int itemHeight_;
    TCanvas canvas_;
};
