#pragma once
// The theme holder: the pictures of the theme in force, which the page and dialog frames and the
// splash window copy. It holds two sets, the built-in default pictures (drawn for the program, in
// data/pictures) and the pictures in force; consumers read only the pictures in force. While the
// built-in theme is in force the pictures in force are copies of the defaults.
#include <QPixmap>
#include <QString>

// The fourteen pictures of one frame: eight border pieces and the caption buttons in three states.
struct TFramePictures
{
    QPixmap TopLeft, TopCenter, TopRight;
    QPixmap BorderLeft, BorderRight;
    QPixmap BottomLeft, BottomCenter, BottomRight;
    QPixmap CloseNormal, CloseHot, CloseDown;
    QPixmap HelpNormal, HelpHot, HelpDown;
};

class TThemeUIFm
{
public:
    // Loads the default pictures and applies the scheme; errors are swallowed.
    TThemeUIFm();

    // Brings the pictures in force into line with the colour scheme.
    void ApplyTheme();

    // The built-in default pictures.
    QPixmap imgDefaultSplash;
    TFramePictures DefaultChild; // the pages' frame
    TFramePictures DefaultDlg;   // the dialogs' frame
    // The pictures in force.
    QPixmap imgThemeSplash;
    TFramePictures ThemeChild;
    TFramePictures ThemeDlg;

    // The default frame of the pages or the dialogs, as the built-in theme draws it (used where a
    // frame must look the same whatever the theme).
    static TFramePictures BuiltInFrame(bool Dialog);
    static QPixmap BuiltInSplash();
};

// Makes the compiled pictures (":/theme/...", ":/glyphs/...") available; safe to call often.
void RegisterBuiltInPictures();

// The process-wide holder (null until made).
extern TThemeUIFm *ThemeUIFm;
void CreateThemeHolder(); // unless it exists
void FreeThemeHolder();
