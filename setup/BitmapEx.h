// The skin bitmap of the setup's skinned controls: a bitmap with its size, a 1:1 draw, a plain
// stretch, a stretch that keeps its borders undistorted, and the region of its pixels without one
// colour.
#pragma once

#include "mfc/Afx.h"

class CBitmapEx : public CBitmap
{
public:
    CBitmapEx() = default;
    // Loads the bitmap from the resource module; a missing resource leaves the object empty.
    explicit CBitmapEx(UINT nIDResource);
    explicit CBitmapEx(const char* lpszResourceName);
    ~CBitmapEx() override;

    // Deletes the bitmap and the region built from it, so that a later picture gets its own.
    BOOL DeleteObject();

    // Width and height of the bitmap; 0 x 0 without one.
    SIZE GetSize() const;
    // The whole bitmap 1:1 with its top-left corner at x, y.
    BOOL Draw(CDC* pDC, int x, int y);
    // The whole bitmap stretched into rc, in the target's own stretch mode.
    BOOL StretchDraw(CDC* pDC, const RECT& rc);
    // The bitmap into rc with corners of border.cx x border.cy kept, edges stretched along one axis
    // and the centre both ways. FALSE, and nothing drawn, when rc or the bitmap is not larger than
    // twice the border in either direction.
    BOOL StretchDrawKeepBorders(CDC* pDC, const RECT& rc, SIZE border);
    // The region of the bitmap without the pixels of crTransparent (CLR_INVALID for none); pixels
    // inside rcInner (all zero for none) always stay. The region stays the bitmap's: the last one is
    // kept for its colour and returned again, replaced by a build for another colour and deleted
    // with the bitmap. A window given the region needs a copy.
    HRGN GetTransparentRegion(COLORREF crTransparent, const RECT& rcInner);

private:
    CRgn m_rgnCached;
    COLORREF m_crCached = CLR_INVALID;
};
