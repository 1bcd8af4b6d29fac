/*
 * Implements the top-level forms and the application object on Win32. The first form constructor
 * calls TApplication::Initialize, which creates a hidden zero-size application window that holds
 * the taskbar button. Each form then registers its own window class and creates its window without
 * showing it. Run and ShowModal both drive HandleMessage: keyboard messages meant for a form go
 * through IsDialogMessageW, and the rest are dispatched to the form's Dispatch or to the
 * application's WindowProcedure, where the hooks run before the default handling. Terminate posts
 * WM_QUIT, and only taking that message from the queue sets terminated_, which ends Run's loop and
 * cancels a modal loop.
 */
#include "vcl/Forms.h"

#include "vcl/Prompts.h"
#include "vcl/SysUtils.h"

#include <commctrl.h>

#include <cstdlib>

// --- TCustomForm ---

TCustomForm::TCustomForm(TComponent* AOwner, const char* windowClassName)
    : TWinControl(AOwner), className_(WideFromAnsi(windowClassName)), position_(poDesigned),
      borderIcons_(biSystemMenu | biMinimize | biMaximize), borderStyle_(bsSizeable), modalResult_(mrNone),
      modal_(false), activating_(false), activations_(0), focused_(nullptr)
{
    // Must come first: the window class registered below uses Application->Icon(), which
    // Initialize loads. Once the application window exists, later calls return at once.
    Application->Initialize();
    visible_ = false;
    parentColor_ = false;
    parentFont_ = false;
    color_ = clBtnFace;
    SetBounds(0, 0, 320, 240);
    // CS_DBLCLKS lets the form's window class receive double-click messages.
    RegisterWindowClass(className_.c_str(), CS_DBLCLKS, Application->Icon());
    CreateHandle();
}

TCustomForm::~TCustomForm()
{
    // Clears the application's pointer so that Run, Close and ActivationTarget never reach a
    // destroyed form.
    if (Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    // Style is assigned, not combined, so the base class's style bits are replaced. For example,
    // bsDialog with biSystemMenu | biMinimize yields WS_CAPTION | WS_DLGFRAME | WS_SYSMENU with no
    // minimise box.
    params.ClassName = className_.c_str();
    params.ExStyle = WS_EX_CONTROLPARENT;
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (borderStyle_)
    {
    case bsNone:
        params.Style |= WS_POPUP;
        break;
    case bsSingle:
        params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        params.Style |= WS_CAPTION | WS_DLGFRAME;
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    // Minimise and maximise boxes exist only beside a system menu.
    if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu))
    {
        params.Style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog)
        {
            if (borderIcons_ & biMinimize)
                params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & biMaximize)
                params.Style |= WS_MAXIMIZEBOX;
        }
    }
}

void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (handle_ && Application->Icon())
    {
        // Both sizes are set so that the title bar (small) and the task switcher (big) show the
        // application's icon.
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Application->Icon()));
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Application->Icon()));
    }
}

// Recomputes the frame of an existing window from CreateParams and replaces only the frame bits,
// so bits outside that mask, such as WS_VISIBLE and WS_CLIPCHILDREN, survive.
void TCustomForm::ApplyFrame()
{
    if (!handle_)
        return;
    TCreateParams params = {};
    CreateParams(params);
    LONG style = GetWindowLongW(handle_, GWL_STYLE);
    const LONG frame = WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME | WS_SYSMENU |
                       WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    style = (style & ~frame) | (static_cast<LONG>(params.Style) & frame);
    SetWindowLongW(handle_, GWL_STYLE, style);
    LONG exStyle = GetWindowLongW(handle_, GWL_EXSTYLE);
    exStyle = (exStyle & ~WS_EX_DLGMODALFRAME) | (static_cast<LONG>(params.ExStyle) & WS_EX_DLGMODALFRAME);
    SetWindowLongW(handle_, GWL_EXSTYLE, exStyle);
    // SWP_FRAMECHANGED makes Windows recompute the non-client area. settingBounds_ makes the
    // WM_WINDOWPOSCHANGING handler skip OnCanResize for this internal change.
    settingBounds_ = true;
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    settingBounds_ = false;
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    ApplyFrame();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    ApplyFrame();
}

