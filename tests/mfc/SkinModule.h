// Test support of the window layer: a resource module with generated bitmaps, pixel read-back,
// and a plain parent window that routes its messages through the layer.
#pragma once

#include "mfc/Afx.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mfctest
{

using PixelFn = std::function<COLORREF(int x, int y)>;

// A copy of the test library with the test dialogs, to which the tests add 24-bit bitmaps; once
// loaded it is the layer's resource module until destroyed.
class SkinModule
{
public:
    SkinModule();
    ~SkinModule();
    SkinModule(const SkinModule&) = delete;
    SkinModule& operator=(const SkinModule&) = delete;

    void AddBitmap(UINT id, int width, int height, const PixelFn& pixel);
    // Writes the bitmaps into the copy, loads it and makes it the resource module.
    HINSTANCE Load();

private:
    std::string folder_;
    std::string path_;
    std::vector<std::pair<UINT, std::string>> bitmaps_;
    HMODULE module_ = nullptr;
};

// A bitmap in memory (for the GDI operations under test) and a device context holding it.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill = RGB(0, 0, 0));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CDC* Dc() { return &dc_; }
    HDC Hdc() const { return dc_.m_hDC; }
    COLORREF Pixel(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bounding box of the pixels that have colour c (empty when none).
    RECT BoundsOf(COLORREF c) const;
    int Count(COLORREF c) const;

private:
    int width_;
    int height_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    DWORD* bits_;
    CDC dc_;
};

// A copy of what a window's client area shows now, after its pending painting.
void CaptureClient(HWND hWnd, Canvas& canvas);

// The text of the tooltip's tool for a whole window (tool id 0).
std::string ToolTipText(CToolTipCtrl& tip, CWnd& tool);

// Handles the messages that are waiting, for up to ms milliseconds of quiet.
void PumpMessages(DWORD ms = 50);

// A visible top-level window with a solid background, attached to a plain CWnd so that the
// notifications of its child controls go through the layer.
class ParentWindow
{
public:
    explicit ParentWindow(int width = 300, int height = 200, COLORREF background = RGB(0, 128, 0));
    ~ParentWindow();
    HWND Hwnd() const { return wnd_.m_hWnd; }
    CWnd* Wnd() { return &wnd_; }
    // A child control of a system class.
    HWND AddChild(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                  int id);

private:
    CWnd wnd_;
};

// Answers message boxes for the tests and remembers what they said.
struct MessageBoxRecord
{
    std::string text;
    std::string caption;
    UINT type;
};
class MessageBoxAnswers
{
public:
    explicit MessageBoxAnswers(int answer = IDOK);
    ~MessageBoxAnswers();
    const std::vector<MessageBoxRecord>& Seen() const;
};

} // namespace mfctest
