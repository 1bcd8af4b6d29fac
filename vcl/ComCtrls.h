// The common controls: page control with tab sheets, list view, progress bar.
#pragma once

#include "vcl/Controls.h"

#include <memory>
#include <vector>

// CreateParams turns tsButtons into TCS_BUTTONS and tsFlatButtons into TCS_BUTTONS with
// TCS_FLATBUTTONS; changing the style recreates the window.
enum TTabStyle
{
    tsTabs,
    tsButtons,
    tsFlatButtons
};

class TTntTabSheet;

// Tabs over pages; the tab sheets are its children, one of them shown at a time.
class TTntPageControl : public TWinControl
{
public:
    explicit TTntPageControl(TComponent* AOwner);
    ~TTntPageControl() override;
    // The style, width, multi-line and ragged-right setters recreate the window, as they change
    // creation styles; SetTabHeight only resizes the tabs.
    void SetStyle(TTabStyle style);
    void SetTabWidth(int width);   // 0: each tab as wide as its caption
    void SetTabHeight(int height); // 0: the font's height
    void SetMultiLine(bool multiLine);
    void SetRaggedRight(bool raggedRight);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTntTabSheet* Pages(int index) const { return pages_[index]; }
    int ActivePageIndex() const { return activePage_; }
    void SetActivePageIndex(int index); // shows that page; runs no handler
    TTntTabSheet* ActivePage() const;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void BoundsChanged() override;
    // Follows the user's choice of tab on TCN_SELCHANGE.
    bool NotifyNotify(NMHDR* header, LRESULT& result) override;
    void ApplyFont() override;

private:
    // Reached only from TTntTabSheet, through the friend declaration below, when a sheet joins,
    // leaves or changes its caption.
    void InsertPage(TTntTabSheet* page);
    void RemovePage(TTntTabSheet* page);
    void PageCaptionChanged(TTntTabSheet* page);
    void LayoutPages();
    void ApplyTabSize();

    // Sheets in tab order; not owned: deleting the control only clears their pageControl_.
    std::vector<TTntTabSheet*> pages_;
    // Index into pages_, or -1 while there are no pages.
    int activePage_;
    TTabStyle style_;
    int tabWidth_, tabHeight_;
    bool multiLine_, raggedRight_;

    friend class TTntTabSheet;
};

// A page joins a control through SetPageControl and then becomes the control's child window, sized
// and shown by the control.
class TTntTabSheet : public TWinControl
{
public:
    explicit TTntTabSheet(TComponent* AOwner);
    ~TTntTabSheet() override;
    TTntPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TTntPageControl* pageControl); // appends the page as the last tab
    int PageIndex() const;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void TextChanged() override;

private:
    // Null while the page is in no control; the control's destructor also resets it.
    TTntPageControl* pageControl_;
    friend class TTntPageControl;
};

// One value for each LVIF flag of LVN_ITEMCHANGED; one notification can report several.
enum TItemChange
{
    ctText,
    ctImage,
    ctState
};

class TTntListView;

// Refers to one row but holds only its view; caption, check and selection are read from and
// written to the window by index, so without a window reads give empty text or false and writes do
// nothing.
class TTntListItem
{
public:
    TTntListView* Owner() const { return view_; }
    int Index() const;
    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    void SetChecked(bool checked);
    bool Selected() const;
    void SetSelected(bool selected);
    void Delete();

private:
    // Private, so only TTntListItems creates items.
    explicit TTntListItem(TTntListView* view) : view_(view) {}
    TTntListView* view_;
    friend class TTntListItems;
};

class TTntListItems
{
public:
    explicit TTntListItems(TTntListView* view) : view_(view) {}
    int Count() const { return static_cast<int>(items_.size()); }
    TTntListItem* Item(int index) const { return items_.at(index).get(); }
    TTntListItem* operator[](int index) const { return Item(index); }
    TTntListItem* Add(); // appends an empty, unchecked item
    // Delete ignores an index out of range; Clear empties both the control and the list.
    void Delete(int index);
    void Clear();
    int IndexOf(const TTntListItem* item) const;

private:
    TTntListView* view_;
    // Owns the items; a position here equals the row index in the control, which NotifyNotify
    // relies on.
    std::vector<std::unique_ptr<TTntListItem>> items_;
};

// Keeps only the index it was added at; caption and width live in the window.
class TTntListColumn
{
public:
    TTntListColumn(TTntListView* view, int index) : view_(view), index_(index) {}
    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    int Width() const;
    void SetWidth(int width);

private:
    TTntListView* view_;
    int index_;
};

class TTntListColumns
{
public:
    explicit TTntListColumns(TTntListView* view) : view_(view) {}
    int Count() const { return static_cast<int>(columns_.size()); }
    TTntListColumn* Items(int index) const { return columns_.at(index).get(); }
    TTntListColumn* Add();

private:
    TTntListView* view_;
    // Only appended, never removed, so each column's index stays valid.
    std::vector<std::unique_ptr<TTntListColumn>> columns_;
};

using TLVChangeEvent = std::function<void(TObject* Sender, TTntListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TTntListItem* Item, bool Selected)>;

// A report view with one line per item. OnChange runs for every change of an item's state (its
// check mark, its selection) or text, also when made from code; OnSelectItem when an item's
// selection changes.
class TTntListView : public TWinControl
{
public:
    explicit TTntListView(TComponent* AOwner);
    ~TTntListView() override;
    TTntListItems* Items() { return &items_; }
    TTntListColumns* Columns() { return &columns_; }
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    bool ReadOnly() const { return readOnly_; } // no in-place editing of captions
    void SetReadOnly(bool on);
    int SelCount() const;

    TLVChangeEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TKeyEvent OnKeyUp;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    bool NotifyNotify(NMHDR* header, LRESULT& result) override;

private:
    void ApplyExtendedStyle();
    TTntListItem* ItemOfParam(LPARAM param) const;

    TTntListItems items_;
    TTntListColumns columns_;
    bool checkboxes_, rowSelect_, readOnly_;
    // True only during LVM_DELETEALLITEMS in TTntListItems::Clear.
    bool clearing_;

    friend class TTntListItems;
    friend class TTntListItem;
    friend class TTntListColumns;
    friend class TTntListColumn;
};

// Range 0 to 100 by default; the setters keep the position within min and max, and CreateWnd
// resends all three to a new window.
class TProgressBar : public TWinControl
{
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int min);
    void SetMax(int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    // The background; the bar's own colour is sent as PBM_SETBARCOLOR through Perform.
    void SetBrushColor(TColor color);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void ApplyRange();
    int min_, max_, position_;
    TColor brushColor_;
    // Set by SetBrushColor; until then no background colour is sent.
    bool brushSet_;
};
