// Image lists and popup menus.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"

#include <commctrl.h>

#include <string>
#include <vector>

class TImageList : public TComponent
{
public:
    explicit TImageList(TComponent* AOwner, int width = 16, int height = 16);
    ~TImageList() override;
    int AddIcon(HICON icon);                    // copies the icon; returns its index
    int AddMasked(HBITMAP bitmap, TColor mask); // copies the bitmap; returns the first index
    int Count() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    HIMAGELIST Handle() const { return handle_; }

private:
    HIMAGELIST handle_;
    int width_, height_;
};

class TTntPopupMenu;

// An entry of a popup menu; the caption "-" makes a separator.
class TTntMenuItem : public TComponent
{
public:
    explicit TTntMenuItem(TComponent* AOwner);
    ~TTntMenuItem() override;
    std::wstring Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption) { caption_ = caption; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsLine() const { return caption_ == L"-"; }
    TTntPopupMenu* Menu() const { return menu_; }
    void Click(); // what choosing the entry does: runs OnClick
    TNotifyEvent OnClick;

private:
    std::wstring caption_;
    int imageIndex_;
    bool enabled_;
    TTntPopupMenu* menu_;
    friend class TTntPopupMenu;
};

class TTntPopupMenu : public TComponent
{
public:
    explicit TTntPopupMenu(TComponent* AOwner);
    ~TTntPopupMenu() override;
    void Add(TTntMenuItem* item); // appends an entry
    int Count() const { return static_cast<int>(items_.size()); }
    TTntMenuItem* Items(int index) const { return items_.at(index); }
    void SetImages(TImageList* images) { images_ = images; }
    TImageList* Images() const { return images_; }

    // Runs OnPopup, shows the menu at the screen point (through the user-prompt hook) and runs
    // the OnClick of the chosen entry.
    void Popup(int x, int y);
    // The menu as the system shows it; owned by the caller (DestroyMenu). Entry i has command i + 1.
    HMENU BuildMenu(std::vector<HBITMAP>& bitmaps) const;
    TNotifyEvent OnPopup;

private:
    friend class TTntMenuItem;
    void Remove(TTntMenuItem* item);
    std::vector<TTntMenuItem*> items_;
    TImageList* images_;
};
