#pragma once
// The colour scheme: the values of the theme in force for the page and dialog frames and the grids.
// Until themes can be loaded it holds the built-in defaults only (IsDefault stays true); loading a
// theme fills the same records.
#include "Color.h"

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractItemView;

// A scheme colour on screen (system colours take their classic values).
QColor ToQColor(TColor Color);

// The four caption font styles of a theme.
struct TCaptionStyle
{
    bool Bold = true;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    void ApplyTo(QFont &Font) const;
};

inline constexpr TColor clWindowText = TColor(0x80000008);
inline constexpr TColor clWindow = TColor(0x80000005);

// [Dialog]: the dialog frame.
struct TDialogTheme
{
    TColor BGColor = 0xEFEFEF;
    TColor MainPanelColor = 0xFFFFFF;
    bool BorderTransparent = true;
    TColor BorderTransparentColor = 0xBCBCBC;
    int BorderFillStyle = 0; // 1 tiled edges, anything else stretched
    bool CaptionBtnTransparent = false;
    int CaptionBtnInterval = 5;
    int CaptionBtnRightMargin = 15;
    int CaptionBtnTopMargin = 4;
    int CaptionTextLeftMargin = 18;
    int CaptionTextTopMargin = 11;
    TColor CaptionTextColor = 0xFFFFFF;
    int CaptionTextSize = 9;
    TCaptionStyle CaptionTextStyle;
    TColor ButtonColor = 0xEEF2F2;
    TColor ButtonHighlightColor = 0x7BD08E;
    TColor ButtonHotTrackColor = 0x7BD08E;
    TColor ButtonCaptionColor = clWindowText;
};

// [ChildForm]: the page frame and the page colours.
struct TChildFormTheme
{
    TColor BGColor = 0xEEF2F2;
    TColor ToolBtnColor = 0xEEF2F2;
    TColor ToolBtnHighlightColor = 0x7BD08E;
    TColor ToolBtnHotTrackColor = 0x7BD08E;
    TColor ToolBtnCaptionColor = clWindowText;
    int BorderFillStyle = 0;
    bool CaptionBtnTransparent = false;
    int CaptionBtnInterval = 5;
    int CaptionBtnRightMargin = 17;
    int CaptionBtnTopMargin = 6;
    int CaptionTextLeftMargin = 18;
    int CaptionTextTopMargin = 11;
    TColor CaptionTextColor = 0xFFFFFF;
    int CaptionTextSize = 9;
    TCaptionStyle CaptionTextStyle;
    TColor PanelColor = 0xDCE6DC;
    TColor PanelHeaderColor = 0x0B931E;
    TColor PanelHeaderFontColor = 0xFFFFFF;
    TColor TabSelectedColor = 0xABDCB9;
    TColor TabUnSelectedColor = 0xEEF2F2;
    TColor ChartHeaderColor = 0x7B9AA5;
    TColor ChartColor = 0xF7FBFF;
};

// [Grid]: the colours of the data grids.
struct TGridTheme
{
    TColor BackGround = 0xFFFFFF;
    TColor Header = 0xB8E2B3;
    TColor Odd = 0xEBF9EF;
    TColor Even = 0xF7FDF9;
    TColor HighLight = 0x2E7C3D;
    TColor HighLightTextColor = 0xFFFFFF;
};

class TColorScheme
{
public:
    TColorScheme() { ResetToDefaults(); }
    // The built-in theme: every record at its default, no theme folder.
    void ResetToDefaults();

    TGridTheme Grid;
    TChildFormTheme ChildForm;
    TDialogTheme Dialog;
    QString ThemeFolder;
    bool IsDefault = true;
};

// Colours a grid: background, odd and even rows, highlight and its text (also when the grid has not
// the focus), header; no focus rectangle. UltraFlat: no frame at all.
void ColorGrid(QAbstractItemView *Grid, const TGridTheme &Colors, bool UltraFlat);

// The process-wide colour scheme (null until made).
extern TColorScheme *ColorScheme;
void CreateColorScheme();
void FreeColorScheme();
// The scheme in force: ColorScheme, or the built-in defaults when there is none.
const TColorScheme &CurrentScheme();
