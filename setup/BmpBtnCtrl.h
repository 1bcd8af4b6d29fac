// The setup wizard's skinned button: an owner-drawn button painted from up to six state bitmaps,
// in push, check-box and radio styles, with hover tracking and a check state of its own.
#pragma once

#include "mfc/Afx.h"
#include "setup/BitmapEx.h"

class CBmpBtnCtrl : public CButton
{
    DECLARE_DYNAMIC(CBmpBtnCtrl)
public:
    CBmpBtnCtrl() = default;
    ~CBmpBtnCtrl() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Sizes the button to its normal bitmap (check boxes and radio buttons keep room for their
    // caption) and moves it to x, y; x and y both 0 keep the position.
    virtual void MoveAndSizeToBitmap(int x, int y);
    virtual int GetCheck();
    // Only an enabled button changes its state.
    virtual void SetCheck(int nCheck);
    // The style captured by the first LoadBitmaps (low 16 bits of the window style), -1 before.
    virtual int GetButtonStyle();

    // Bitmap resource ids (low 16 bits; 0 for none) of the resource module; the normal one is
    // required. Switches the window to owner drawing. TRUE when every requested bitmap loaded.
    BOOL LoadBitmaps(UINT nIDNormal, UINT nIDPressed = 0, UINT nIDHover = 0, UINT nIDChecked = 0,
                     UINT nIDDisabled = 0, UINT nIDCheckedDisabled = 0);
    SIZE GetBitmapSize() const;

    // Set by the class's user (the wizard sets none of them).
    // Colour cut out of the window region of a plain push button by MoveAndSizeToBitmap (a value
    // with a zero top byte), with the rectangle whose pixels always stay; reset by LoadBitmaps.
    COLORREF m_crRegionKey = CLR_INVALID;
    RECT m_rcRegion{0, 0, 0, 0};
    HCURSOR m_hCustomCursor = nullptr; // shown over the button
    UINT m_nToolTipTextId = 0;         // string of the tooltip, shown once m_ToolTip has a window
    CToolTipCtrl m_ToolTip;

protected:
    void DrawPushButton(CDC* pDC, const CRect& rc, UINT nState);
    void DrawCheckBox(CDC* pDC, const CRect& rc, UINT nState);
    void DrawRadioButton(CDC* pDC, const CRect& rc, UINT nState);

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CBitmapEx* ChoosePushBitmap(UINT nState);
    CBitmapEx* ChooseCheckBitmap(UINT nState);
    void DrawCheckOrRadio(CDC* pDC, const CRect& rc, UINT nState, bool bRadio);

    CBitmapEx m_bmpNormal;
    CBitmapEx m_bmpPressed;
    CBitmapEx m_bmpChecked;
    CBitmapEx m_bmpHover;
    CBitmapEx m_bmpDisabled;
    CBitmapEx m_bmpCheckedDisabled;
    BOOL m_bHover = FALSE;
    BOOL m_bTracking = FALSE;
    int m_nCheck = 0;
    HCURSOR m_hSavedCursor = nullptr;
    int m_nButtonStyle = -1;
};
