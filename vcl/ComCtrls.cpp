/*
 * Wraps the Win32 tab control, list view and progress bar as components that keep their own state
 * and mirror it into the window when one exists. The page control keeps an ordered list of tab
 * sheets and an active index. Sheets join through SetPageControl, which calls InsertPage, and
 * leave through RemovePage. LayoutPages gives every sheet the tab control's display area and shows
 * only the active one. The list view's items and columns send changes to the window as LVM
 * messages and read text and state back from it, and notifications reach both controls through
 * NotifyNotify.
 */
#include "vcl/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

// --- TTntPageControl ---

TTntPageControl::TTntPageControl(TComponent* AOwner)
    : TWinControl(AOwner), activePage_(-1), style_(tsTabs), tabWidth_(0), tabHeight_(0), multiLine_(false),
      raggedRight_(false)
{
}

// Clears each sheet's back-pointer so that a sheet deleted after this control does not call
// RemovePage on a control that is gone.
TTntPageControl::~TTntPageControl()
{
    for (TTntTabSheet* page : pages_)
        page->pageControl_ = nullptr;
}

void TTntPageControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = WC_TABCONTROLW;
    params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
    // tsTabs adds no style bit; tsFlatButtons needs TCS_BUTTONS as well, because flat buttons are
    // a variant of the button look.
    if (style_ == tsButtons)
        params.Style |= TCS_BUTTONS;
    else if (style_ == tsFlatButtons)
        params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    // Fixed width is asked for only when a width is set; the width itself reaches the control
    // through TCM_SETITEMSIZE in ApplyTabSize.
    if (tabWidth_ > 0)
        params.Style |= TCS_FIXEDWIDTH;
    if (multiLine_)
        params.Style |= TCS_MULTILINE;
    if (raggedRight_)
        params.Style |= TCS_RAGGEDRIGHT;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTntPageControl::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!Handle())
        return;
    // A newly created window has no tabs, so one is inserted for each page in pages_ order, and
    // the kept active index is then reselected.
    for (size_t i = 0; i < pages_.size(); ++i)
    {
        std::wstring caption = pages_[i]->Caption();
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        // The caption is a local copy, which gives the writable pointer that TCITEMW takes.
        item.pszText = &caption[0];
        SendMessageW(Handle(), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    if (activePage_ >= 0)
        SendMessageW(Handle(), TCM_SETCURSEL, activePage_, 0);
    // Runs after the tabs exist, since a zero tab height is measured from the first tab.
    ApplyTabSize();
}

void TTntPageControl::SetStyle(TTabStyle style)
{
    style_ = style;
    RecreateWnd();
}

// TCS_FIXEDWIDTH is a creation style, so a width change recreates the window, while SetTabHeight
// only has to resend the size.
void TTntPageControl::SetTabWidth(int width)
{
    tabWidth_ = width;
    RecreateWnd();
}

void TTntPageControl::SetTabHeight(int height)
{
    tabHeight_ = height;
    ApplyTabSize();
}

void TTntPageControl::SetMultiLine(bool multiLine)
{
    multiLine_ = multiLine;
    RecreateWnd();
}

void TTntPageControl::SetRaggedRight(bool raggedRight)
{
    raggedRight_ = raggedRight;
    RecreateWnd();
}

void TTntPageControl::ApplyTabSize()
{
    if (!Handle())
        return;
    // With neither a width nor a height set, the control sizes tabs from their captions and only
    // the layout is redone.
    if (tabWidth_ > 0 || tabHeight_ > 0)
    {
        int height = tabHeight_;
        // Example: width 80 and height 0 measure the first tab; if it is 18 high, TCM_SETITEMSIZE
        // gets 80 and 18. With no tabs the rectangle stays zero and 20 is used.
        if (height <= 0)
        {
            RECT r = {};
            SendMessageW(Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
            height = r.bottom - r.top > 0 ? r.bottom - r.top : 20;
        }
        SendMessageW(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, height));
    }
    LayoutPages();
}

void TTntPageControl::ApplyFont()
{
    TWinControl::ApplyFont();
    // A new font changes the tab height, and with it the area left for the pages.
    ApplyTabSize();
}

void TTntPageControl::BoundsChanged()
{
    LayoutPages();
}

void TTntPageControl::LayoutPages()
{
    // Without a window the whole control is used; with one, TCM_ADJUSTRECT with FALSE shrinks the
    // client rectangle to the display area below the tabs.
    RECT r = {0, 0, Width(), Height()};
    if (Handle())
    {
        GetClientRect(Handle(), &r);
        SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    }
    for (size_t i = 0; i < pages_.size(); ++i)
    {
        pages_[i]->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // All pages get the same bounds, so switching tabs only swaps which page is visible.
        pages_[i]->SetVisible(static_cast<int>(i) == activePage_);
    }
}

void TTntPageControl::InsertPage(TTntTabSheet* page)
{
    pages_.push_back(page);
    // The first page added becomes active; later pages leave the active index unchanged.
    if (activePage_ < 0)
        activePage_ = 0;
    if (Handle())
    {
        std::wstring caption = page->Caption();
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = &caption[0];
        // Appended at pages_.size() - 1, so each tab's index equals its page's position in pages_.
        SendMessageW(Handle(), TCM_INSERTITEMW, pages_.size() - 1, reinterpret_cast<LPARAM>(&item));
        SendMessageW(Handle(), TCM_SETCURSEL, activePage_, 0);
    }
    // A new row of tabs changes the pages' area.
    ApplyTabSize();
}

void TTntPageControl::RemovePage(TTntTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    if (Handle())
        SendMessageW(Handle(), TCM_DELETEITEM, index, 0);
    // Clamps the active index. Example: three pages with page 2 active, one removed: two remain
    // and page 1 becomes active. Removing the last page gives -1, and no selection is sent.
    if (activePage_ >= static_cast<int>(pages_.size()))
        activePage_ = static_cast<int>(pages_.size()) - 1;
    if (Handle() && activePage_ >= 0)
        SendMessageW(Handle(), TCM_SETCURSEL, activePage_, 0);
    LayoutPages();
}

void TTntPageControl::PageCaptionChanged(TTntTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    // Pages that are not in this control, or a missing window, are ignored; CreateWnd later reads
    // each caption when it inserts the tabs.
    if (it == pages_.end() || !Handle())
        return;
    std::wstring caption = page->Caption();
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = &caption[0];
    SendMessageW(Handle(), TCM_SETITEMW, it - pages_.begin(), reinterpret_cast<LPARAM>(&item));
    // A caption of another width can move tabs to another row, which changes the pages' area.
    LayoutPages();
}

TTntTabSheet* TTntPageControl::ActivePage() const
{
    // Null while there are no pages, when activePage_ is -1.
    return activePage_ >= 0 && activePage_ < PageCount() ? pages_[activePage_] : nullptr;
}

void TTntPageControl::SetActivePageIndex(int index)
{
    // An index out of range leaves the active page unchanged.
    if (index < 0 || index >= PageCount())
        return;
    activePage_ = index;
    if (Handle())
        SendMessageW(Handle(), TCM_SETCURSEL, index, 0);
    LayoutPages();
}

bool TTntPageControl::NotifyNotify(NMHDR* header, LRESULT& result)
{
    if (header->code != TCN_SELCHANGE)
        return false;
    // The user picked a tab; the control's current selection becomes activePage_ and LayoutPages
    // shows that sheet. Returns true with result 0 only for TCN_SELCHANGE.
    activePage_ = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
    LayoutPages();
    result = 0;
    return true;
}

void TTntPageControl::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
}

