#pragma once
// The theme holder: the pictures of the theme in force, which the page and dialog frames and the
// splash window copy. It holds two sets, the built-in default pictures (drawn for the program, in
// data/pictures) and the pictures in force; consumers read only the pictures in force. While the
// built-in theme is in force the pictures in force are copies of the defaults. It also holds the
// looks of the menus (style sheets for QMenu and QMenuBar) made from the scheme's menu record.
//
// User interface thread only. One process-wide instance (ThemeUIFm).
#include "ErrProcess.h"

#include <QPixmap>
#include <QString>

struct TMenuTheme;

// The fourteen pictures of one frame: eight border pieces and the caption buttons in three states.
struct TFramePictures
{
    QPixmap TopLeft, TopCenter, TopRight;
    QPixmap BorderLeft, BorderRight;
    QPixmap BottomLeft, BottomCenter, BottomRight;
    QPixmap CloseNormal, CloseHot, CloseDown;
    QPixmap HelpNormal, HelpHot, HelpDown;
};

// The side bar's five tabs, unselected (Normal) and selected (Hot).
struct TViewBarPictures
{
    QPixmap AcctNormal, AcctHot, InfoNormal, InfoHot, PlanNormal, PlanHot;
    QPixmap ReportNormal, ReportHot, ToolNormal, ToolHot;
};

// A theme picture is missing or is no picture; the text names the file.
class EThemeError : public ELsError
{
public:
    using ELsError::ELsError;
    QString className() const override { return QStringLiteral("EThemeError"); }
};

class TThemeUIFm
{
public:
    // Loads the default pictures and applies the scheme; errors are swallowed.
    TThemeUIFm();

    // Brings the pictures in force and the menu looks into line with the colour scheme. A theme
    // bitmap that is missing ("图片文件<path>不存在！") or unreadable ("图片文件<path>格式不正确！")
    // raises EThemeError; the pictures loaded before it keep the theme's.
    void ApplyTheme();
    // The menu looks of Menu: MenuStyleSheet and MainMenuStyleSheet.
    void ApplyMenuTheme(const TMenuTheme &Menu);

    // A theme bitmap, or EThemeError.
    static QPixmap LoadThemePicture(const QString &FileName);
    // The look of popup menus (QMenu) and of the main menu bar (QMenuBar) for Menu.
    static QString PopupMenuStyle(const TMenuTheme &Menu);
    static QString MainMenuStyle(const TMenuTheme &Menu);

    // The built-in default pictures.
    QPixmap imgDefaultSplash;
    TFramePictures DefaultChild; // the pages' frame
    TFramePictures DefaultDlg;   // the dialogs' frame
    // The pictures in force.
    QPixmap imgThemeSplash;
    TFramePictures ThemeChild;
    TFramePictures ThemeDlg;
    TViewBarPictures DefaultVB;
    TViewBarPictures ThemeVB;
    // MenuStyler and MainMenuStyler: style sheets for every QMenu and for the main QMenuBar.
    QString MenuStyleSheet;
    QString MainMenuStyleSheet;

    // The default frame of the pages or the dialogs, as the built-in theme draws it (used where a
    // frame must look the same whatever the theme).
    static TFramePictures BuiltInFrame(bool Dialog);
    static QPixmap BuiltInSplash();
    static TViewBarPictures BuiltInViewBar();
};

// Makes the compiled pictures (":/theme/...", ":/glyphs/...") available; safe to call often.
void RegisterBuiltInPictures();

// The process-wide holder (null until made).
extern TThemeUIFm *ThemeUIFm;
void CreateThemeHolder(); // unless it exists
void FreeThemeHolder();
