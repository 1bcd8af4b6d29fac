/*
 * Wraps Win32 windows in TWinControl objects that keep their properties while no window exists and
 * apply them when CreateHandle builds one, recursing into the children once a parent's window is
 * there. Each window is tied to its object by a window property. Windows of classes registered
 * here get it at WM_NCCREATE; system controls get it by subclassing after creation.
 * WindowProcedure finds the object and passes each message through WndProc and Dispatch to
 * DefaultHandler. TFont makes its HFONT on demand and keeps a replaced handle until the window has
 * been given the new one, while fonts and colours flow down the parent chain as long as ParentFont
 * or ParentColor holds.
 */
#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include <set>

#include <algorithm>

// A negative TColor has its top bit set and names a system colour whose COLOR_ index is the low
// byte, so clBtnFace becomes GetSysColor(COLOR_BTNFACE); any other value is used as a COLORREF
// unchanged.
COLORREF ColorToRGB(TColor color)
{
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

// --- TFont ---

static int ScreenPixelsPerInch()
{
    // Reads the vertical resolution of the screen's DC.
    HDC dc = GetDC(nullptr);
    int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // Falls back to 96 if the device reports no resolution.
    return ppi > 0 ? ppi : 96;
}

// Starts with a character height of 11 pixels; no HFONT exists until Handle is first called.
TFont::TFont(TWinControl* control)
    : control_(control), name_(L"MS Sans Serif"), height_(-11), color_(clWindowText), handle_(nullptr),
      stale_(nullptr)
{
}

// Both the current handle and one not yet released previous handle belong to the font.
TFont::~TFont()
{
    if (handle_)
        DeleteObject(handle_);
    if (stale_)
        DeleteObject(stale_);
}

void TFont::SetName(const std::wstring& name)
{
    // Setting the same value does nothing, so no font is recreated and the control's ParentFont is
    // kept.
    if (name == name_)
        return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == height_)
        return;
    height_ = height;
    Changed();
}

// Converts the pixel height back to points: at 96 pixels per inch, -MulDiv(-11, 72, 96) rounds
// -8.25 to -8, giving 8.
int TFont::Size() const
{
    return -MulDiv(height_, 72, ScreenPixelsPerInch());
}

// Stores a negative (character) height: at 96 pixels per inch, 8 points give -MulDiv(8, 96, 72) =
// -11, the inverse of Size.
void TFont::SetSize(int points)
{
    SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72));
}

void TFont::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    Changed();
}

// Built lazily from name and height at normal weight; the handle stays cached until a property
// change or Assign moves it to stale_.
HFONT TFont::Handle()
{
    if (!handle_)
        handle_ =
            CreateFontW(height_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name_.c_str());
    return handle_;
}

// Copies the properties without calling Changed, so inheriting a parent's font neither notifies
// the control nor ends its ParentFont. The old handle is parked in stale_ rather than deleted,
// since the window may still be drawing with it; ApplyFontTree frees it after WM_SETFONT has
// passed the new one.
void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    if (handle_)
    {
        if (stale_)
            DeleteObject(stale_);
        stale_ = handle_;
        handle_ = nullptr;
    }
}

// The old handle is kept while the control applies the new font to its window and to the children
// following it, and is deleted only afterwards; with no control the final ReleaseStale frees it
// here.
void TFont::Changed()
{
    if (handle_)
    {
        // A handle already waiting is freed first, so at most one old handle is held.
        if (stale_)
            DeleteObject(stale_);
        stale_ = handle_;
        handle_ = nullptr;
    }
    if (control_)
        control_->FontChanged();
    ReleaseStale();
}

void TFont::ReleaseStale()
{
    if (stale_)
    {
        DeleteObject(stale_);
        stale_ = nullptr;
    }
}

// --- TCanvas ---

