// Forms and the application object.
#pragma once

#include "vcl/Controls.h"

#include <cstring>
#include <new>
#include <string>

enum TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

enum TPosition
{
    poDesigned,
    poDesktopCenter,
    poScreenCenter
};

enum TFormBorderStyle
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog
};

using TBorderIcons = unsigned;
const TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;

using TModalResult = int;
const TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// A top-level window of its own window class, named after the form class ("TMainForm"), owned by
// the application window (which holds the taskbar button). The window is created, hidden, by the
// constructor; the derived form's constructor then creates its components.
class TCustomForm : public TWinControl
{
public:
    TCustomForm(TComponent* AOwner, const char* windowClassName);
    ~TCustomForm() override;

    void SetPosition(TPosition position); // applied at once and at every showing
    TPosition Position() const { return position_; }
    void SetBorderIcons(TBorderIcons icons);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }

    // Shows the form modally: the other windows of the program are disabled (their timers and
    // the messages sent to them still run), the form is shown and activated (its OnActivate runs
    // inside the showing), then a message loop runs until ModalResult is set, which Close does.
    // A close that arrived while OnActivate ran ends the showing as soon as the handler returns.
    int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Modal() const { return modal_; }

    // Closes the form: a modal form ends its showing; otherwise OnClose decides; the main form
    // ends the application's run.
    void Close();

    TNotifyEvent OnActivate;
    TNotifyEvent OnCreate; // runs after the constructor (TApplication::CreateForm)
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCanResizeEvent OnCanResize;

    void Dispatch(TMessage& Message) override;
    void DoCreate(); // runs OnCreate; called once by the form creation

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ShowingChanged() override;
    virtual bool CloseQuery() { return true; }

private:
    void ApplyPosition();
    void ApplyFrame();
    void CloseModal();
    void DoActivate();

    std::wstring className_;
    TPosition position_;
    TBorderIcons borderIcons_;
    TFormBorderStyle borderStyle_;
    TModalResult modalResult_;
    bool modal_;
    bool activating_;
    int activations_; // OnActivate runs so far, to see whether a showing activated the form
    HWND focused_;    // the control that had the focus when the form was last deactivated
};

// The class library's form: its caption is 8-bit text (system ANSI code page).
class TForm : public TCustomForm
{
public:
    TForm(TComponent* AOwner, const char* windowClassName) : TCustomForm(AOwner, windowClassName) {}
    std::string Caption() const;
    void SetCaption(const std::string& caption);
};

// The Unicode form: its caption is UTF-16.
class TTntForm : public TForm
{
public:
    TTntForm(TComponent* AOwner, const char* windowClassName) : TForm(AOwner, windowClassName) {}
    std::wstring Caption() const { return TWinControl::Caption(); }
    void SetCaption(const std::wstring& caption) { TWinControl::SetCaption(caption); }
};

class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    // Creates the hidden application window (class "TApplication", text Title) and prepares the
    // common controls and COM for the shell dialogs.
    void Initialize();
    // Frees the forms and the application window; runs when the program exits.
    void Done();

    std::string Title() const { return title_; } // 8-bit text, system ANSI code page
    void SetTitle(const std::string& title);
    std::string ExeName() const; // full 8-bit path of the program file
    HWND Handle() const { return handle_; }
    HICON Icon() const { return icon_; } // the program's icon MAINICON (or the system's default)

    // Form creation: the form pointer is set first (zero-filled memory), then the constructor
    // runs, then OnCreate. The first form created becomes the main form. The application owns
    // and frees the forms.
    template <class T> void CreateForm(T*& reference)
    {
        void* memory = ::operator new(sizeof(T));
        std::memset(memory, 0, sizeof(T));
        reference = static_cast<T*>(memory);
        try
        {
            new (memory) T(this);
        }
        catch (...)
        {
            ::operator delete(memory);
            reference = nullptr;
            throw;
        }
        FormCreated(reference);
    }
    TCustomForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool show) { showMainForm_ = show; }

    // The message loop: shows the main form, then handles messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages(); // handles every pending message, then returns
    void HandleMessage();   // handles one message, waiting for one if none is pending

    // Minimises the application (its forms disappear with the application window) and restores it.
    void Minimize();
    void Restore();
    // The window that activating the application activates: a modal form, else the main form.
    HWND ActivationTarget() const;

    // A hook sees each message of the application window first; true: handled, no further.
    using TWindowHook = std::function<bool(TMessage& Message)>;
    int HookMainWindow(TWindowHook hook); // returns a number for UnhookMainWindow
    void UnhookMainWindow(int id);

    // The standard error box: the exception's message (with a final "." added when it does not end
    // in one), the title, OK and an error icon.
    void ShowException(const Exception& e);

private:
    void FormCreated(TCustomForm* form);
    bool ProcessMessage();
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void WndProc(TMessage& Message);
    static const UINT ActivateMessage = WM_APP + 0x100;

    HWND handle_;
    HICON icon_;
    std::string title_;
    TCustomForm* mainForm_;
    bool showMainForm_;
    bool terminated_;
    struct Hook
    {
        int id;
        TWindowHook hook;
    };
    std::vector<Hook> hooks_;
    int nextHookId_;

    friend class TCustomForm;
};

extern TApplication* Application;
