/*
 * Holds the program's colour scheme and fills it from a theme folder's Theme.ini. LoadTheme goes
 * back to the defaults and calls LoadFromFile, where one reader per section builds a fresh record,
 * replaces the values found in the file and hands it back. Pictures are not loaded here: their
 * paths are composed from the folder and fixed file names. CreateColorScheme must run after
 * Settings exists if the stored theme is to be picked up. Code that needs colours asks
 * CurrentScheme, which falls back to the defaults while there is no global scheme.
 */
#include "ColorUnit.h"

#include "SettingUT.h"
#include "tvUtils.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Null until CreateColorScheme and again after FreeColorScheme; reading through CurrentScheme
// avoids the null check.
TColorScheme *ColorScheme = nullptr;

QColor ToQColor(TColor Color)
{
    const quint32 rgb = quint32(color::colorToRgb(Color));
    // Red sits in the lowest byte and blue in the third, the reverse of the usual #rrggbb order. A
    // value of 0xFF8040 gives red 64, green 128 and blue 255.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

void TCaptionStyle::ApplyTo(QFont &Font) const
{
    // Sets the four style flags and leaves family and size alone, so the caller sets the size
    // separately.
    Font.setBold(Bold);
    Font.setItalic(Italic);
    Font.setUnderline(Underline);
    Font.setStrikeOut(StrikeOut);
}

// ------------------------------------------------------------------------------------------------
// Bitmap paths

TFramePaths TFramePaths::Of(const QString &Folder, bool Dialog)
{
    // Folder must end with a separator, as the parts are simply joined: "T/" with Dialog false
    // gives "T/ChildFormBorderTopLeft.bmp". Whether the file exists is not checked.
    const QString border = Folder + (Dialog ? QStringLiteral("DlgBorder") : QStringLiteral("ChildFormBorder"));
    const QString caption = Folder + (Dialog ? QStringLiteral("DlgCaption") : QStringLiteral("ChildFormCaption"));
    const QString bmp = QStringLiteral(".bmp");
    TFramePaths p;
    p.TopLeft = border + QStringLiteral("TopLeft") + bmp;
    p.TopCenter = border + QStringLiteral("TopCenter") + bmp;
    p.TopRight = border + QStringLiteral("TopRight") + bmp;
    p.BorderLeft = border + QStringLiteral("Left") + bmp;
    p.BorderRight = border + QStringLiteral("Right") + bmp;
    p.BottomLeft = border + QStringLiteral("BottomLeft") + bmp;
    p.BottomCenter = border + QStringLiteral("BottomCenter") + bmp;
    p.BottomRight = border + QStringLiteral("BottomRight") + bmp;
    p.CloseNormal = caption + QStringLiteral("CloseBtnNormal") + bmp;
    p.CloseHot = caption + QStringLiteral("CloseBtnHot") + bmp;
    p.CloseDown = caption + QStringLiteral("CloseBtnDown") + bmp;
    p.HelpNormal = caption + QStringLiteral("HelpBtnNormal") + bmp;
    p.HelpHot = caption + QStringLiteral("HelpBtnHot") + bmp;
    p.HelpDown = caption + QStringLiteral("HelpBtnDown") + bmp;
    return p;
}

QStringList TFramePaths::InLoadOrder() const
{
    // Anything that pairs pictures with this list by position depends on the order: eight frame
    // pieces, then three close states and three help states, each as normal, hot, down.
    return {TopLeft,   TopCenter,  TopRight,  BorderLeft, BorderRight, BottomLeft, BottomCenter,
            BottomRight, CloseNormal, CloseHot, CloseDown,  HelpNormal,  HelpHot,    HelpDown};
}

TViewBarTabPaths TViewBarTabPaths::Of(const QString &Folder)
{
    // Builds a path such as "T/ViewBarTabPlanNormal.bmp" from the folder "T/" and the name
    // "PlanNormal".
    const auto tab = [&Folder](const char *Name) {
        return Folder + QStringLiteral("ViewBarTab") + QLatin1String(Name) + QStringLiteral(".bmp");
    };
    TViewBarTabPaths p;
    p.AccountNormal = tab("AccountNormal");
    p.AccountSelected = tab("AccountSelected");
    p.PlanNormal = tab("PlanNormal");
    p.PlanSelected = tab("PlanSelected");
    p.ReportNormal = tab("ReportNormal");
    p.ReportSelected = tab("ReportSelected");
    p.InfoNormal = tab("InfoNormal");
    p.InfoSelected = tab("InfoSelected");
    p.ToolNormal = tab("ToolNormal");
    p.ToolSelected = tab("ToolSelected");
    return p;
}

QStringList TViewBarTabPaths::InLoadOrder() const
{
    // Info stands before Plan here, unlike in Of, so an index into this list does not follow the
    // order of the assignments there.
    return {AccountNormal, AccountSelected, InfoNormal,   InfoSelected, PlanNormal,
            PlanSelected,  ReportNormal,    ReportSelected, ToolNormal, ToolSelected};
}

// ------------------------------------------------------------------------------------------------
// The scheme

TColorScheme::TColorScheme() : m_ini(std::make_unique<TLsIniFile>()) { ResetToDefaults(); }

TColorScheme::~TColorScheme() = default;

// The new object needs its own reader before the assignment runs, because operator= writes the
// file name through m_ini.
TColorScheme::TColorScheme(const TColorScheme &Other) : m_ini(std::make_unique<TLsIniFile>()) { *this = Other; }

// The unique_ptr member rules out a generated copy, so the fields are copied by hand. A field
// added to the scheme has to be added here and in ResetToDefaults, or copies and resets will miss
// it.
TColorScheme &TColorScheme::operator=(const TColorScheme &Other)
{
    if (this == &Other)
        return *this;
    ReportForm = Other.ReportForm;
    Grid = Other.Grid;
    ChildForm = Other.ChildForm;
    Dialog = Other.Dialog;
    ThemeFolder = Other.ThemeFolder;
    Calendar = Other.Calendar;
    MainForm = Other.MainForm;
    Menu = Other.Menu;
    // The parameter hides the member of the same name, hence this->.
    this->Other = Other.Other;
    IsDefault = Other.IsDefault;
    // Copies the file name and not the reader, so each scheme keeps a reader of its own.
    m_ini->FileName = Other.m_ini->FileName;
    return *this;
}

void TColorScheme::ResetToDefaults()
{
    // A newly built record carries the default colours and sizes. The reader's file name is left
    // as it was.
    ReportForm = TReportFormTheme();
    Grid = TGridTheme();
    ChildForm = TChildFormTheme();
    Dialog = TDialogTheme();
    ThemeFolder.clear();
    Calendar = TCalendarTheme();
    MainForm = TMainFormTheme();
    Menu = TMenuTheme();
    Other = TOtherTheme();
    IsDefault = true;
}

QString TColorScheme::ThemeRoot() { return Settings ? Settings->GetThemePath() : QString(); }

bool TColorScheme::LoadTheme(const QString &Name)
{
    // Resetting first keeps values of the previous theme out of the new one, and leaves usable
    // defaults if the load fails.
    ResetToDefaults();
    // A blank name means the default look, which counts as success.
    if (Name.trimmed().isEmpty())
        return true;
    // With the root "T/" and the name "Blue" the file read is "T/Blue/Theme.ini". The root has to
    // bring its own trailing separator.
    const QString folder = ThemeRoot() + Name + QLatin1Char('/');
    const bool loaded = LoadFromFile(folder + QStringLiteral("Theme.ini"));
    // ThemeFolder is set only after a successful load; otherwise it stays empty from the reset.
    if (loaded)
        ThemeFolder = folder;
    return loaded;
}

namespace {

// A theme's whole number brought into [Low, High]: a theme file is outside input, and a value at the
// ends of int would overflow the sums that place captions, buttons and tabs.
int boundedInteger(const TLsIniFile &Ini, const QString &Section, const QString &Key, int Default, int Low, int High)
{
    // The default passes through the limits too. With -500 to 500, a margin of 9000 in the file
    // becomes 500.
    return std::clamp(Ini.ReadInteger(Section, Key, Default), Low, High);
}

// Ranges wide enough for any real theme and small enough for the pixel sums they go into.
constexpr int MinOffset = -500, MaxOffset = 500; // margins, intervals, overlaps (pixels)
// Only the upper limit; the calls that use it give -1 as the lower one.
constexpr int MaxStyle = 100;                    // styles, directions, positions (codes)

void readCaptionStyle(const TLsIniFile &Ini, const QString &Section, TCaptionStyle &Style)
{
    // The fallbacks here are fixed, bold on and the rest off, whatever Style held before. The
    // other readers fall back on the value already in the record.
    Style.Bold = Ini.ReadBool(Section, QStringLiteral("CaptionTextStyle_Bold"), true);
    Style.Italic = Ini.ReadBool(Section, QStringLiteral("CaptionTextStyle_Italic"), false);
    Style.Underline = Ini.ReadBool(Section, QStringLiteral("CaptionTextStyle_Underline"), false);
    Style.StrikeOut = Ini.ReadBool(Section, QStringLiteral("CaptionTextStyle_StrikeOut"), false);
}

// The frame and caption values that pages and dialogs share, in the order of their records.
template <class Theme>
void readFrameCaption(const TLsIniFile &Ini, const QString &Section, Theme &T)
{
    // The current value serves as the default and is then overwritten, so a missing key leaves the
    // record's value, within the limits.
    const auto integer = [&](const char *Key, int &Value, int Low = MinOffset, int High = MaxOffset) {
        Value = boundedInteger(Ini, Section, QLatin1String(Key), Value, Low, High);
    };
    integer("BorderFillStyle", T.BorderFillStyle, -1, MaxStyle);
    T.CaptionBtnTransparent = Ini.ReadBool(Section, QStringLiteral("CaptionBtnTransparent"), T.CaptionBtnTransparent);
    integer("CaptionBtnInterval", T.CaptionBtnInterval);
    integer("CaptionBtnRightMargin", T.CaptionBtnRightMargin);
    integer("CaptionBtnTopMargin", T.CaptionBtnTopMargin);
    integer("CaptionTextLeftMargin", T.CaptionTextLeftMargin);
    integer("CaptionTextTopMargin", T.CaptionTextTopMargin);
    T.CaptionTextColor = Ini.ReadColor(Section, QStringLiteral("CaptionTextColor"), T.CaptionTextColor);
    // Has limits of its own because the value ends up as a font's point size, which Qt requires to
    // be above zero.
    integer("CaptionTextSize", T.CaptionTextSize, 1, 72);
    readCaptionStyle(Ini, Section, T.CaptionTextStyle);
}

TChildFormTheme readChildForm(const TLsIniFile &Ini, const QString &Folder)
{
    const QString s = QStringLiteral("ChildForm");
    // Starting from a default record lets a theme file name just the values it changes.
    TChildFormTheme t;
    const auto color = [&](const char *Key, TColor &Value) { Value = Ini.ReadColor(s, QLatin1String(Key), Value); };
    color("BGColor", t.BGColor);
    // The picture paths come from the folder alone; no key in the file can redirect them.
    t.Bitmaps = TFramePaths::Of(Folder, false);
    t.ToolBtnNormal = Folder + QStringLiteral("ChildFormToolBtnNormal.bmp");
    t.ToolBtnHot = Folder + QStringLiteral("ChildFormToolBtnHot.bmp");
    t.ToolBtnDown = Folder + QStringLiteral("ChildFormToolBtnDown.bmp");
    color("ToolBtnColor", t.ToolBtnColor);
    color("ToolBtnHighlightColor", t.ToolBtnHighlightColor);
    color("ToolBtnHotTrackColor", t.ToolBtnHotTrackColor);
    color("ToolBtnCaptionColor", t.ToolBtnCaptionColor);
    readFrameCaption(Ini, s, t);
    color("PanelColor", t.PanelColor);
    color("PanelHeaderColor", t.PanelHeaderColor);
    color("PanelHeaderFontColor", t.PanelHeaderFontColor);
    color("TabSelectedColor", t.TabSelectedColor);
    color("TabUnSelectedColor", t.TabUnSelectedColor);
    color("ChartHeaderColor", t.ChartHeaderColor);
    color("ChartColor", t.ChartColor);
    return t;
}

TDialogTheme readDialog(const TLsIniFile &Ini, const QString &Folder)
{
    const QString s = QStringLiteral("Dialog");
    TDialogTheme t;
    const auto color = [&](const char *Key, TColor &Value) { Value = Ini.ReadColor(s, QLatin1String(Key), Value); };
    color("BGColor", t.BGColor);
    color("MainPanelColor", t.MainPanelColor);
    t.Bitmaps = TFramePaths::Of(Folder, true);
    t.BorderTransparent = Ini.ReadBool(s, QStringLiteral("BorderTransparent"), t.BorderTransparent);
    color("BorderTransparentColor", t.BorderTransparentColor);
    // Reads the same frame keys as for pages, here from the Dialog section, so the two can differ
    // within one theme.
    readFrameCaption(Ini, s, t);
    color("ButtonColor", t.ButtonColor);
    color("ButtonHighlightColor", t.ButtonHighlightColor);
    color("ButtonHotTrackColor", t.ButtonHotTrackColor);
    color("ButtonCaptionColor", t.ButtonCaptionColor);
    return t;
}

TMainFormTheme readMainForm(const TLsIniFile &Ini, const QString &Folder)
{
    const QString s = QStringLiteral("MainForm");
    TMainFormTheme t;
    const auto color = [&](const char *Key, TColor &Value) { Value = Ini.ReadColor(s, QLatin1String(Key), Value); };
    color("MainColor", t.MainColor);
    color("ViewBarSelectedBarColor", t.ViewBarSelectedBarColor);
    color("ViewBarSelectedBarBorderColor", t.ViewBarSelectedBarBorderColor);
    color("ViewBarSelectedBarFontColor", t.ViewBarSelectedBarFontColor);
    color("ViewBarHoverBarColor", t.ViewBarHoverBarColor);
    color("ViewBarHoverBarBorderColor", t.ViewBarHoverBarBorderColor);
    color("ViewBarHoverBarFontColor", t.ViewBarHoverBarFontColor);
    color("ViewBarTabBorderColor", t.ViewBarTabBorderColor);
    // A width cannot be negative, so it runs from 0 to 50, while the overlap below may go either
    // way.
    t.ViewBarTabBorderWidth = boundedInteger(Ini, s, QStringLiteral("ViewBarTabBorderWidth"), t.ViewBarTabBorderWidth, 0, 50);
    t.Tabs = TViewBarTabPaths::Of(Folder);
    t.ViewBarTabOverlap = boundedInteger(Ini, s, QStringLiteral("ViewBarTabOverlap"), t.ViewBarTabOverlap, MinOffset, MaxOffset);
    return t;
}

TMenuTheme readMenu(const TLsIniFile &Ini, const QString &Folder)
{
    const QString s = QStringLiteral("Menu");
    TMenuTheme t;
    const auto color = [&](const char *Key, TColor &Value) { Value = Ini.ReadColor(s, QLatin1String(Key), Value); };
    // One range, -1 to 100, serves the gradient directions and the position, which are codes and
    // not pixel distances.
    const auto integer = [&](const char *Key, int &Value) { Value = boundedInteger(Ini, s, QLatin1String(Key), Value, -1, MaxStyle); };
    color("BackgroundColor", t.BackgroundColor);
    color("BackgroundColorTo", t.BackgroundColorTo);
    integer("BackgroundGradientDir", t.BackgroundGradientDir);
    t.BackgroundPicture = Folder + QStringLiteral("MenuBackground.bmp");
    integer("BackgroundPosition", t.BackgroundPosition);
    color("FontColor", t.FontColor);
    color("BorderColor", t.BorderColor);
    color("IconBarColor", t.IconBarColor);
    color("IconBarColorTo", t.IconBarColorTo);
    integer("IconBarGradientDir", t.IconBarGradientDir);
    color("SeparatorColor", t.SeparatorColor);
    color("SelectedItemColor", t.SelectedItemColor);
    color("SelectedItemBorderColor", t.SelectedItemBorderColor);
    color("SelectedItemFontColor", t.SelectedItemFontColor);
    color("MainMenuColor", t.MainMenuColor);
    color("MainMenuColorTo", t.MainMenuColorTo);
    integer("MainMenuGradientDir", t.MainMenuGradientDir);
    color("MainMenuFontColor", t.MainMenuFontColor);
    color("MainMenuSelectedColor", t.MainMenuSelectedColor);
    color("MainMenuSelectedBorderColor", t.MainMenuSelectedBorderColor);
    color("MainMenuSelectedFontColor", t.MainMenuSelectedFontColor);
    color("MainMenuHoverColor", t.MainMenuHoverColor);
    // The key's spelling is part of the theme file format. Under another spelling a colour stored
    // with this key would not be found and the default would stay.
    color("MainMenuHoverdBorderColor", t.MainMenuHoverdBorderColor);
    color("MainMenuHoverFontColor", t.MainMenuHoverFontColor);
    return t;
}

// Takes no folder, since the calendar record is filled with colours and has no picture paths.
TCalendarTheme readCalendar(const TLsIniFile &Ini)
{
    const QString s = QStringLiteral("Calendar");
    TCalendarTheme t;
    t.HeaderColor = Ini.ReadColor(s, QStringLiteral("HeaderColor"), t.HeaderColor);
    t.TodayColor = Ini.ReadColor(s, QStringLiteral("TodayColor"), t.TodayColor);
    t.HighlightColor = Ini.ReadColor(s, QStringLiteral("HighlightColor"), t.HighlightColor);
    t.CellColor = Ini.ReadColor(s, QStringLiteral("CellColor"), t.CellColor);
    t.CellColor2 = Ini.ReadColor(s, QStringLiteral("CellColor2"), t.CellColor2);
    return t;
}

TReportFormTheme readReportForm(const TLsIniFile &Ini)
{
    const QString s = QStringLiteral("ReportForm");
    TReportFormTheme t;
    t.ToolbarColor = Ini.ReadColor(s, QStringLiteral("ToolbarColor"), t.ToolbarColor);
    t.Header = Ini.ReadColor(s, QStringLiteral("Header"), t.Header);
    t.Footer = Ini.ReadColor(s, QStringLiteral("Footer"), t.Footer);
    // The array counts from 0 and the keys from 1: g = 0 reads GroupHeader1 and GroupFooter1, g =
    // 4 reads GroupHeader5 and GroupFooter5.
    for (int g = 0; g < 5; ++g) {
        t.GroupHeader[g] = Ini.ReadColor(s, QStringLiteral("GroupHeader%1").arg(g + 1), t.GroupHeader[g]);
        t.GroupFooter[g] = Ini.ReadColor(s, QStringLiteral("GroupFooter%1").arg(g + 1), t.GroupFooter[g]);
    }
    return t;
}

TGridTheme readGrid(const TLsIniFile &Ini)
{
    const QString s = QStringLiteral("Grid");
    // Odd and Even are named as a user counts rows, from 1; ColorGrid maps them to Qt's rows,
    // which count from 0.
    TGridTheme t;
    t.BackGround = Ini.ReadColor(s, QStringLiteral("BackGround"), t.BackGround);
    t.Header = Ini.ReadColor(s, QStringLiteral("Header"), t.Header);
    t.Odd = Ini.ReadColor(s, QStringLiteral("Odd"), t.Odd);
    t.Even = Ini.ReadColor(s, QStringLiteral("Even"), t.Even);
    t.HighLight = Ini.ReadColor(s, QStringLiteral("HighLight"), t.HighLight);
    t.HighLightTextColor = Ini.ReadColor(s, QStringLiteral("HighLightTextColor"), t.HighLightTextColor);
    return t;
}

} // namespace

// A missing file returns before anything is touched, so the scheme keeps what it had; an exception
// while reading puts everything back to the defaults. ThemeFolder is not set here, only by
// LoadTheme.
bool TColorScheme::LoadFromFile(const QString &FileName)
{
    // 1.
    if (!QFileInfo(FileName).isFile())
        return false;
    try {
        // 2.
        m_ini->FileName = FileName;
        // The path functions join names directly to the folder, so it needs its trailing
        // separator.
        const QString folder = AddBackslash(QFileInfo(FileName).path());
        ChildForm = readChildForm(*m_ini, folder);
        Dialog = readDialog(*m_ini, folder);
        MainForm = readMainForm(*m_ini, folder);
        Menu = readMenu(*m_ini, folder);
        Calendar = readCalendar(*m_ini);
        ReportForm = readReportForm(*m_ini);
        Grid = readGrid(*m_ini);
        // Other is the scheme's own record here. The path is set even if the folder holds no such
        // picture.
        Other.SplashPicture = folder + QStringLiteral("Splash.bmp");
        // 3.
        IsDefault = false;
        return true;
    } catch (const std::exception &) {
        // 4.
        ResetToDefaults();
        return false;
    }
}

void TColorScheme::ListThemes(QStringList *Strings)
{
    if (!Strings)
        return;
    // Cleared before the root is checked, so without a theme path the caller gets an empty list
    // and not its old entries.
    Strings->clear();
    const QString root = ThemeRoot();
    if (root.isEmpty())
        return;
    *Strings = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void TColorScheme::GetThemeInfo(const QString &Name, TThemeInfo &Info)
{
    // Emptied first, so an empty name returns a blank record and nothing of an earlier theme stays
    // behind.
    Info = TThemeInfo();
    if (Name.isEmpty())
        return;
    const QString folder = ThemeRoot() + Name + QLatin1Char('/');
    // A reader of its own lets a theme be described without changing the active scheme or its file
    // name.
    TLsIniFile ini;
    ini.FileName = folder + QStringLiteral("Theme.ini");
    const QString s = QStringLiteral("ThemeInfo");
    Info.ThemeName = ini.ReadString(s, QStringLiteral("ThemeName"), QString());
    Info.PubDate = ini.ReadString(s, QStringLiteral("PubDate"), QString());
    Info.Author = ini.ReadString(s, QStringLiteral("Author"), QString());
    Info.Email = ini.ReadString(s, QStringLiteral("Email"), QString());
    Info.Homepage = ini.ReadString(s, QStringLiteral("Homepage"), QString());
    Info.Remark = ini.ReadString(s, QStringLiteral("Remark"), QString());
    Info.PreviewPicture = folder + QStringLiteral("Preview.bmp");
}

void CreateColorScheme()
{
    // A second call does nothing, not even reload the theme; changing themes goes through
    // LoadTheme on the existing object.
    if (ColorScheme)
        return;
    ColorScheme = new TColorScheme;
    // The result can be ignored, because a failed load leaves the defaults in place.
    if (Settings && !Settings->ThemeName().isEmpty())
        ColorScheme->LoadTheme(Settings->ThemeName());
}

void FreeColorScheme()
{
    delete ColorScheme;
    // Cleared so that CurrentScheme falls back to the defaults and CreateColorScheme can build a
    // new scheme. References obtained from the deleted one must no longer be used.
    ColorScheme = nullptr;
}

const TColorScheme &CurrentScheme()
{
    // Built on the first call and kept until the program ends, so a reference to it outlives that
    // of the global scheme.
    static const TColorScheme defaults;
    return ColorScheme ? *ColorScheme : defaults;
}

void ColorGrid(QAbstractItemView *Grid, const TGridTheme &Colors, bool UltraFlat)
{
    if (!Grid)
        return;
    const auto name = [](TColor c) { return ToQColor(c).name(); };
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Base, ToQColor(Colors.BackGround));
    // Qt paints rows 1, 3, 5 with the alternate colour, counted from 0. These are the second,
    // fourth and sixth rows on screen, hence Even.
    pal.setColor(QPalette::AlternateBase, ToQColor(Colors.Even));
    // Setting both groups keeps the selection's colours when the window loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, ToQColor(Colors.HighLight));
        pal.setColor(group, QPalette::HighlightedText, ToQColor(Colors.HighLightTextColor));
    }
    Grid->setPalette(pal);
    // Without alternation the Even colour would not appear, neither from the palette nor from the
    // item:alternate rule.
    Grid->setAlternatingRowColors(true);
    Grid->setFrameShape(UltraFlat ? QFrame::NoFrame : QFrame::StyledPanel);
    // The six colours fill %1 to %6 in the order of the arguments, so a rule added in between must
    // keep the numbers in step. The area below the last row takes BackGround, while the rows take
    // Odd and Even in turn.
    Grid->setStyleSheet(QStringLiteral("QAbstractItemView { background: %1; outline: 0; }"
                                       "QAbstractItemView::item { background: %2; }"
                                       "QAbstractItemView::item:alternate { background: %3; }"
                                       "QAbstractItemView::item:selected { background: %4; color: %5; }"
                                       "QHeaderView::section { background: %6; border: none; padding: 2px; }")
                            .arg(name(Colors.BackGround), name(Colors.Odd), name(Colors.Even), name(Colors.HighLight),
                                 name(Colors.HighLightTextColor), name(Colors.Header)));
}