// --- TTntTabSheet ---

TTntTabSheet::TTntTabSheet(TComponent* AOwner) : TWinControl(AOwner), pageControl_(nullptr) {}

TTntTabSheet::~TTntTabSheet()
{
    // Leaving the control on deletion keeps pages_ free of deleted sheets.
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTntTabSheet::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    RegisterWindowClass(L"TTntTabSheet", 0);
    params.ClassName = L"TTntTabSheet";
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTntTabSheet::SetPageControl(TTntPageControl* pageControl)
{
    // Setting the same control again does nothing, so a page is never appended twice.
    if (pageControl_ == pageControl)
        return;
    if (pageControl_)
        pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    if (!pageControl_)
    {
        // With no control the page also loses its parent window.
        SetParent(nullptr);
        return;
    }
    // Only the active page shows; the page control lays the pages out.
    SetVisible(pageControl_->PageCount() == 0);
    // Visibility is set before the parent, so a page joining a control that already has pages is
    // hidden as it becomes its child; InsertPage then appends the tab and lays out all pages.
    SetParent(pageControl_);
    pageControl_->InsertPage(this);
}

int TTntTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    // Linear search by pointer; -1 when the control no longer lists this page.
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        if (pageControl_->Pages(i) == this)
            return i;
    return -1;
}

