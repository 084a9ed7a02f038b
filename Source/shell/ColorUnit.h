#pragma once
// The colour scheme: the values of the theme in force, read from the theme folder's "Theme.ini"
// (colours, numbers and the paths of the theme's bitmaps), with a built-in default for every value.
// A theme is a folder below the installation's Theme folder; an empty name is the built-in theme.
//
// User interface thread only. One process-wide instance (ColorScheme).
#include "Color.h"

#include "IniUnt.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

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

// The bitmap files of one frame (eight border pieces, caption buttons in three states): the theme
// folder followed by the fixed file name; bare file names in the built-in records.
struct TFramePaths
{
    QString TopLeft, TopCenter, TopRight;
    QString BorderLeft, BorderRight;
    QString BottomLeft, BottomCenter, BottomRight;
    QString CloseNormal, CloseHot, CloseDown;
    QString HelpNormal, HelpHot, HelpDown;
    // The paths of a frame whose files begin with Prefix ("DlgBorder"/"DlgCaption" or the
    // "ChildForm" ones) in Folder (empty: bare names).
    static TFramePaths Of(const QString &Folder, bool Dialog);
    // The fourteen paths in the order the holder loads them: borders, close, help.
    QStringList InLoadOrder() const;
};

// [Dialog]: the dialog frame.
struct TDialogTheme
{
    TColor BGColor = 0xEFEFEF;
    TColor MainPanelColor = 0xFFFFFF;
    TFramePaths Bitmaps = TFramePaths::Of(QString(), true);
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
    TFramePaths Bitmaps = TFramePaths::Of(QString(), false);
    QString ToolBtnNormal = QStringLiteral("ChildFormToolBtnNormal.bmp");
    QString ToolBtnHot = QStringLiteral("ChildFormToolBtnHot.bmp");
    QString ToolBtnDown = QStringLiteral("ChildFormToolBtnDown.bmp");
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

// [ReportForm]: the report pages.
struct TReportFormTheme
{
    TColor ToolbarColor = 0xD6EBF7;
    TColor Header = 0x7B9AA5;
    TColor Footer = 0xF7FBFF;
    TColor GroupHeader[5] = {0xB5D7DE, 0xB5D7DE, 0xB5D7DE, 0xB5D7DE, 0xB5D7DE};
    TColor GroupFooter[5] = {0xF7FBFF, 0xE7EBFF, 0xE7EBFF, 0xE7EBFF, 0xE7EBFF};
};

// [Calendar]: the financial calendar page.
struct TCalendarTheme
{
    TColor HeaderColor = 0xE9F1F3;
    TColor TodayColor = 0xEDEDF5;
    TColor HighlightColor = 0xFEEFEA;
    TColor CellColor = 0xFFFFFF;
    TColor CellColor2 = 0xF5F5F5;
};

// The ten side-bar tab pictures (the five tabs, unselected and selected).
struct TViewBarTabPaths
{
    QString AccountNormal, AccountSelected, PlanNormal, PlanSelected, ReportNormal, ReportSelected;
    QString InfoNormal, InfoSelected, ToolNormal, ToolSelected;
    static TViewBarTabPaths Of(const QString &Folder);
    // In the order the holder loads them: account, info, plan, report, tool; normal then selected.
    QStringList InLoadOrder() const;
};

// [MainForm]: the main window and its side bar.
struct TMainFormTheme
{
    TColor MainColor = 0xF7F7F7;
    TColor ViewBarSelectedBarColor = 0x0A8F1D;
    TColor ViewBarSelectedBarBorderColor = 0x066014;
    TColor ViewBarSelectedBarFontColor = 0xFFFFFF;
    TColor ViewBarHoverBarColor = 0xC7E4CE;
    TColor ViewBarHoverBarBorderColor = 0x18B02E;
    TColor ViewBarHoverBarFontColor = 0x000000;
    TColor ViewBarTabBorderColor = 0x8B8B8B;
    int ViewBarTabBorderWidth = 2;
    TViewBarTabPaths Tabs; // empty in the built-in record
    int ViewBarTabOverlap = 12;
};

// [Menu]: the looks of the popup menus and of the main menu bar.
struct TMenuTheme
{
    TColor BackgroundColor = clWindow;
    TColor BackgroundColorTo = clWindow;
    int BackgroundGradientDir = 1; // 0 vertical, anything else horizontal
    QString BackgroundPicture;     // "MenuBackground.bmp" of the theme folder; empty in the built-in
    int BackgroundPosition = 6;    // 0-9: corners, centres, tiled (6), stretched, centre, at a point
    TColor FontColor = 0x000000;
    TColor BorderColor = 0x00C000;
    TColor IconBarColor = 0x00A000;
    TColor IconBarColorTo = 0x00A000;
    int IconBarGradientDir = 1;
    TColor SeparatorColor = 0x00C000;
    TColor SelectedItemColor = 0xF7FFF7;
    TColor SelectedItemBorderColor = 0x00C000;
    TColor SelectedItemFontColor = 0x008000;
    TColor MainMenuColor = 0xF7FFF7;
    TColor MainMenuColorTo = 0xF7FFF7;
    int MainMenuGradientDir = 0;
    TColor MainMenuFontColor = 0x000000;
    TColor MainMenuSelectedColor = 0x00C000;
    TColor MainMenuSelectedBorderColor = 0x00C000;
    TColor MainMenuSelectedFontColor = 0x000000;
    TColor MainMenuHoverColor = 0xF7FFF7;
    TColor MainMenuHoverdBorderColor = 0x00C000;
    TColor MainMenuHoverFontColor = 0x000000;
};

// What else a theme folder gives: its splash picture (empty in the built-in record).
struct TOtherTheme
{
    QString SplashPicture;
};

// [ThemeInfo] of a theme, and the path of its preview picture.
struct TThemeInfo
{
    QString ThemeName, PubDate, Author, Email, Homepage, Remark;
    QString PreviewPicture;
};

class TColorScheme
{
public:
    // The built-in theme; the process-wide scheme is made by CreateColorScheme, which also loads the
    // stored theme.
    TColorScheme();
    ~TColorScheme();
    TColorScheme(const TColorScheme &Other);
    TColorScheme &operator=(const TColorScheme &Other);
    // The built-in theme: every record at its default, no theme folder.
    void ResetToDefaults();
    // Resets, then loads the theme folder Name of the Theme folder; a blank Name is the built-in
    // theme (true). False when the folder has no readable "Theme.ini": the defaults stay.
    bool LoadTheme(const QString &Name);
    // Reads a "Theme.ini": false (defaults kept) when the file is missing or cannot be read.
    bool LoadFromFile(const QString &FileName);
    // The folders directly in the Theme folder, whether or not they hold a "Theme.ini".
    static void ListThemes(QStringList *Strings);
    // [ThemeInfo] of the theme folder Name (empty for an empty name) and its preview's path.
    static void GetThemeInfo(const QString &Name, TThemeInfo &Info);
    // The Theme folder of the installation, with a trailing '/' (empty without settings).
    static QString ThemeRoot();

    TLsIniFile *IniFile() const { return m_ini.get(); }

    TReportFormTheme ReportForm;
    TGridTheme Grid;
    TChildFormTheme ChildForm;
    TDialogTheme Dialog;
    QString ThemeFolder; // with a trailing '/'; empty for the built-in theme
    TCalendarTheme Calendar;
    TMainFormTheme MainForm;
    TMenuTheme Menu;
    TOtherTheme Other;
    bool IsDefault = true;

private:
    std::unique_ptr<TLsIniFile> m_ini;
};

// Colours a grid: background, odd and even rows, highlight and its text (also when the grid has not
// the focus), header; no focus rectangle. UltraFlat: no frame at all.
void ColorGrid(QAbstractItemView *Grid, const TGridTheme &Colors, bool UltraFlat);

// The process-wide colour scheme (null until made).
extern TColorScheme *ColorScheme;
// Makes the scheme and loads the stored theme (ThemeName of the settings), unless it exists.
void CreateColorScheme();
void FreeColorScheme();
// The scheme in force: ColorScheme, or the built-in defaults when there is none.
const TColorScheme &CurrentScheme();
