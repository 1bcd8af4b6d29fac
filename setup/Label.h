// The setup wizard's self-painting text label: its own text colour and font, drawn over the
// parent's pixels (transparent) or over a background of its own (solid or gradient), with 3-D text,
// rotation, flashing and links. Every setter answers the label, so calls chain.
#pragma once

#include "mfc/Afx.h"

class CLabel : public CStatic
{
public:
    CLabel();
    ~CLabel() override;

    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // Background colour and gradient end colour; with bGradient the background is a horizontal
    // gradient, otherwise a solid brush of crBkgnd.
    virtual CLabel& SetBackground(COLORREF crBkgnd, COLORREF crGradientEnd = 0, BOOL bGradient = FALSE);
    virtual CLabel& SetTextColor(COLORREF crText);
    virtual CLabel& SetText(const CString& strText); // nothing without a window
    virtual CLabel& SetFontBold(BOOL bBold);
    virtual CLabel& SetFontName(const CString& strFont, BYTE byCharSet = ANSI_CHARSET); // first 31 chars
    virtual CLabel& SetFontUnderline(BOOL bSet);
    virtual CLabel& SetFontItalic(BOOL bSet);
    virtual CLabel& SetFontSize(int nSize); // points
    virtual CLabel& SetSunkenEdge(BOOL bSet);
    virtual CLabel& SetBorder(BOOL bSet);
    virtual CLabel& SetTransparent(BOOL bSet);
    virtual CLabel& SetFlashText(BOOL bActivate);
    virtual CLabel& SetFlashBackground(BOOL bActivate);
    virtual CLabel& SetOpenLink(BOOL bLink, BOOL bNotifyParent = FALSE);
    virtual CLabel& SetLinkCursor(HCURSOR hCursor);
    virtual CLabel& SetText3D(BOOL bSet, BOOL bDownRight = FALSE);
    virtual CLabel& SetRotation(int nAngle, BOOL bRotation = TRUE);
    virtual CLabel& SetText3DColor(COLORREF cr3DColor);
    virtual CLabel& SetLogFont(LOGFONTA lf);
    virtual CLabel& SetMailLink(BOOL bLink, BOOL bNotifyParent = FALSE);
    virtual CLabel& SetLinkTarget(const CString& strTarget);

    // The notification code of a click sent to the parent in WM_NOTIFY (notify on click).
    static const UINT NM_LINKCLICK = 0x8200;
    static const UINT_PTR FLASH_TIMER_ID = 1;

    // The label's font description (for tests and callers that read it back).
    const LOGFONTA& GetLogFont() const { return m_lf; }

protected:
    void RebuildFont();
    void RefreshArea();
    // Kills a started flash timer; when activating, starts it again with the phase reset.
    void RestartFlashTimer(BOOL bActivate, int nFlashKind);
    void SetLinkMode(int nLinkMode, BOOL bNotifyParent);
    // Horizontal bands from crStart to crEnd over rc, at most nMaxBands.
    static void FillGradientBands(CDC* pDC, const CRect& rc, COLORREF crStart, COLORREF crEnd, int nMaxBands);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_crText;
    COLORREF m_cr3DColor = RGB(255, 255, 255);
    HBRUSH m_hFaceBrush;
    HBRUSH m_hBackBrush = nullptr;
    LOGFONTA m_lf{};
    CFont m_font;
    BOOL m_bFlashPhase = FALSE;
    BOOL m_bFlashTimerStarted = FALSE;
    int m_nLinkMode = 0; // none (0), open a target (1), mail address (2)
    BOOL m_bTransparent = FALSE;
    BOOL m_bText3D = FALSE;
    BOOL m_bNotifyParent = FALSE;
    BOOL m_bRotation = FALSE;
    int m_nFlashKind = 0; // none (0), the text (1), the background (2)
    HCURSOR m_hLinkCursor = nullptr;
    BOOL m_b3DDownRight = FALSE;
    BOOL m_bGradient = FALSE;
    COLORREF m_crGradientEnd = 0;
    COLORREF m_crBkgnd = 0;
    CString m_strLinkTarget;
};