void TTntTabSheet::TextChanged()
{
    // Forwards a caption change to the page's tab.
    if (pageControl_)
        pageControl_->PageCaptionChanged(this);
}

void TTntTabSheet::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
}

// --- TTntListView ---

int TTntListItems::IndexOf(const TTntListItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TTntListItem* TTntListItems::Add()
{
    // The item object exists before the row, so its pointer can go into lParam.
    items_.push_back(std::unique_ptr<TTntListItem>(new TTntListItem(view_)));
    TTntListItem* item = items_.back().get();
    // Without a window the item is held only in items_.
    if (view_->Handle())
    {
        LVITEMW lv = {};
        lv.mask = LVIF_TEXT | LVIF_PARAM;
        lv.iItem = static_cast<int>(items_.size()) - 1;
        lv.pszText = const_cast<wchar_t*>(L"");
        // The item's pointer travels with the row, so ItemOfParam can find it when a
        // notification's index does not match.
        lv.lParam = reinterpret_cast<LPARAM>(item);
        // A negative result means the row was not inserted; the item is dropped again and null
        // returned.
        if (SendMessageW(view_->Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)) < 0)
        {
            items_.pop_back();
            return nullptr;
        }
    }
    return item;
}

void TTntListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The item stays known while the control reports its deletion.
    if (view_->Handle())
        SendMessageW(view_->Handle(), LVM_DELETEITEM, index, 0);
    items_.erase(items_.begin() + index);
}

void TTntListItems::Clear()
{
    if (view_->Handle())
    {
        // Makes NotifyNotify ignore LVN_ITEMCHANGED while the rows are deleted, as items_ still
        // holds all the items then.
        view_->clearing_ = true;
        SendMessageW(view_->Handle(), LVM_DELETEALLITEMS, 0, 0);
        view_->clearing_ = false;
    }
    items_.clear();
}

int TTntListItem::Index() const
{
    // Linear search, so every caption, check or selection access costs a pass over the items.
    return view_->Items()->IndexOf(this);
}

std::wstring TTntListItem::Caption() const
{
    int index = Index();
    if (index < 0 || !view_->Handle())
        return std::wstring();
    // The buffer doubles until the text fits. Example: a 300-character caption returns 263 at size
    // 264, which fills the buffer, so it retries with 528 and gets 300.
    for (size_t size = 264;; size *= 2)
    {
        std::wstring text(size, L'\0');
        LVITEMW lv = {};
        lv.iSubItem = 0;
        lv.pszText = &text[0];
        lv.cchTextMax = static_cast<int>(size);
        LRESULT got = SendMessageW(view_->Handle(), LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&lv));
        // A count below size - 1 shows that the whole text fitted.
        if (got < static_cast<LRESULT>(size) - 1)
        {
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
            return text;
        }
    }
}

void TTntListItem::SetCaption(const std::wstring& caption)
{
    int index = Index();
    if (index < 0 || !view_->Handle())
        return;
    LVITEMW lv = {};
    lv.iSubItem = 0;
    lv.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(view_->Handle(), LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&lv));
}

