/*
 * Provides controls painted by window classes of their own (a bevelled panel, a bitmap image and a
 * percentage gauge), a timer and a notification-area icon. Each painted control handles WM_PAINT
 * and WM_PRINTCLIENT in its Dispatch through PaintMessage, which draws into an off-screen bitmap
 * copied to the window in one blit. Each also answers WM_ERASEBKGND without erasing, because Paint
 * fills the whole client area. The timer and the tray icon each own a hidden window whose
 * procedure finds its object through GWLP_USERDATA, and the tray icon also hooks the application's
 * main window while visible to take over minimize and restore.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <string>

// The notification-area record as Windows XP knows it: one sized for Vista (with its balloon icon)
// is refused there, and the icon would never show.
static_assert(sizeof(NOTIFYICONDATAW) == offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID),
              "NOTIFYICONDATAW of Windows XP");

// Paints into a memory bitmap of the client size and copies it in one blit, so that a control
// updated ten times a second does not flicker.
class BufferedPaint
{
public:
    BufferedPaint(HWND hwnd, HDC target) : target_(target)
    {
        GetClientRect(hwnd, &rect_);
        dc_ = CreateCompatibleDC(target);
        // At least 1 by 1, so a window with an empty client area still gets a valid bitmap.
        bitmap_ = CreateCompatibleBitmap(target, std::max(1L, rect_.right), std::max(1L, rect_.bottom));
        old_ = SelectObject(dc_, bitmap_);
    }
    // Copies the buffer to the target before deselecting and freeing the bitmap; GetClientRect
    // gives a rectangle at 0,0, so right and bottom are the size.
    ~BufferedPaint()
    {
        BitBlt(target_, 0, 0, rect_.right, rect_.bottom, dc_, 0, 0, SRCCOPY);
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    const RECT& Rect() const { return rect_; }

private:
    HDC target_, dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    RECT rect_;
};

// A DC in wParam (WM_PRINTCLIENT, or WM_PAINT sent with a DC) is drawn on directly; otherwise the
// DC comes from BeginPaint.
static void PaintMessage(TWinControl* control, TMessage& Message, const std::function<void(HDC)>& paint)
{
    PAINTSTRUCT ps;
    HDC dc = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : BeginPaint(control->Handle(), &ps);
    {
        // The buffer's scope ends before EndPaint, so its blit happens while the paint DC is still
        // valid.
        BufferedPaint buffer(control->Handle(), dc);
        paint(buffer.Dc());
    }
    if (!Message.WParam)
        EndPaint(control->Handle(), &ps);
    Message.Result = 0;
}

// --- TPanel ---

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner), bevelInner_(bvNone), bevelOuter_(bvRaised) {}

void TPanel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Registered to redraw whole on resize so a centred caption moves with the size;
    // WS_CLIPCHILDREN keeps the panel's painting off its children, and WS_EX_CONTROLPARENT lets
    // dialog keyboard navigation enter them.
    RegisterWindowClass(L"TPanel", CS_HREDRAW | CS_VREDRAW);
    params.ClassName = L"TPanel";
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::SetBevelInner(TPanelBevel bevel)
{
    bevelInner_ = bevel;
    Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    bevelOuter_ = bevel;
    Invalidate();
}

// BF_ADJUST shrinks r inside the drawn edge, so the inner bevel lands within the outer one and the
// caption within both; any bevel other than bvLowered is drawn raised.
static void DrawBevel(HDC dc, RECT& r, TPanelBevel bevel)
{
    if (bevel == bvNone)
        return;
    DrawEdge(dc, &r, bevel == bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
}

void TPanel::Paint(HDC dc)
{
    RECT r;
    GetClientRect(Handle(), &r);
    FillRect(dc, &r, BackgroundBrush());
    DrawBevel(dc, r, bevelOuter_);
    DrawBevel(dc, r, bevelInner_);
    // The caption is centred on one line in what is left inside the bevels, with & shown as
    // written.
    std::wstring caption = Caption();
    if (caption.empty())
        return;
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

void TPanel::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    // Nothing to erase, since Paint fills the whole buffer.
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(this, Message, [this](HDC dc) { Paint(dc); });
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TImage ---

TImage::TImage(TComponent* AOwner) : TWinControl(AOwner), bitmap_(nullptr), stretch_(false) {}

TImage::~TImage()
{
    if (bitmap_)
        DeleteObject(bitmap_);
}

void TImage::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    RegisterWindowClass(L"TImage", CS_HREDRAW | CS_VREDRAW);
    params.ClassName = L"TImage";
}

// The image takes ownership of the bitmap and deletes the previous one, unless the same handle is
// set again.
void TImage::SetBitmap(HBITMAP bitmap)
{
    if (bitmap_ && bitmap_ != bitmap)
        DeleteObject(bitmap_);
    bitmap_ = bitmap;
    Invalidate();
}

// On failure the current bitmap is kept and false is returned.
bool TImage::LoadFromResourceName(const char* name)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap)
        SetBitmap(bitmap);
    return bitmap != nullptr;
}

// Loaded as a DIB section; on failure the current bitmap is kept.
bool TImage::LoadFromFile(const std::wstring& bmpFile)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, bmpFile.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (bitmap)
        SetBitmap(bitmap);
    return bitmap != nullptr;
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Invalidate();
}

void TImage::Paint(HDC dc)
{
    RECT r;
    GetClientRect(Handle(), &r);
    FillRect(dc, &r, BackgroundBrush());
    if (!bitmap_)
        return;
    BITMAP info = {};
    GetObjectW(bitmap_, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    // Stretching scales the whole bitmap to the client area with HALFTONE, which needs the brush
    // origin set after it; otherwise the bitmap is drawn at its own size at the top left, over the
    // background.
    if (stretch_)
    {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, 0, 0, r.right, r.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    else
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

void TImage::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(this, Message, [this](HDC dc) { Paint(dc); });
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TCGauge ---

TCGauge::TCGauge(TComponent* AOwner)
    : TWinControl(AOwner), minValue_(0), maxValue_(100), progress_(0), backColor_(clWhite),
      foreColor_(clBlack)
{
}

void TCGauge::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    RegisterWindowClass(L"TCGauge", CS_HREDRAW | CS_VREDRAW);
    params.ClassName = L"TCGauge";
}

// A minimum above the maximum pulls the maximum up with it, then progress is clamped again: with
// 0..100 and progress 40, SetMinValue(150) gives 150..150 and progress 150.
void TCGauge::SetMinValue(int value)
{
    minValue_ = value;
    maxValue_ = std::max(maxValue_, minValue_);
    SetProgress(progress_);
    Invalidate();
}

// Likewise a maximum below the minimum pulls the minimum down.
void TCGauge::SetMaxValue(int value)
{
    maxValue_ = value;
    minValue_ = std::min(minValue_, maxValue_);
    SetProgress(progress_);
    Invalidate();
}

// Clamped into [minValue_, maxValue_]; an unchanged value causes no repaint.
void TCGauge::SetProgress(int value)
{
    value = std::min(std::max(value, minValue_), maxValue_);
    if (value == progress_)
        return;
    progress_ = value;
    Invalidate();
}

// Computed in 64 bits so wide ranges cannot overflow, then truncated: progress 0 in -50..50 gives
// 50 * 100 / 100 = 50, and 2 in 0..3 gives 66. An empty range reads as 0%.
int TCGauge::PercentDone() const
{
    if (maxValue_ == minValue_)
        return 0;
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 /
                            (static_cast<long long>(maxValue_) - minValue_));
}

void TCGauge::SetBackColor(TColor color)
{
    backColor_ = color;
    Invalidate();
}

void TCGauge::SetForeColor(TColor color)
{
    foreColor_ = color;
    Invalidate();
}

void TCGauge::Paint(HDC dc)
{
    RECT r;
    GetClientRect(Handle(), &r);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
    RECT done = r;
    // The filled part's width is the inner width scaled by the percentage: 198 inner pixels at 50%
    // give 99, and the rest starts there.
    done.right = r.left + MulDiv(r.right - r.left, PercentDone(), 100);
    RECT rest = r;
    rest.left = done.right;
    // Brushes are made for each paint and freed before the text is drawn.
    HBRUSH fore = CreateSolidBrush(ColorToRGB(foreColor_));
    HBRUSH back = CreateSolidBrush(ColorToRGB(backColor_));
    FillRect(dc, &done, fore);
    FillRect(dc, &rest, back);
    DeleteObject(fore);
    DeleteObject(back);

    // The percentage reads in the other part's colour on each part of the bar.
    std::wstring text = std::to_wstring(PercentDone()) + L"%";
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    const struct
    {
        RECT clip;
        TColor color;
    } parts[] = {{done, backColor_}, {rest, foreColor_}};
    for (const auto& part : parts)
    {
        // A part with no width, as the rest at 100%, is skipped; SaveDC and RestoreDC undo each
        // pass's clip and text colour.
        if (part.clip.right <= part.clip.left)
            continue;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, part.clip.left, part.clip.top, part.clip.right, part.clip.bottom);
        SetTextColor(dc, ColorToRGB(part.color));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RestoreDC(dc, saved);
    }
    SelectObject(dc, old);
}

void TCGauge::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(this, Message, [this](HDC dc) { Paint(dc); });
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TTimer ---

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), window_(nullptr), enabled_(true), interval_(1000), running_(false)
{
    // Starts at once with 1000 ms; ticks arriving before OnTimer is bound are ignored.
    Update();
}

TTimer::~TTimer()
{
    if (window_)
    {
        // Timer ID 1 on the timer's own window.
        KillTimer(window_, 1);
        DestroyWindow(window_);
    }
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    Update();
}

// Stops any running timer and, if enabled with a nonzero interval, starts it again, so a new
// interval counts from now; disabled or interval 0 leaves it stopped.
void TTimer::Update()
{
    if (running_)
        KillTimer(window_, 1);
    running_ = false;
    if (!enabled_ || interval_ == 0)
        return;
    // The window is made once, on the first start; later registrations of the existing class fail
    // and are ignored.
    if (!window_)
    {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TTimer::WindowProcedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TTimerWindow";
        RegisterClassExW(&wc);
        // A message-only window: its ticks do not depend on any form being enabled.
        window_ = CreateWindowExW(0, L"TTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // The object is reached through the window's user data; WM_TIMER comes only after
        // SetTimer, by which time it is set.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // running_ records whether SetTimer succeeded.
    running_ = SetTimer(window_, 1, interval_, nullptr) != 0;
}

LRESULT CALLBACK TTimer::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER)
    {
        TTimer* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Ticks are ignored while the timer is not running or no handler is bound.
        if (timer && timer->running_ && timer->OnTimer)
        {
            try
            {
                timer->OnTimer(timer);
            }
            catch (const Exception& e)
            {
                Application->ShowException(e);
            }
            catch (...)
            {
                Application->ShowException(Exception(L""));
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- TTrayIcon ---

TTrayIcon::TTrayIcon(TComponent* AOwner)
    : TComponent(AOwner), window_(nullptr), icon_(nullptr), visible_(false), added_(false), hide_(false),
      restoreOn_(imNone), popupMenuOn_(imNone), popupMenu_(nullptr), hookId_(0),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated"))
{
    // The class is registered on every construction; when it exists already the call fails and the
    // existing class is used.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TTrayIcon::WindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TTrayIconWindow";
    RegisterClassExW(&wc);
    // A hidden top-level window, so that it also hears that the taskbar was created anew.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"TTrayIconWindow", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    // Until this line the procedure finds no object and passes every message to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTrayIcon::~TTrayIcon()
{
    // Removes the icon and the main-window hook before the window they depend on goes.
    SetVisible(false);
    if (window_)
        DestroyWindow(window_);
}

// The window and ID 1 identify the icon to the shell; without an icon of its own the application's
// is shown, and the hint is cut to fit szTip.
void TTrayIcon::Notify(DWORD action)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon_ ? icon_ : Application->Icon();
    lstrcpynW(data.szTip, hint_.c_str(), ARRAYSIZE(data.szTip));
    // added_ follows what the shell holds: a successful add or modify sets it, a delete clears it
    // whether or not the shell accepted it.
    if (Shell_NotifyIconW(action, &data))
        added_ = action != NIM_DELETE;
    else if (action == NIM_DELETE)
        added_ = false;
}

void TTrayIcon::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (visible_)
    {
        // While visible, minimize and restore commands of the main window are taken over by
        // AppHook; the returned ID is kept for unhooking.
        hookId_ = Application->HookMainWindow([this](TMessage& m) { return AppHook(m); });
        Notify(NIM_ADD);
    }
    else
    {
        // Only an icon the shell accepted is deleted.
        if (added_)
            Notify(NIM_DELETE);
        Application->UnhookMainWindow(hookId_);
        hookId_ = 0;
    }
}

// Sent at once only while the icon is added; otherwise the next NIM_ADD carries it.
void TTrayIcon::SetIcon(HICON icon)
{
    icon_ = icon;
    if (added_)
        Notify(NIM_MODIFY);
}

void TTrayIcon::SetHint(const std::wstring& hint)
{
    hint_ = hint;
    if (added_)
        Notify(NIM_MODIFY);
}

void TTrayIcon::SetHide(bool hide)
{
    hide_ = hide;
}

void TTrayIcon::SetRestoreOn(TIconMouseEvent event)
{
    restoreOn_ = event;
}

void TTrayIcon::SetPopupMenuOn(TIconMouseEvent event)
{
    popupMenuOn_ = event;
}

void TTrayIcon::SetPopupMenu(TTntPopupMenu* menu)
{
    popupMenu_ = menu;
}

// With Hide set, the application's window is hidden as well.
void TTrayIcon::Minimize()
{
    Application->Minimize();
    if (hide_)
        ShowWindow(Application->Handle(), SW_HIDE);
}

// Reverses Minimize, then brings the application's activation target to the front, or the
// application window if there is none.
void TTrayIcon::Restore()
{
    Application->Restore();
    if (hide_)
        ShowWindow(Application->Handle(), SW_SHOW);
    HWND target = Application->ActivationTarget();
    SetForegroundWindow(target ? target : Application->Handle());
}

bool TTrayIcon::AppHook(TMessage& Message)
{
    if (Message.Msg != WM_SYSCOMMAND)
        return false;
    // The low four bits of a system command are used by the system, so they are masked off before
    // comparing.
    switch (Message.WParam & 0xFFF0)
    {
    case SC_MINIMIZE:
        Minimize();
        Message.Result = 0;
        return true;
    case SC_RESTORE:
        Restore();
        Message.Result = 0;
        return true;
    }
    return false;
}

void TTrayIcon::MouseMessage(UINT mouseMessage)
{
    // A double-click restores only when RestoreOn asks for it; the menu pops up at the cursor on
    // right-button release only when PopupMenuOn asks and a menu is set.
    if (mouseMessage == WM_LBUTTONDBLCLK && restoreOn_ == imDoubleClick)
        Restore();
    else if (mouseMessage == WM_RBUTTONUP && popupMenuOn_ == imRightClickUp && popupMenu_)
    {
        POINT at;
        GetCursorPos(&at);
        popupMenu_->Popup(at.x, at.y);
    }
}

LRESULT CALLBACK TTrayIcon::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TTrayIcon* icon = reinterpret_cast<TTrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The low word of lParam carries the mouse message.
    if (icon && msg == CallbackMessage)
    {
        try
        {
            icon->MouseMessage(LOWORD(lParam));
        }
        catch (const Exception& e)
        {
            Application->ShowException(e);
        }
        catch (...)
        {
            Application->ShowException(Exception(L""));
        }
        return 0;
    }
    // A hidden icon is not added again.
    if (icon && msg == icon->taskbarCreated_ && icon->visible_)
    {
        // Explorer started again: the icon must be added to the new notification area.
        icon->Notify(NIM_ADD);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
