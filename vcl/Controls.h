// Windowed controls: the base class every control and form derives from, fonts and colours.
#pragma once

#include "vcl/Classes.h"

#include <string>
#include <vector>

// Colours: an RGB value (as RGB(r, g, b)), or a system colour (its COLOR_ index with the top bit set).
using TColor = int;
const TColor clBlack = 0x000000;
const TColor clWhite = 0xFFFFFF;
const TColor clRed = 0x0000FF;
const TColor clBtnFace = static_cast<TColor>(0x80000000u | COLOR_BTNFACE);
const TColor clWindow = static_cast<TColor>(0x80000000u | COLOR_WINDOW);
const TColor clWindowText = static_cast<TColor>(0x80000000u | COLOR_WINDOWTEXT);
COLORREF ColorToRGB(TColor color);

// Keys and mouse buttons held during a keyboard event (0: none).
using TShiftState = unsigned;
const TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

class TWinControl;

// The font of one control. Height is in pixels (negative: character height, as -11), Size in points.
// Changing a control's font ends its ParentFont and passes the font on to its children that
// follow their parent's font.
class TFont
{
public:
    explicit TFont(TWinControl* control);
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    const std::wstring& Name() const { return name_; }
    void SetName(const std::wstring& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    HFONT Handle(); // created on demand, owned by the font
    void Assign(const TFont& other);

private:
    void Changed();
    void ReleaseStale();

    TWinControl* control_;
    std::wstring name_;
    int height_;
    TColor color_;
    HFONT handle_;
    HFONT stale_; // the previous handle, freed once the control has taken the new one
    friend class TWinControl;
};

// Text measurement on a control's font.
class TCanvas
{
public:
    explicit TCanvas(TWinControl* control) : control_(control) {}
    int TextWidth(const std::wstring& text) const;
    int TextHeight(const std::wstring& text) const;

private:
    TWinControl* control_;
};

// What CreateWindowEx receives for a control.
struct TCreateParams
{
    const wchar_t* ClassName; // a system class, or our own (registered by the layer)
    DWORD Style;
    DWORD ExStyle;
};

// A control with its own window. The window is created when the control is placed on a parent
// whose window exists (a form creates its window in its constructor); properties set before that
// are kept and applied then. Properties are getter/setter pairs (Caption(), SetCaption()); events
// are std::function members (OnClick), empty when unbound.
class TWinControl : public TComponent
{
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    static TWinControl* FromHandle(HWND hwnd); // the control of one of our windows, or null
    // Registers a window class of our own (once), whose windows route to their control.
    static void RegisterWindowClass(const wchar_t* name, UINT classStyle, HICON icon = nullptr);

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    // Parent and bounds in one step, for building forms in code.
    void Place(TWinControl* parent, int left, int top, int width, int height);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    int ClientWidth() const;
    int ClientHeight() const;

    std::wstring Caption() const { return text_; }
    void SetCaption(const std::wstring& caption) { SetText(caption); }
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const; // visible, and so is every parent

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TFont* Font() { return &font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    TColor Color() const; // the parent's colour while ParentColor holds
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);

    void SetFocus();
    bool Focused() const;
    void Invalidate();
    void Repaint();
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TWinControl* Controls(int index) const { return controls_[index]; }

    // Every message of the window comes through WndProc, then Dispatch, the one place that routes
    // messages to handlers; what nobody handles goes to DefaultHandler (the window class's own
    // procedure).
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    void DefaultHandler(TMessage& Message);

    // Called by TFont.
    void FontChanged();

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd(); // creates the window; overrides call it, then set up the control
    virtual int WindowHeight() const { return height_; } // the height the window is given
    virtual void ShowingChanged();                       // shows or hides the window as Visible says
    virtual void DestroyWnd();                           // before the window goes
    void CreateHandle();                                 // creates the window and those of the children
    void RecreateWnd();                                  // for style changes that need a new window
    HWND ParentHandle() const;
    virtual void ApplyFont(); // WM_SETFONT by default
    virtual void TextChanged() {}
    virtual void BoundsChanged() {}
    // Notifications that the parent's window receives for this control.
    virtual void CommandNotify(WORD code) { (void)code; }
    virtual bool NotifyNotify(NMHDR* header, LRESULT& result)
    {
        (void)header;
        (void)result;
        return false;
    }
    // Background brush and colours for WM_CTLCOLOR... of this control; null: the class's default.
    virtual HBRUSH CtlColor(HDC dc);
    HBRUSH BackgroundBrush(); // solid brush of Color(), owned by the control
    void FillBackground(HDC dc);
    void DoKeyUp(TMessage& Message, const TKeyEvent& handler);
    static TShiftState KeyShiftState();

    HWND handle_;
    WNDPROC defaultProc_; // the class's own procedure of a subclassed system control
    std::vector<TWinControl*> controls_;

private:
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void RemoveControl(TWinControl* child);
    void ApplyFontTree(); // this control's font, then its children's that follow it
    bool OwnClass() const { return defaultProc_ == nullptr; }

    TWinControl* parent_;
    int left_, top_, width_, height_;
    std::wstring text_;
    bool visible_;
    bool enabled_;
    TFont font_;
    bool parentFont_;
    TColor color_;
    bool parentColor_;
    HBRUSH brush_;
    COLORREF brushColor_;
    bool settingBounds_;

    friend class TCustomForm;
    friend class TApplication;
};

using TControl = TWinControl;