static SIZE MeasureText(TWinControl* control, const std::wstring& text)
{
    SIZE size = {0, 0};
    // Uses the control's window DC, or the screen's DC while the control has no window, with the
    // control's font selected; the DC's previous font is restored before it is released.
    HDC dc = GetDC(control->Handle());
    HGDIOBJ old = SelectObject(dc, control->Font()->Handle());
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // For an empty string the height comes from the font's metrics, so TextHeight of an empty
    // string still gives one line's height.
    if (text.empty())
    {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(control->Handle(), dc);
    return size;
}

int TCanvas::TextWidth(const std::wstring& text) const
{
    return MeasureText(control_, text).cx;
}

int TCanvas::TextHeight(const std::wstring& text) const
{
    return MeasureText(control_, text).cy;
}

// --- TWinControl ---

static const wchar_t ControlProperty[] = L"BriskoVclControl";

// Names of window classes registered through RegisterWindowClass; their windows reach their
// control from creation on, while windows of other classes are subclassed after creation.
static std::set<std::wstring>& OwnWindowClasses()
{
    static std::set<std::wstring> names;
    return names;
}

static bool IsOwnWindowClass(const wchar_t* name)
{
    return OwnWindowClasses().count(name) != 0;
}

// Registers each name once per process; a class that already exists is recorded as ours too. On
// any other failure the name stays unrecorded and the next call tries again.
void TWinControl::RegisterWindowClass(const wchar_t* name, UINT classStyle, HICON icon)
{
    if (IsOwnWindowClass(name))
        return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    // Every window of these classes starts in WindowProcedure, which binds it to the control
    // passed in lpCreateParams.
    wc.lpfnWndProc = &TWinControl::WindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        OwnWindowClasses().insert(name);
}

// Created without a window; ParentFont and ParentColor start true, so the control follows its
// parent until told otherwise.
TWinControl::TWinControl(TComponent* AOwner)
    : TComponent(AOwner), handle_(nullptr), defaultProc_(nullptr), parent_(nullptr), left_(0), top_(0),
      width_(0), height_(0), visible_(true), enabled_(true), font_(this), parentFont_(true),
      color_(clBtnFace), parentColor_(true), brush_(nullptr), brushColor_(0), settingBounds_(false)
{
}

TWinControl::~TWinControl()
{
    // Children whose objects outlive this one lose their windows with ours.
    for (TWinControl* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    // Leaves the parent's list so the parent never reaches this destroyed object.
    if (parent_)
        parent_->RemoveControl(this);
    if (handle_)
    {
        // No message may reach the half-destroyed object.
        HWND hwnd = handle_;
        RemovePropW(hwnd, ControlProperty);
        if (defaultProc_)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProc_));
        handle_ = nullptr;
        // DestroyWindow also destroys the child windows; their objects still carry the property
        // and so hear WM_NCDESTROY, which clears their handles.
        DestroyWindow(hwnd);
    }
    if (brush_)
        DeleteObject(brush_);
}

// The property is read only for windows of this process, since a pointer stored by another process
// means nothing here.
TWinControl* TWinControl::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    return static_cast<TWinControl*>(GetPropW(hwnd, ControlProperty));
}

// Moves the control from the old parent's list to the end of the new one's, inherits the parent's
// font while ParentFont holds, then moves the existing window or creates it. Creation does nothing
// while the new parent has no window; the parent's CreateHandle makes it later. Passing null
// detaches the object but leaves an existing window where it is.
void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (!parent_)
        return;
    parent_->controls_.push_back(this);
    if (parentFont_)
        font_.Assign(parent_->font_);
    if (handle_)
    {
        ::SetParent(handle_, parent_->handle_);
        ApplyFontTree();
    }
    else
        CreateHandle();
}

// Bounds come first so that a window created by SetParent starts at its final place and size.
void TWinControl::Place(TWinControl* parent, int left, int top, int width, int height)
{
    SetBounds(left, top, width, height);
    SetParent(parent);
}

void TWinControl::RemoveControl(TWinControl* child)
{
    auto it = std::find(controls_.begin(), controls_.end(), child);
    if (it != controls_.end())
        controls_.erase(it);
}