void TCustomForm::SetPosition(TPosition position)
{
    position_ = position;
    ApplyPosition();
}

void TCustomForm::ApplyPosition()
{
    int areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
    switch (position_)
    {
    case poDesigned:
        return;
    case poDesktopCenter:
        areaLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
        areaTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
        areaWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        areaHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        break;
    case poScreenCenter:
        areaWidth = GetSystemMetrics(SM_CXSCREEN);
        areaHeight = GetSystemMetrics(SM_CYSCREEN);
        break;
    }
    // For example, poScreenCenter on a 1920x1080 screen with a 320x240 form gives left
    // (1920-320)/2 = 800 and top (1080-240)/2 = 420. The virtual-screen origin can be negative
    // when a monitor lies left of or above the primary one, and a form larger than the area gets a
    // negative offset.
    SetBounds(areaLeft + (areaWidth - Width()) / 2, areaTop + (areaHeight - Height()) / 2, Width(), Height());
}

void TCustomForm::ShowingChanged()
{
    if (!handle_)
        return;
    if (visible_)
    {
        // Reapplied at every showing, so a form resized since it was created is centred again.
        ApplyPosition();
        ShowWindow(handle_, SW_SHOWNORMAL);
        SetForegroundWindow(handle_);
    }
    else
        ShowWindow(handle_, SW_HIDE);
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoActivate()
{
    // An activation inside the handler (a message box closing, say) does not run it again.
    if (activating_)
        return;
    activating_ = true;
    // ShowModal compares this counter before and after Show to learn whether the showing already
    // ran OnActivate.
    ++activations_;
    try
    {
        if (OnActivate)
            OnActivate(this);
    }
    catch (...)
    {
        // Resets the guard on a throw, so an exception from OnActivate does not block every later
        // activation.
        activating_ = false;
        throw;
    }
    activating_ = false;
}

void TCustomForm::Close()
{
    if (modal_)
    {
        // Only the result is set. ShowModal's loop then calls CloseModal, which consults
        // CloseQuery and OnClose.
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    // For the main form, every action except caNone ends the application. For other forms, any
    // action other than caMinimize hides the form.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caMinimize)
        ShowWindow(handle_, SW_MINIMIZE);
    else
        Hide();
}

void TCustomForm::CloseModal()
{
    // If CloseQuery refuses or OnClose sets caNone, modalResult_ goes back to mrNone so the modal
    // loop keeps running.
    TCloseAction action = CloseQuery() ? caHide : caNone;
    if (action != caNone && OnClose)
        OnClose(this, action);
    if (action == caNone)
        modalResult_ = mrNone;
}

namespace
{
struct TaskWindows
{
    // The modal form itself, which must stay enabled.
    HWND except;
    // Only the windows this showing disabled, so windows that were already disabled stay disabled
    // afterwards.
    std::vector<HWND> disabled;
};

BOOL CALLBACK DisableTaskWindow(HWND hwnd, LPARAM data)
{
    TaskWindows* windows = reinterpret_cast<TaskWindows*>(data);
    // Only visible, enabled top-level windows of this thread are disabled. Returning TRUE
    // continues the enumeration.
    if (hwnd != windows->except && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
    {
        EnableWindow(hwnd, FALSE);
        windows->disabled.push_back(hwnd);
    }
    return TRUE;
}
} // namespace

int TCustomForm::ShowModal()
{
    if (visible_ || modal_ || !enabled_)
        throw Exception(L"Cannot make a visible window modal");
    // Remembered so that activation can return to this window when the showing ends.
    HWND activeBefore = GetActiveWindow();
    TaskWindows windows = {handle_, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableTaskWindow, reinterpret_cast<LPARAM>(&windows));
    modal_ = true;
    modalResult_ = mrNone;
    // Shared by the normal and exception paths. IsWindow guards against windows destroyed while
    // the loop ran.
    auto restore = [&]()
    {
        modal_ = false;
        for (HWND hwnd : windows.disabled)
            if (IsWindow(hwnd))
                EnableWindow(hwnd, TRUE);
        Hide();
        if (activeBefore && activeBefore != handle_ && IsWindow(activeBefore) &&
            IsWindowVisible(activeBefore))
            SetActiveWindow(activeBefore);
    };
    try
    {
        int activationsBefore = activations_;
        Show(); // activates the form: OnActivate runs here
        // A program in the background may not take the foreground; the form still becomes the
        // active window of its thread, and its OnActivate (which may run the whole job) runs once.
        if (activations_ == activationsBefore && GetActiveWindow() != handle_)
            SetActiveWindow(handle_);
        if (activations_ == activationsBefore)
            DoActivate();
        for (;;)
        {
            // Quitting the application cancels the modal showing. CloseModal can still refuse.
            if (Application->Terminated())
                modalResult_ = mrCancel;
            if (modalResult_ != mrNone)
            {
                CloseModal();
                if (modalResult_ != mrNone)
                    break;
            }
            Application->HandleMessage();
        }
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
    // restore leaves modalResult_ untouched, so the result that CloseModal kept is returned.
    return modalResult_;
}

void TCustomForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg)
    {
    case WM_ACTIVATE:
        if (LOWORD(Message.WParam) == WA_INACTIVE)
        {
            // On deactivation, the focused child is remembered so that reactivation gives it the
            // focus again.
            HWND focus = GetFocus();
            if (focus && IsChild(handle_, focus))
                focused_ = focus;
            DefaultHandler(Message);
            return;
        }
        DefaultHandler(Message);
        // Otherwise the focus goes to the first WS_TABSTOP control, if there is one.
        if (focused_ && IsWindow(focused_) && IsChild(handle_, focused_))
            ::SetFocus(focused_);
        else if (HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE))
            ::SetFocus(first);
        // A nonzero high word means the form is minimised while it is activated; OnActivate does
        // not run then.
        if (!HIWORD(Message.WParam))
            DoActivate();
        return;
    // Routing the close box through Close respects modal showing and OnClose. Returning without
    // DefaultHandler keeps the window from being destroyed.
    case WM_CLOSE:
        Close();
        Message.Result = 0;
        return;
    case WM_SYSCOMMAND:
        // The main form minimises the whole application (its window holds the taskbar button).
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this)
        {
            SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            Message.Result = 0;
            return;
        }
        break;
    case WM_WINDOWPOSCHANGING:
    {
        WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        // Only real size changes are offered to OnCanResize: internal SetWindowPos calls, moves, a
        // minimised window and an unchanged size are skipped. A refusal puts back the current
        // width and height.
        if (!settingBounds_ && !(pos->flags & SWP_NOSIZE) && !IsIconic(handle_) && OnCanResize &&
            (pos->cx != Width() || pos->cy != Height()))
        {
            int width = pos->cx, height = pos->cy;
            bool resize = true;
            OnCanResize(this, width, height, resize);
            if (resize)
            {
                pos->cx = width;
                pos->cy = height;
            }
            else
            {
                pos->cx = Width();
                pos->cy = Height();
            }
        }
        break;
    }
    case WM_WINDOWPOSCHANGED:
    {
        RECT r;
        // Skipped while minimised, so the cached bounds keep the restored size rather than the
        // minimised position.
        if (!IsIconic(handle_) && GetWindowRect(handle_, &r))
        {
            left_ = r.left;
            top_ = r.top;
            width_ = r.right - r.left;
            height_ = r.bottom - r.top;
        }
        break;
    }
    }
    TWinControl::Dispatch(Message);
}

