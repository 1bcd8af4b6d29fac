/*
 * Wraps a system image list and builds and shows popup menus of owned entries. Each menu keeps an
 * ordered list of item pointers, and each item keeps a back-pointer to its menu. Add, Remove and
 * both destructors update the two sides together, so neither is left pointing at the other. Popup
 * either asks the user-prompt hook for an index or turns the entries into a system menu. That menu
 * uses command i + 1 for entry i, with a bitmap on the menu colour for each entry that has an
 * image. It then runs the chosen entry's OnClick.
 */
#include "vcl/Menus.h"

#include "vcl/Forms.h"
#include "vcl/Prompts.h"

#include <algorithm>

// --- TImageList ---

TImageList::TImageList(TComponent* AOwner, int width, int height)
    : TComponent(AOwner), handle_(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4)),
      width_(width), height_(height)
{
}

TImageList::~TImageList()
{
    // A failed ImageList_Create leaves the handle null, and there is then nothing to destroy.
    if (handle_)
        ImageList_Destroy(handle_);
}

int TImageList::AddIcon(HICON icon)
{
    // Index -1 tells ImageList_ReplaceIcon to append the icon rather than replace one.
    return ImageList_ReplaceIcon(handle_, -1, icon);
}

int TImageList::AddMasked(HBITMAP bitmap, TColor mask)
{
    // Pixels of the mask colour become transparent; ColorToRGB turns a TColor into the plain RGB
    // value the list compares against.
    return ImageList_AddMasked(handle_, bitmap, ColorToRGB(mask));
}

int TImageList::Count() const
{
    return ImageList_GetImageCount(handle_);
}

// --- TTntMenuItem ---

TTntMenuItem::TTntMenuItem(TComponent* AOwner)
    : TComponent(AOwner), imageIndex_(-1), enabled_(true), menu_(nullptr)
{
}

TTntMenuItem::~TTntMenuItem()
{
    // The item leaves its menu so the menu keeps no pointer to a destroyed item.
    if (menu_)
        menu_->Remove(this);
}

void TTntMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

// --- TTntPopupMenu ---

TTntPopupMenu::TTntPopupMenu(TComponent* AOwner) : TComponent(AOwner), images_(nullptr) {}

TTntPopupMenu::~TTntPopupMenu()
{
    // The menu does not delete its entries; it only clears their back-pointers so their
    // destructors do not call into a destroyed menu.
    for (TTntMenuItem* item : items_)
        item->menu_ = nullptr;
}

void TTntPopupMenu::Add(TTntMenuItem* item)
{
    // An item belongs to one menu at a time. Adding an item already in this menu first removes it,
    // so it moves to the end instead of appearing twice.
    if (item->menu_)
        item->menu_->Remove(item);
    item->menu_ = this;
    items_.push_back(item);
}

void TTntPopupMenu::Remove(TTntMenuItem* item)
{
    // Erase-remove drops every copy of the pointer; an item not in the list leaves it unchanged.
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->menu_ = nullptr;
}

// A picture of the image list on the menu's own background, as a menu item bitmap.
static HBITMAP MenuBitmap(TImageList* images, int index)
{
    // Builds a 32-bit DIB the size of the list's images. A positive height makes it bottom-up.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = images->Width();
    info.bmiHeader.biHeight = images->Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    // The screen DC is needed only to create the section and the compatible DC, so it is released
    // at once.
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r = {0, 0, images->Width(), images->Height()};
    // The menu colour shows through the image's transparent parts, so the picture blends with the
    // menu.
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    ImageList_Draw(images->Handle(), index, dc, 0, 0, ILD_NORMAL);
    // The bitmap is deselected before the DC is deleted, so it is returned free to be used as a
    // menu bitmap. The caller deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HMENU TTntPopupMenu::BuildMenu(std::vector<HBITMAP>& bitmaps) const
{
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items_.size(); ++i)
    {
        const TTntMenuItem* item = items_[i];
        std::wstring caption = item->Caption();
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
        // Commands start at 1 because TrackPopupMenuEx returns 0 when nothing is chosen; entry 0
        // gets command 1.
        info.wID = static_cast<UINT>(i + 1);
        info.fState = item->Enabled() ? MFS_ENABLED : MFS_DISABLED;
        if (item->IsLine())
            info.fType = MFT_SEPARATOR;
        else
        {
            info.fMask |= MIIM_STRING;
            info.fType = MFT_STRING;
            // dwTypeData points into the local copy, which must live until InsertMenuItemW below
            // has read it.
            info.dwTypeData = &caption[0];
            // An index of -1, or one past the list's count, gives an entry with no picture instead
            // of drawing a missing image.
            if (images_ && item->ImageIndex() >= 0 && item->ImageIndex() < images_->Count())
            {
                info.fMask |= MIIM_BITMAP;
                info.hbmpItem = MenuBitmap(images_, item->ImageIndex());
                // The bitmaps are collected so the caller can delete them once the menu has been
                // destroyed.
                bitmaps.push_back(info.hbmpItem);
            }
        }
        InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &info);
    }
    return menu;
}

void TTntPopupMenu::Popup(int x, int y)
{
    // OnPopup runs before the menu is built or handed to the hook, so a handler can change
    // captions, images or enabled states first.
    if (OnPopup)
        OnPopup(this);
    int chosen = -1;
    if (UserPrompts().PopupMenu)
        chosen = UserPrompts().PopupMenu(*this, x, y);
    else
    {
        std::vector<HBITMAP> bitmaps;
        HMENU menu = BuildMenu(bitmaps);
        HWND owner = GetForegroundWindow();
        // The foreground window owns the menu only if it is one of this program's controls or the
        // application window; otherwise the application window does.
        if (!TWinControl::FromHandle(owner) && owner != Application->Handle())
            owner = Application->Handle();
        // TPM_RETURNCMD returns the command instead of posting WM_COMMAND, and TPM_NONOTIFY keeps
        // menu notifications from reaching the owner.
        int command =
            TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, owner, nullptr);
        // The menu closes properly when its owner gets a message after it.
        PostMessageW(owner, WM_NULL, 0, 0);
        DestroyMenu(menu);
        for (HBITMAP bitmap : bitmaps)
            DeleteObject(bitmap);
        // Command 0 (nothing chosen) becomes -1, and command 3 becomes entry 2.
        chosen = command - 1;
    }
    // A hook may return any index. Out-of-range indexes, disabled entries and separators are
    // ignored, so only a real, enabled entry is clicked.
    if (chosen >= 0 && chosen < Count() && items_[chosen]->Enabled() && !items_[chosen]->IsLine())
        items_[chosen]->Click();
}