HWND TWinControl::ParentHandle() const
{
    return parent_ ? parent_->handle_ : nullptr;
}

// The base control is a STATIC child; overrides call this, then change the class or add styles.
void TWinControl::CreateParams(TCreateParams& params)
{
    params.ClassName = L"STATIC";
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    params.ExStyle = 0;
}

void TWinControl::CreateWnd()
{
    TCreateParams params = {};
    CreateParams(params);
    // A child needs its parent's window; a top-level window is owned by the application's window
    // instead.
    bool child = (params.Style & WS_CHILD) != 0;
    HWND parent = child ? ParentHandle() : Application->Handle();
    // With no parent window nothing is created and handle_ stays null, which CreateHandle sees and
    // stops on.
    if (child && !parent)
        return;
    bool own = IsOwnWindowClass(params.ClassName);
    // WS_VISIBLE is added only for child windows; a disabled control gets a disabled window.
    DWORD style = params.Style | (visible_ && child ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED);
    // Child IDs come from one counter shared by all controls, starting at 1000.
    static int nextId = 1000;
    HMENU id = child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr;
    // For our own classes the control rides in lpCreateParams and WindowProcedure sets handle_ at
    // WM_NCCREATE; system classes get null and are bound below.
    HWND hwnd = CreateWindowExW(params.ExStyle, params.ClassName, text_.c_str(), style, left_, top_, width_,
                                WindowHeight(), parent, id, GetModuleHandleW(nullptr), own ? this : nullptr);
    if (!hwnd)
        throw Exception(L"Error creating window");
    // A system control is subclassed only after creation, so its creation messages reach its class
    // procedure alone; defaultProc_ keeps that procedure for DefaultHandler.
    if (!own)
    {
        handle_ = hwnd;
        SetPropW(hwnd, ControlProperty, this);
        defaultProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::WindowProcedure)));
    }
}

void TWinControl::DestroyWnd() {}

// Returns early if the window exists or could not be made, so it can be called again once the
// parent has a window. The font is applied before the children's windows are made.
void TWinControl::CreateHandle()
{
    if (handle_)
        return;
    CreateWnd();
    if (!handle_)
        return;
    ApplyFont();
    // Iterates over a copy, so controls added to or removed from the list while a child's window
    // is made do not disturb the loop.
    for (TWinControl* child : std::vector<TWinControl*>(controls_))
        child->CreateHandle();
}

// Remembers the window before this one in Z order, detaches and destroys the window (the
// children's windows go with it and their WM_NCDESTROY clears their handles), then builds it and
// the children's again.
void TWinControl::RecreateWnd()
{
    if (!handle_)
        return;
    HWND previous = GetWindow(handle_, GW_HWNDPREV);
    DestroyWnd();
    // The children's windows go with ours (their objects stay and get new windows below).
    HWND hwnd = handle_;
    RemovePropW(hwnd, ControlProperty);
    if (defaultProc_)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProc_));
    handle_ = nullptr;
    defaultProc_ = nullptr;
    DestroyWindow(hwnd);
    CreateHandle();
    // A recreated child returns to its old Z position, right after the window that preceded it, or
    // to the top if none did.
    if (handle_ && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD))
        SetWindowPos(handle_, previous ? previous : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The bounds are stored first so they hold with or without a window; the window is given
// WindowHeight, which a control may make differ from Height.
void TWinControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_)
    {
        // settingBounds_ is true only while SetWindowPos runs, including the messages it sends
        // synchronously.
        settingBounds_ = true;
        SetWindowPos(handle_, nullptr, left, top, width, WindowHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        settingBounds_ = false;
    }
    BoundsChanged();
}

// Without a window the client size falls back to the stored bounds.
int TWinControl::ClientWidth() const
{
    RECT r;
    if (handle_ && GetClientRect(handle_, &r))
        return r.right - r.left;
    return width_;
}

int TWinControl::ClientHeight() const
{
    RECT r;
    if (handle_ && GetClientRect(handle_, &r))
        return r.bottom - r.top;
    return height_;
}