bool TTntListItem::Checked() const
{
    int index = Index();
    if (index < 0 || !view_->Handle())
        return false;
    LRESULT state = SendMessageW(view_->Handle(), LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK);
    // Bits 12 to 15 hold the state image index: 2 is the checked box, 1 the empty one. Example:
    // INDEXTOSTATEIMAGEMASK(2) is 0x2000, and shifting right by 12 gives 2.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

static void SetItemState(HWND hwnd, int index, UINT state, UINT mask)
{
    LVITEMW lv = {};
    lv.state = state;
    lv.stateMask = mask;
    SendMessageW(hwnd, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&lv));
}

void TTntListItem::SetChecked(bool checked)
{
    int index = Index();
    if (index >= 0 && view_->Handle())
        SetItemState(view_->Handle(), index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool TTntListItem::Selected() const
{
    int index = Index();
    if (index < 0 || !view_->Handle())
        return false;
    return (SendMessageW(view_->Handle(), LVM_GETITEMSTATE, index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void TTntListItem::SetSelected(bool selected)
{
    int index = Index();
    if (index >= 0 && view_->Handle())
        SetItemState(view_->Handle(), index, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void TTntListItem::Delete()
{
    // Deletes this item object itself, so it must not be used after the call; an item not in the
    // list gives index -1, which Delete ignores.
    view_->Items()->Delete(Index());
}

TTntListColumn* TTntListColumns::Add()
{
    // The column's index is fixed when it is added; columns are only appended, so it stays valid.
    int index = Count();
    columns_.push_back(std::unique_ptr<TTntListColumn>(new TTntListColumn(view_, index)));
    if (view_->Handle())
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // A new column starts 50 pixels wide with an empty caption.
        column.cx = 50;
        column.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(view_->Handle(), LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    }
    return columns_.back().get();
}

std::wstring TTntListColumn::Caption() const
{
    // Zero-filled, so the caption is empty without a window; at most 259 characters are read.
    wchar_t text[260] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 260;
    if (view_->Handle())
        SendMessageW(view_->Handle(), LVM_GETCOLUMNW, index_, reinterpret_cast<LPARAM>(&column));
    return text;
}

void TTntListColumn::SetCaption(const std::wstring& caption)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(caption.c_str());
    if (view_->Handle())
        SendMessageW(view_->Handle(), LVM_SETCOLUMNW, index_, reinterpret_cast<LPARAM>(&column));
}

int TTntListColumn::Width() const
{
    // 0 while there is no window.
    return view_->Handle() ? static_cast<int>(SendMessageW(view_->Handle(), LVM_GETCOLUMNWIDTH, index_, 0))
                           : 0;
}

void TTntListColumn::SetWidth(int width)
{
    if (view_->Handle())
        SendMessageW(view_->Handle(), LVM_SETCOLUMNWIDTH, index_, width);
}

TTntListView::TTntListView(TComponent* AOwner)
    : TWinControl(AOwner), items_(this), columns_(this), checkboxes_(false), rowSelect_(false),
      readOnly_(false), clearing_(false)
{
    SetColor(clWindow);
}

TTntListView::~TTntListView()
{
    // No event for the items that go with the window.
    OnChange = nullptr;
    OnSelectItem = nullptr;
}

void TTntListView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = WC_LISTVIEWW;
    // Label editing is allowed unless ReadOnly is set; SetReadOnly switches the same bit on a live
    // window.
    params.Style |= WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | (readOnly_ ? 0 : LVS_EDITLABELS);
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTntListView::CreateWnd()
{
    TWinControl::CreateWnd();
    if (Handle())
        ApplyExtendedStyle();
}

void TTntListView::ApplyExtendedStyle()
{
    if (!Handle())
        return;
    // The mask limits the change to these two bits and keeps any other extended styles.
    DWORD mask = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    DWORD style = (checkboxes_ ? LVS_EX_CHECKBOXES : 0) | (rowSelect_ ? LVS_EX_FULLROWSELECT : 0);
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style);
}

void TTntListView::SetCheckboxes(bool on)
{
    checkboxes_ = on;
    ApplyExtendedStyle();
}

void TTntListView::SetRowSelect(bool on)
{
    rowSelect_ = on;
    ApplyExtendedStyle();
}

void TTntListView::SetReadOnly(bool on)
{
    readOnly_ = on;
    if (!Handle())
        return;
    LONG style = GetWindowLongW(Handle(), GWL_STYLE);
    SetWindowLongW(Handle(), GWL_STYLE, on ? style & ~LVS_EDITLABELS : style | LVS_EDITLABELS);
}

int TTntListView::SelCount() const
{
    return Handle() ? static_cast<int>(SendMessageW(Handle(), LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

TTntListItem* TTntListView::ItemOfParam(LPARAM param) const
{
    // Compares the stored pointers; null when no item matches.
    for (int i = 0; i < items_.Count(); ++i)
        if (reinterpret_cast<LPARAM>(items_.Item(i)) == param)
            return items_.Item(i);
    return nullptr;
}

bool TTntListView::NotifyNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code)
    {
    case LVN_ITEMCHANGED:
    {
        NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Ignored while Clear deletes all rows.
        if (clearing_)
            return false;
        // Example: iItem 3 with five items gives items_[3]; an index out of range falls back to
        // the lParam lookup, which can yield null, so handlers must accept a null item.
        TTntListItem* item = change->iItem >= 0 && change->iItem < items_.Count()
                                 ? items_.Item(change->iItem)
                                 : ItemOfParam(change->lParam);
        // One notification can run OnChange up to three times, in the order text, image, state.
        if (change->uChanged & LVIF_TEXT)
        {
            if (OnChange)
                OnChange(this, item, ctText);
        }
        if (change->uChanged & LVIF_IMAGE)
        {
            if (OnChange)
                OnChange(this, item, ctImage);
        }
        if (change->uChanged & LVIF_STATE)
        {
            if (OnChange)
                OnChange(this, item, ctState);
            // XOR of the old and new selection bits: a change of focus alone runs OnChange but not
            // OnSelectItem.
            if (((change->uOldState ^ change->uNewState) & LVIS_SELECTED) && OnSelectItem)
                OnSelectItem(this, item, (change->uNewState & LVIS_SELECTED) != 0);
        }
        return false;
    }
    case LVN_BEGINLABELEDITW:
    case LVN_BEGINLABELEDITA:
        // TRUE cancels in-place editing; both the ANSI and the wide notification code are
        // answered.
        result = readOnly_ ? TRUE : FALSE;
        return true;
    }
    return false;
}

void TTntListView::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_KEYUP)
    {
        // Key-up goes to DoKeyUp with OnKeyUp and is not passed on to the base dispatch.
        DoKeyUp(Message, OnKeyUp);
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TProgressBar ---

TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner), min_(0), max_(100), position_(0), brushColor_(clBtnFace), brushSet_(false)
{
}

void TProgressBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = PROGRESS_CLASSW;
}

void TProgressBar::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!Handle())
        return;
    // The new window gets the kept range and position; the background is sent only after
    // SetBrushColor, so otherwise the control keeps its default.
    ApplyRange();
    if (brushSet_)
        SendMessageW(Handle(), PBM_SETBKCOLOR, 0, ColorToRGB(brushColor_));
}

void TProgressBar::ApplyRange()
{
    if (!Handle())
        return;
    // Range before position, since the control clamps the position to the range it has at that
    // moment.
    SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
    SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}

void TProgressBar::SetMin(int min)
{
    min_ = min;
    // Example: raising min to 10 while the position is 5 moves the position to 10.
    position_ = std::max(position_, min_);
    ApplyRange();
}

void TProgressBar::SetMax(int max)
{
    max_ = max;
    position_ = std::min(position_, max_);
    ApplyRange();
}

void TProgressBar::SetPosition(int position)
{
    // Example: with range 0 to 100, 150 becomes 100 and -5 becomes 0.
    position_ = std::min(std::max(position, min_), max_);
    if (Handle())
        SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}

void TProgressBar::SetBrushColor(TColor color)
{
    brushColor_ = color;
    brushSet_ = true;
    if (Handle())
        SendMessageW(Handle(), PBM_SETBKCOLOR, 0, ColorToRGB(color));
}
