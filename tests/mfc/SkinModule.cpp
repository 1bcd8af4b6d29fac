/*
 * Helpers for the window-layer tests. SkinModule copies the test resource library into a temporary
 * folder unique to the process and instance. It writes any bitmaps added with AddBitmap into that
 * copy, then loads the copy and makes it the resource handle, so AddBitmap calls must come before
 * Load. Canvas is a 32-bit top-down DIB section with a memory DC, which CaptureClient fills from a
 * window so the tests can read its pixels. ParentWindow makes a visible popup painted in a chosen
 * colour. MessageBoxAnswers installs a process-wide hook that records each box under a mutex and
 * gives a fixed answer.
 */
#include "tests/mfc/SkinModule.h"

#include "tests/support/TestFiles.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace mfctest
{

namespace
{

// Keeps the trailing backslash. If the path has no backslash, npos + 1 wraps to 0 and the result
// is empty.
std::string ExeFolder()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

// A packed DIB as a bitmap resource holds it: the header, then bottom-up rows of 24-bit pixels
// padded to 4 bytes.
std::string MakeDib24(int width, int height, const PixelFn& pixel)
{
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = static_cast<DWORD>(stride * height);
    std::string dib(reinterpret_cast<const char*>(&bih), sizeof(bih));
    // A positive biHeight means bottom-up, so the bottom image row is written first.
    for (int row = height - 1; row >= 0; --row)
    {
        std::string line(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < width; ++x)
        {
            COLORREF c = pixel(x, row);
            // DIB pixels are stored blue, green, red, the reverse of the COLORREF channel order.
            line[x * 3 + 0] = static_cast<char>(GetBValue(c));
            line[x * 3 + 1] = static_cast<char>(GetGValue(c));
            line[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        dib += line;
    }
    return dib;
}

// Each SkinModule gets the next number, so two in one process never share a folder.
int g_moduleCount = 0;

} // namespace

SkinModule::SkinModule()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "mfcskin" + std::to_string(::GetCurrentProcessId()) + "_" +
              std::to_string(++g_moduleCount) + "\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    path_ = folder_ + "skin.dll";
    // The copy keeps resource updates away from the built library. FALSE lets the copy overwrite
    // an existing file.
    if (!::CopyFileA((ExeFolder() + "mfc_test_skin.dll").c_str(), path_.c_str(), FALSE))
        throw std::runtime_error("mfc_test_skin.dll is missing beside the test");
}

SkinModule::~SkinModule()
{
    if (module_)
    {
        // The resource handle is cleared before the library is freed, so it never names an
        // unloaded module.
        AfxSetResourceHandle(nullptr);
        ::FreeLibrary(module_);
    }
    testsupport::RemoveTree(testsupport::Widen(folder_));
}

void SkinModule::AddBitmap(UINT id, int width, int height, const PixelFn& pixel)
{
    bitmaps_.emplace_back(id, MakeDib24(width, height, pixel));
}

HINSTANCE SkinModule::Load()
{
    if (!bitmaps_.empty())
    {
        // FALSE keeps the copy's existing resources, such as the dialog template, and only adds
        // the bitmaps.
        HANDLE update = ::BeginUpdateResourceA(path_.c_str(), FALSE);
        if (!update)
            throw std::runtime_error("BeginUpdateResource failed");
        for (auto& bitmap : bitmaps_)
            ::UpdateResourceA(update, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(bitmap.first),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &bitmap.second[0],
                              static_cast<DWORD>(bitmap.second.size()));
        if (!::EndUpdateResourceA(update, FALSE))
            throw std::runtime_error("EndUpdateResource failed");
    }
    module_ = ::LoadLibraryA(path_.c_str());
    if (!module_)
        throw std::runtime_error("the skin module does not load");
    AfxSetResourceHandle(module_);
    return module_;
}

// ---------------------------------------------------------------------------------------------

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so pixel (x, y) is at bits_[y * width_ + x].
    bi.bmiHeader.biHeight = -height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<DWORD*>(bits);
    dc_.CreateCompatibleDC(nullptr);
    old_ = dc_.SelectObject(bitmap_);
    RECT all = {0, 0, width, height};
    dc_.FillSolidRect(&all, fill);
}

Canvas::~Canvas()
{
    dc_.SelectObject(old_);
    dc_.DeleteDC();
    ::DeleteObject(bitmap_);
}

COLORREF Canvas::Pixel(int x, int y) const
{
    ::GdiFlush();
    DWORD v = bits_[y * width_ + x];
    // A 32-bit DIB pixel holds red in bits 16 to 23 and blue in the low byte. RGB puts red in the
    // low byte, so the channels are swapped back here.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

RECT Canvas::BoundsOf(COLORREF c) const
{
    // Starts inverted so the first match sets every edge. If right is still 0 afterwards, no pixel
    // matched and an empty rectangle is returned.
    RECT r = {width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (Pixel(x, y) == c)
            {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.right == 0)
        r = RECT{0, 0, 0, 0};
    return r;
}

int Canvas::Count(COLORREF c) const
{
    int n = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            n += Pixel(x, y) == c;
    return n;
}

void CaptureClient(HWND hWnd, Canvas& canvas)
{
    ::UpdateWindow(hWnd);
    HDC hdc = ::GetDC(hWnd);
    ::BitBlt(canvas.Hdc(), 0, 0, canvas.Width(), canvas.Height(), hdc, 0, 0, SRCCOPY);
    ::ReleaseDC(hWnd, hdc);
}

std::string ToolTipText(CToolTipCtrl& tip, CWnd& tool)
{
    char text[256] = "";
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    // This finds the tool only if it was registered under the parent with the tool's own handle as
    // its id.
    ti.hwnd = ::GetParent(tool.m_hWnd);
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(tool.m_hWnd);
    ti.lpszText = text;
    tip.SendMessage(TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&ti));
    return text;
}

// Dispatches everything queued, then waits up to 10 ms for more input, until ms have passed.
// PumpMessages(0) drains the queue once and returns. The unsigned subtraction still works when the
// tick count wraps.
void PumpMessages(DWORD ms)
{
    DWORD start = ::GetTickCount();
    for (;;)
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (::GetTickCount() - start >= ms)
            break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{

LRESULT CALLBACK ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
    {
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        // The background colour comes from the window's user data, set by the ParentWindow
        // constructor. Returning 1 marks the background as erased.
        HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA)));
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        ::DeleteObject(brush);
        return 1;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

const char* ParentClass()
{
    // call_once registers the class a single time, even when called from several threads.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSA wc{};
                       wc.lpfnWndProc = ParentProc;
                       wc.hInstance = ::GetModuleHandleA(nullptr);
                       wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
                       wc.lpszClassName = "MfcTestParent";
                       ::RegisterClassA(&wc);
                   });
    return "MfcTestParent";
}

} // namespace