// With a window the text is read back from it, since the user may have edited it; Caption returns
// text_, what was last set.
std::wstring TWinControl::Text() const
{
    if (!handle_)
        return text_;
    int length = GetWindowTextLengthW(handle_);
    // One extra character holds the terminator; the result is cut to the count actually copied, or
    // to empty on failure.
    std::wstring text(length + 1, L'\0');
    int got = GetWindowTextW(handle_, &text[0], length + 1);
    text.resize(got > 0 ? got : 0);
    return text;
}

// text_ is kept even without a window and becomes the window's text at creation.
void TWinControl::SetText(const std::wstring& text)
{
    text_ = text;
    if (handle_)
        SetWindowTextW(handle_, text.c_str());
    TextChanged();
}

void TWinControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    ShowingChanged();
}

// SW_SHOWNA shows the window without activating it.
void TWinControl::ShowingChanged()
{
    if (handle_)
        ShowWindow(handle_, visible_ ? SW_SHOWNA : SW_HIDE);
}

// Walks up the parents: a visible control inside a hidden panel is not showing.
bool TWinControl::Showing() const
{
    return visible_ && (!parent_ || parent_->Showing());
}

// No early return, so the window is updated even when the value is unchanged.
void TWinControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (handle_)
        EnableWindow(handle_, enabled);
}

// Turning ParentFont on copies the parent's font at once and passes it down; turning it off keeps
// the current font.
void TWinControl::SetParentFont(bool parentFont)
{
    parentFont_ = parentFont;
    if (parentFont_ && parent_)
    {
        font_.Assign(parent_->font_);
        ApplyFontTree();
    }
}

// Reached from TFont::Changed on any change of the font's properties, so the control stops
// following its parent's font.
void TWinControl::FontChanged()
{
    parentFont_ = false;
    ApplyFontTree();
}

// Gives the window the new font before releasing the old handle, then copies the font into each
// child that follows this one and recurses; a child with its own font is skipped together with its
// descendants.
void TWinControl::ApplyFontTree()
{
    if (handle_)
        ApplyFont();
    font_.ReleaseStale();
    for (TWinControl* child : controls_)
        if (child->parentFont_)
        {
            child->font_.Assign(font_);
            child->ApplyFontTree();
        }
}

void TWinControl::ApplyFont()
{
    if (handle_)
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
}

// Resolved up the chain of parents on every call, so a parent's colour change is seen by the
// children still following it.
TColor TWinControl::Color() const
{
    return parentColor_ && parent_ ? parent_->Color() : color_;
}

// Setting a colour ends ParentColor.
void TWinControl::SetColor(TColor color)
{
    color_ = color;
    parentColor_ = false;
    Invalidate();
}

// Turning ParentColor off brings back the control's own color_, which is kept while it follows the
// parent.
void TWinControl::SetParentColor(bool parentColor)
{
    parentColor_ = parentColor;
    Invalidate();
}

void TWinControl::SetFocus()
{
    if (handle_)
        ::SetFocus(handle_);
}

bool TWinControl::Focused() const
{
    return handle_ && GetFocus() == handle_;
}

// Marks the whole window, frame and children included, for painting later.
void TWinControl::Invalidate()
{
    if (handle_)
        RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Like Invalidate, but erases and paints before returning.
void TWinControl::Repaint()
{
    if (handle_)
        RedrawWindow(handle_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}

// Returns 0 when there is no window.
LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return handle_ ? SendMessageW(handle_, msg, wParam, lParam) : 0;
}

// The brush is cached and recreated only when the resolved RGB changes, as after the parent's
// colour or a system colour changed.
HBRUSH TWinControl::BackgroundBrush()
{
    COLORREF rgb = ColorToRGB(Color());
    if (!brush_ || brushColor_ != rgb)
    {
        if (brush_)
            DeleteObject(brush_);
        brush_ = CreateSolidBrush(rgb);
        brushColor_ = rgb;
    }
    return brush_;
}

void TWinControl::FillBackground(HDC dc)
{
    RECT r;
    GetClientRect(handle_, &r);
    FillRect(dc, &r, BackgroundBrush());
}

// Text in the font's colour on the control's background colour, with the matching brush.
HBRUSH TWinControl::CtlColor(HDC dc)
{
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    return BackgroundBrush();
}

// GetKeyState is negative while the key or button is down.
TShiftState TWinControl::KeyShiftState()
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        shift |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        shift |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        shift |= ssMiddle;
    return shift;
}

