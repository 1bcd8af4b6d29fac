// The skin bitmap.
#include "setup/BitmapEx.h"

CBitmapEx::CBitmapEx(UINT nIDResource)
{
    LoadBitmap(nIDResource);
}

CBitmapEx::CBitmapEx(const char* lpszResourceName)
{
    LoadBitmap(lpszResourceName);
}

CBitmapEx::~CBitmapEx()
{
    m_rgnCached.DeleteObject();
}

BOOL CBitmapEx::DeleteObject()
{
    // The colour is reset together with the region, so the next GetTransparentRegion rebuilds from
    // the new picture instead of returning the old region.
    m_rgnCached.DeleteObject();
    m_crCached = CLR_INVALID;
    return CBitmap::DeleteObject();
}

SIZE CBitmapEx::GetSize() const
{
    BITMAP bm{};
    if (!m_hObject || !GetBitmap(&bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

BOOL CBitmapEx::Draw(CDC* pDC, int x, int y)
{
    SIZE size = GetSize();
    CDC dcMem;
    // The bitmap is selected into the memory DC only for the copy, and the previous object is put
    // back afterwards.
    if (!m_hObject || !dcMem.CreateCompatibleDC(pDC))
        return FALSE;
    HGDIOBJ hOld = dcMem.SelectObject(m_hObject);
    BOOL ok = pDC->BitBlt(x, y, size.cx, size.cy, &dcMem, 0, 0, SRCCOPY);
    dcMem.SelectObject(hOld);
    return ok;
}

BOOL CBitmapEx::StretchDraw(CDC* pDC, const RECT& rc)
{
    SIZE size = GetSize();
    CDC dcMem;
    if (!m_hObject || !dcMem.CreateCompatibleDC(pDC))
        return TRUE;
    HGDIOBJ hOld = dcMem.SelectObject(m_hObject);
    pDC->StretchBlt(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &dcMem, 0, 0, size.cx, size.cy,
                    SRCCOPY);
    dcMem.SelectObject(hOld);
    return TRUE;
}

BOOL CBitmapEx::StretchDrawKeepBorders(CDC* pDC, const RECT& rc, SIZE border)
{
    // Example: a 40 x 30 bitmap with a 5 x 5 border drawn into 100 x 60. The first pass copies
    // columns 0-4, stretches 30 columns to 90 and copies columns 35-39 to 95-99. The second pass
    // copies rows 0-4, stretches 20 rows to 50 and copies rows 25-29 to 55-59.
    const int B = border.cx;
    const int C = border.cy;
    const int RW = rc.right - rc.left;
    const int RH = rc.bottom - rc.top;
    const SIZE size = GetSize();
    const int BW = size.cx;
    const int BH = size.cy;
    // Each size must be strictly larger than twice the border, so every middle part has at least
    // one pixel to stretch from and into.
    if (RW <= 2 * B || RH <= 2 * C || BW <= 2 * B || BH <= 2 * C)
        return FALSE;

    CBitmap bmpMiddle; // RW x BH: the horizontal pass
    CBitmap bmpResult; // RW x RH: the vertical pass
    bmpMiddle.CreateCompatibleBitmap(pDC, RW, BH);
    bmpResult.CreateCompatibleBitmap(pDC, RW, RH);
    CDC dcSrc;
    CDC dcDst;
    dcSrc.CreateCompatibleDC(pDC);
    dcDst.CreateCompatibleDC(pDC);

    // Columns: left border 1:1, middle stretched, right border 1:1.
    HGDIOBJ hOldSrc = dcSrc.SelectObject(m_hObject);
    HGDIOBJ hOldDst = dcDst.SelectObject(bmpMiddle.m_hObject);
    dcDst.BitBlt(0, 0, B, BH, &dcSrc, 0, 0, SRCCOPY);
    dcDst.StretchBlt(B, 0, RW - 2 * B, BH, &dcSrc, B, 0, BW - 2 * B, BH, SRCCOPY);
    dcDst.BitBlt(RW - B, 0, B, BH, &dcSrc, BW - B, 0, SRCCOPY);

    // Rows of the intermediate: top border 1:1, middle stretched, bottom border 1:1.
    // The intermediate must leave the target context before it can be the source.
    dcDst.SelectObject(bmpResult.m_hObject);
    dcSrc.SelectObject(bmpMiddle.m_hObject);
    dcDst.BitBlt(0, 0, RW, C, &dcSrc, 0, 0, SRCCOPY);
    dcDst.StretchBlt(0, C, RW, RH - 2 * C, &dcSrc, 0, C, RW, BH - 2 * C, SRCCOPY);
    dcDst.BitBlt(0, RH - C, RW, C, &dcSrc, 0, BH - C, SRCCOPY);

    // Only the finished result reaches the target, in a single copy.
    pDC->BitBlt(rc.left, rc.top, RW, RH, &dcDst, 0, 0, SRCCOPY);

    dcSrc.SelectObject(hOldSrc);
    dcDst.SelectObject(hOldDst);
    return TRUE;
}

HRGN CBitmapEx::GetTransparentRegion(COLORREF crTransparent, const RECT& rcInner)
{
    // A cache hit needs the same colour and an existing region. rcInner is not part of the key.
    if (crTransparent == m_crCached && m_rgnCached.m_hObject)
        return static_cast<HRGN>(m_rgnCached.m_hObject);

    const SIZE size = GetSize();
    // With no colour, an existing region is reset to the whole picture. When no region exists yet,
    // the result is null.
    if (crTransparent == CLR_INVALID)
    {
        if (m_rgnCached.m_hObject)
            m_rgnCached.SetRectRgn(0, 0, size.cx, size.cy);
        m_crCached = crTransparent;
        return static_cast<HRGN>(m_rgnCached.m_hObject);
    }

    // The old region is deleted before the rebuild replaces it.
    m_rgnCached.DeleteObject();
    CDC dcMem;
    dcMem.CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = dcMem.SelectObject(m_hObject);

    // An all-zero inner rectangle selects the run-based build. Any other value keeps its pixels.
    const bool noInner = rcInner.left == 0 && rcInner.top == 0 && rcInner.right == 0 && rcInner.bottom == 0;
    if (noInner)
    {
        // One rectangle per run of pixels that are not the colour.
        m_rgnCached.CreateRectRgn(0, 0, 0, 0);
        for (int y = 0; y < size.cy; ++y)
        {
            int x = 0;
            while (x < size.cx)
            {
                // Skips the run of key pixels and then measures the run of other pixels. A row of
                // key, A, A, key gives one rectangle from x 1 to x 3.
                while (x < size.cx && dcMem.GetPixel(x, y) == crTransparent)
                    ++x;
                const int x0 = x;
                while (x < size.cx && dcMem.GetPixel(x, y) != crTransparent)
                    ++x;
                if (x > x0)
                {
                    CRgn run;
                    run.CreateRectRgn(x0, y, x, y + 1);
                    m_rgnCached.CombineRgn(&m_rgnCached, &run, RGN_OR);
                }
            }
        }
    }
    else
    {
        // The whole picture less the pixels of the colour outside the inner rectangle.
        m_rgnCached.CreateRectRgn(0, 0, size.cx, size.cy);
        // Removes one pixel at a time, and only if it has the key colour.
        auto removeIfKey = [&](int x, int y)
        {
            if (dcMem.GetPixel(x, y) == crTransparent)
            {
                CRgn pixel;
                pixel.CreateRectRgn(x, y, x + 1, y + 1);
                m_rgnCached.CombineRgn(&m_rgnCached, &pixel, RGN_DIFF);
            }
        };
        for (int x = 0; x < size.cx; ++x)
        {
            const bool insideColumns = x >= rcInner.left && x < rcInner.right;
            for (int y = 0; y < size.cy; ++y)
            {
                // Pixels outside the inner rectangle are tested, and its right and bottom edges
                // count as outside.
                if (!insideColumns || y < rcInner.top || y >= rcInner.bottom)
                    removeIfKey(x, y);
            }
        }
    }

    m_crCached = crTransparent;
    dcMem.SelectObject(hOld);
    return static_cast<HRGN>(m_rgnCached.m_hObject);
}
