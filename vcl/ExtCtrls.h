// Panels, the picture box, the percentage gauge, timers and the notification-area icon.
#pragma once

#include "vcl/Controls.h"

#include <string>

enum TPanelBevel
{
    bvNone,
    bvLowered,
    bvRaised
};

// A filled area with bevels and a centred caption; a parent for other controls.
class TPanel : public TWinControl
{
public:
    explicit TPanel(TComponent* AOwner);
    void SetBevelInner(TPanelBevel bevel);
    void SetBevelOuter(TPanelBevel bevel);
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void TextChanged() override { Invalidate(); }

private:
    void Paint(HDC dc);
    TPanelBevel bevelInner_, bevelOuter_;
};

// The Unicode panel (captions are UTF-16 throughout this layer).
class TTntPanel : public TPanel
{
public:
    explicit TTntPanel(TComponent* AOwner) : TPanel(AOwner) {}
};

// A picture, drawn stretched to the control's size when Stretch is set.
class TImage : public TWinControl
{
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    void SetBitmap(HBITMAP bitmap);                 // the image takes ownership
    bool LoadFromResourceName(const char* name);    // a BITMAP resource of the program
    bool LoadFromFile(const std::wstring& bmpFile); // a .bmp file
    HBITMAP Bitmap() const { return bitmap_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void Paint(HDC dc);
    HBITMAP bitmap_;
    bool stretch_;
};

// A horizontal bar with its percentage as text on it; Progress is kept within MinValue..MaxValue.
class TCGauge : public TWinControl
{
public:
    explicit TCGauge(TComponent* AOwner);
    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int Progress() const { return progress_; }
    void SetProgress(int value);
    int PercentDone() const;
    void SetBackColor(TColor color);
    void SetForeColor(TColor color);
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void Paint(HDC dc);
    int minValue_, maxValue_, progress_;
    TColor backColor_, foreColor_;
};

// Calls OnTimer every Interval milliseconds while Enabled, on the thread that created it, also
// while its form is disabled by a modal window. An interval of 0 never ticks.
class TTimer : public TComponent
{
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds); // restarts the count when it changes
    TNotifyEvent OnTimer;                    // bind before enabling

private:
    void Update();
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND window_;
    bool enabled_;
    unsigned interval_;
    bool running_;
};

class TTntPopupMenu;

enum TIconMouseEvent
{
    imNone,
    imDoubleClick,
    imRightClickUp
};

// An icon in the notification area while Visible. It hooks the application window: a minimise
// command calls Minimize, a restore command Restore.
class TTrayIcon : public TComponent
{
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    void SetIcon(HICON icon); // not owned; the application's icon by default
    void SetHint(const std::wstring& hint);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void SetHide(bool hide); // hide the taskbar button while minimised
    void SetRestoreOn(TIconMouseEvent event);
    void SetPopupMenuOn(TIconMouseEvent event);
    void SetPopupMenu(TTntPopupMenu* menu);
    HWND Handle() const { return window_; } // receives the icon's mouse messages

    void Minimize(); // minimises the application; with Hide, hides its taskbar button
    void Restore();  // restores it, shows the taskbar button, makes it the foreground window

    static const UINT CallbackMessage = WM_APP + 0x101;

private:
    void Notify(DWORD action);
    bool AppHook(TMessage& Message);
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void MouseMessage(UINT mouseMessage);

    HWND window_;
    HICON icon_;
    std::wstring hint_;
    bool visible_, added_, hide_;
    TIconMouseEvent restoreOn_, popupMenuOn_;
    TTntPopupMenu* popupMenu_;
    int hookId_;
    UINT taskbarCreated_;
};