// The handler may change Key: 0 swallows the message with result 0, any other value goes on to the
// default procedure in place of the original.
void TWinControl::DoKeyUp(TMessage& Message, const TKeyEvent& handler)
{
    if (handler)
    {
        WORD key = static_cast<WORD>(Message.WParam);
        handler(this, key, KeyShiftState());
        if (key == 0)
        {
            Message.Result = 0;
            return;
        }
        Message.WParam = key;
    }
    DefaultHandler(Message);
}

void TWinControl::WndProc(TMessage& Message)
{
    Dispatch(Message);
}

void TWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    // Notifications from child controls carry the child's window in lParam and the code in the
    // high word of wParam; menu and accelerator commands carry no window and fall through to the
    // default procedure.
    case WM_COMMAND:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(Message.LParam)))
            if (child != this)
            {
                child->CommandNotify(HIWORD(Message.WParam));
                Message.Result = 0;
                return;
            }
        break;
    // A child's NotifyNotify returning false leaves the notification to the default procedure.
    case WM_NOTIFY:
    {
        NMHDR* header = reinterpret_cast<NMHDR*>(Message.LParam);
        if (TWinControl* child = FromHandle(header->hwndFrom))
            if (child != this)
            {
                LRESULT result = 0;
                if (child->NotifyNotify(header, result))
                {
                    Message.Result = result;
                    return;
                }
            }
        break;
    }
    // A child's colours are asked of the child; a null brush leaves the class default.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(Message.LParam)))
            if (child != this)
                if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(Message.WParam)))
                {
                    Message.Result = reinterpret_cast<LRESULT>(brush);
                    return;
                }
        break;
    // Windows of our own classes are erased with the control's background colour; subclassed
    // system controls erase as their class does.
    case WM_ERASEBKGND:
        if (OwnClass())
        {
            FillBackground(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 1;
            return;
        }
        break;
    }
    DefaultHandler(Message);
}

// Without a window Result keeps its value; a subclassed control gets its class's procedure, our
// own classes DefWindowProcW.
void TWinControl::DefaultHandler(TMessage& Message)
{
    if (!handle_)
        return;
    Message.Result = defaultProc_
                         ? CallWindowProcW(defaultProc_, handle_, Message.Msg, Message.WParam, Message.LParam)
                         : DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}

// Binds our own windows at WM_NCCREATE from lpCreateParams; messages before that, and those of
// windows with no control, go to DefWindowProcW.
LRESULT CALLBACK TWinControl::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = FromHandle(hwnd);
    if (!control && msg == WM_NCCREATE)
    {
        control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (control)
        {
            control->handle_ = hwnd;
            SetPropW(hwnd, ControlProperty, control);
        }
    }
    if (!control)
        return DefWindowProcW(hwnd, msg, wParam, lParam);

    TMessage message = {msg, wParam, lParam, 0};
    // Exceptions are reported by the application instead of unwinding through Windows.
    try
    {
        control->WndProc(message);
    }
    catch (const Exception& e)
    {
        Application->ShowException(e);
    }
    catch (...)
    {
        Application->ShowException(Exception(L""));
    }
    // After WM_NCDESTROY the window is gone: the property and original procedure are removed and
    // the handles cleared, so the object knows it has no window.
    if (msg == WM_NCDESTROY)
    {
        RemovePropW(hwnd, ControlProperty);
        if (control->defaultProc_)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->defaultProc_));
        control->handle_ = nullptr;
        control->defaultProc_ = nullptr;
    }
    return message.Result;
}