std::string TForm::Caption() const
{
    return AnsiFromWide(TWinControl::Caption());
}

void TForm::SetCaption(const std::string& caption)
{
    TWinControl::SetCaption(WideFromAnsi(caption));
}

// --- TApplication ---

static BOOL CALLBACK FirstResourceName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found)
{
    std::string& text = *reinterpret_cast<std::string*>(found);
    // Numeric IDs become "#123", the string form LoadIconA accepts for an integer resource.
    // Returning FALSE stops the enumeration after the first name.
    text = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name;
    return FALSE;
}

static TApplication applicationObject;
TApplication* Application = &applicationObject;

TApplication::TApplication()
    : TComponent(nullptr), handle_(nullptr), icon_(nullptr), mainForm_(nullptr), showMainForm_(true),
      terminated_(false), nextHookId_(1)
{
}

TApplication::~TApplication()
{
    Done();
}

// The forms go before the program's other static objects, which their destructors may still use.
static void DoneApplication()
{
    Application->Done();
}

void TApplication::Done()
{
    DestroyComponents();
    mainForm_ = nullptr;
    if (handle_)
        DestroyWindow(handle_);
    handle_ = nullptr;
}

void TApplication::Initialize()
{
    if (handle_)
        return;
    // The handle_ guard above means this is registered again only if an earlier window creation
    // failed.
    std::atexit(DoneApplication);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                          ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                          ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Tries the resource named MAINICON first, then the first icon group, then the stock
    // application icon.
    icon_ = LoadIconA(instance, "MAINICON");
    if (!icon_)
    {
        // Otherwise the program file's first icon, the one the shell shows for it.
        std::string first;
        EnumResourceNamesA(instance, reinterpret_cast<LPCSTR>(RT_GROUP_ICON), FirstResourceName,
                           reinterpret_cast<LONG_PTR>(&first));
        if (!first.empty())
            icon_ = LoadIconA(instance, first.c_str());
    }
    if (!icon_)
        icon_ = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    if (title_.empty())
    {
        // The program file's name without its extension, until a title is set.
        std::string name = ExeName();
        // For example, "C:\Tools\app.v2.exe" gives "app.v2.exe" after the last separator, then
        // "app.v2" after removing the text from the last dot.
        size_t slash = name.find_last_of("\\/:");
        name = name.substr(slash == std::string::npos ? 0 : slash + 1);
        size_t dot = name.rfind('.');
        title_ = dot == std::string::npos ? name : name.substr(0, dot);
    }

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TApplication::WindowProcedure;
    wc.hInstance = instance;
    wc.hIcon = icon_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"TApplication";
    RegisterClassExW(&wc);
    // A window without size in the middle of the screen: it holds the taskbar button and owns the forms.
    handle_ = CreateWindowExW(0, L"TApplication", WideFromAnsi(title_).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                              nullptr, nullptr, instance, this);
    if (handle_)
    {
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
}

void TApplication::SetTitle(const std::string& title)
{
    // Before Initialize the title is only stored, and Initialize then keeps it instead of using
    // the file name.
    title_ = title;
    if (handle_)
        SetWindowTextA(handle_, title.c_str());
}

std::string TApplication::ExeName() const
{
    char path[MAX_PATH + 1] = {};
    // The buffer is zero-filled and one char longer than the size passed. The length excludes the
    // terminator, and a longer path is cut to MAX_PATH characters.
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

void TApplication::FormCreated(TCustomForm* form)
{
    // Runs after the constructor has finished, so OnCreate sees all the components it built.
    form->DoCreate();
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::Run()
{
    if (mainForm_ && showMainForm_)
    {
        // The application window is shown first without activation, so the taskbar button exists
        // before the main form appears.
        ShowWindow(handle_, SW_SHOWNOACTIVATE);
        mainForm_->Show();
    }
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate()
{
    // terminated_ is not set here; it is set only when ProcessMessage takes the WM_QUIT from the
    // queue.
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage()
{
    MSG msg;
    // Returns false only when the queue is empty; WM_QUIT counts as handled.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT)
    {
        terminated_ = true;
        return true;
    }
    // Tab, arrow keys, Enter and Space move between and press the controls of a form.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
    {
        // GA_ROOT finds the form from a child control's message. Top-level windows that are not
        // forms get the usual translation.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && dynamic_cast<TCustomForm*>(TWinControl::FromHandle(root)) && IsDialogMessageW(root, &msg))
            return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage())
    {
    }
}

void TApplication::HandleMessage()
{
    // WaitMessage blocks until new input arrives, so the loops do not spin while idle.
    if (!ProcessMessage())
        WaitMessage();
}

void TApplication::Minimize()
{
    if (handle_ && !IsIconic(handle_))
        ShowWindow(handle_, SW_MINIMIZE);
}

void TApplication::Restore()
{
    if (handle_ && IsIconic(handle_))
        ShowWindow(handle_, SW_RESTORE);
}

int TApplication::HookMainWindow(TWindowHook hook)
{
    // Ids start at 1 and are never reused, so a stale id cannot remove another hook.
    int id = nextHookId_++;
    hooks_.push_back({id, std::move(hook)});
    return id;
}

void TApplication::UnhookMainWindow(int id)
{
    // An unknown id is ignored.
    for (auto it = hooks_.begin(); it != hooks_.end(); ++it)
        if (it->id == id)
        {
            hooks_.erase(it);
            return;
        }
}

void TApplication::ShowException(const Exception& e)
{
    std::wstring text = e.Message();
    // For example, "File not found" becomes "File not found.", while an empty message stays empty.
    if (!text.empty() && text.back() != L'.' && text.back() != L'!' && text.back() != L'?')
        text += L'.';
    UserMessageBoxW(nullptr, text.c_str(), WideFromAnsi(title_).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

HWND TApplication::ActivationTarget() const
{
    // The first visible modal form in component order wins, then the main form if it is visible
    // and enabled, otherwise null.
    for (int i = 0; i < ComponentCount(); ++i)
        if (TCustomForm* form = dynamic_cast<TCustomForm*>(Components(i)))
            if (form->Modal() && form->Handle() && IsWindowVisible(form->Handle()))
                return form->Handle();
    if (mainForm_ && mainForm_->Handle() && IsWindowVisible(mainForm_->Handle()) &&
        IsWindowEnabled(mainForm_->Handle()))
        return mainForm_->Handle();
    return nullptr;
}

LRESULT CALLBACK TApplication::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE arrives inside CreateWindowExW before it returns, so handle_ is set here for the
    // creation messages. Messages that arrive earlier go straight to DefWindowProcW.
    if (msg == WM_NCCREATE)
        Application->handle_ = hwnd;
    if (hwnd != Application->handle_)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    TMessage message = {msg, wParam, lParam, 0};
    // Exceptions are caught so they never unwind through the system's message dispatch; the error
    // box shows them instead.
    try
    {
        Application->WndProc(message);
    }
    catch (const Exception& e)
    {
        Application->ShowException(e);
    }
    catch (...)
    {
        Application->ShowException(Exception(L""));
    }
    return message.Result;
}

void TApplication::WndProc(TMessage& Message)
{
    // Iterates over a copy, so a hook that hooks or unhooks during the call cannot invalidate the
    // iteration.
    for (const Hook& hook : std::vector<Hook>(hooks_))
        if (hook.hook(Message))
            return;
    switch (Message.Msg)
    {
    case WM_SYSCOMMAND:
        switch (Message.WParam & 0xFFF0)
        {
        case SC_MINIMIZE:
            Minimize();
            return;
        case SC_RESTORE:
            Restore();
            return;
        // A close from the taskbar button is routed to the main form's Close, which can end the
        // application.
        case SC_CLOSE:
            if (mainForm_)
                mainForm_->Close();
            return;
        }
        break;
    case WM_CLOSE:
        if (mainForm_)
            mainForm_->Close();
        return;
    case WM_SIZE:
        // The forms disappear with the minimised application and come back with it.
        if (Message.WParam == SIZE_MINIMIZED)
            ShowOwnedPopups(handle_, FALSE);
        else if (Message.WParam == SIZE_RESTORED)
            ShowOwnedPopups(handle_, TRUE);
        break;
    case WM_SETFOCUS:
        // The application window passes its activation on to the form in front.
        PostMessageW(handle_, ActivateMessage, 0, 0);
        break;
    case ActivateMessage:
        // Does nothing if another window took the activation before this posted message arrived.
        if (GetActiveWindow() == handle_ || GetForegroundWindow() == handle_)
            if (HWND target = ActivationTarget())
                SetForegroundWindow(target);
        return;
    }
    Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}