ParentWindow::ParentWindow(int width, int height, COLORREF background)
{
    HWND h = ::CreateWindowExA(0, ParentClass(), "test", WS_POPUP | WS_VISIBLE, 20, 20, width, height,
                               nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(background));
    wnd_.SubclassWindow(h);
    ::InvalidateRect(h, nullptr, TRUE);
    ::UpdateWindow(h);
}

ParentWindow::~ParentWindow()
{
    wnd_.DestroyWindow();
    // Handles the messages that destruction leaves queued.
    PumpMessages(0);
}

HWND ParentWindow::AddChild(const char* className, const char* text, DWORD style, int x, int y, int width,
                            int height, int id)
{
    HWND h = ::CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                               wnd_.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ::GetModuleHandleA(nullptr), nullptr);
    // Children of the test window use the dialog font, as the wizard's controls do.
    ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
}

// ---------------------------------------------------------------------------------------------

namespace
{

std::mutex g_boxMutex;
std::vector<MessageBoxRecord> g_boxes;
// The answer the hook gives; each MessageBoxAnswers constructor replaces it.
int g_boxAnswer = IDOK;

int AnswerBox(HWND, const char* text, const char* caption, UINT type)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    // Null text or caption is recorded as an empty string, so the records always hold valid
    // strings.
    g_boxes.push_back({text ? text : "", caption ? caption : "", type});
    return g_boxAnswer;
}

} // namespace

MessageBoxAnswers::MessageBoxAnswers(int answer)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    // Clearing here starts each MessageBoxAnswers with no records from earlier tests.
    g_boxes.clear();
    g_boxAnswer = answer;
    AfxSetMessageBoxHook(&AnswerBox);
}

MessageBoxAnswers::~MessageBoxAnswers()
{
    // Only the hook is removed; the records stay until the next MessageBoxAnswers is constructed.
    AfxSetMessageBoxHook(nullptr);
}

const std::vector<MessageBoxRecord>& MessageBoxAnswers::Seen() const
{
    return g_boxes;
}

} // namespace mfctest
