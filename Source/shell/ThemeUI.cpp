#include "ThemeUI.h"

#include "ColorUnit.h"

#include <mutex>

TThemeUIFm *ThemeUIFm = nullptr;

// Resources of a static library are registered by hand, once, outside any namespace.
static void initPictures()
{
    Q_INIT_RESOURCE(Pictures);
}

namespace {

QPixmap themePicture(const QString &Prefix, const char *Part)
{
    return QPixmap(QStringLiteral(":/theme/") + Prefix + QLatin1String(Part));
}

} // namespace

void RegisterBuiltInPictures()
{
    static std::once_flag once;
    std::call_once(once, initPictures);
}

TFramePictures TThemeUIFm::BuiltInFrame(bool Dialog)
{
    RegisterBuiltInPictures();
    const QString prefix = Dialog ? QStringLiteral("Dlg") : QStringLiteral("Child");
    TFramePictures f;
    f.TopLeft = themePicture(prefix, "TopLeft");
    f.TopCenter = themePicture(prefix, "TopCenter");
    f.TopRight = themePicture(prefix, "TopRight");
    f.BorderLeft = themePicture(prefix, "BorderLeft");
    f.BorderRight = themePicture(prefix, "BorderRight");
    f.BottomLeft = themePicture(prefix, "BottomLeft");
    f.BottomCenter = themePicture(prefix, "BottomCenter");
    f.BottomRight = themePicture(prefix, "BottomRight");
    f.CloseNormal = themePicture(prefix, "CloseNormal");
    f.CloseHot = themePicture(prefix, "CloseHot");
    f.CloseDown = themePicture(prefix, "CloseDown");
    f.HelpNormal = themePicture(prefix, "HelpNormal");
    f.HelpHot = themePicture(prefix, "HelpHot");
    f.HelpDown = themePicture(prefix, "HelpDown");
    return f;
}

QPixmap TThemeUIFm::BuiltInSplash()
{
    RegisterBuiltInPictures();
    return QPixmap(QStringLiteral(":/theme/Splash"));
}

TThemeUIFm::TThemeUIFm()
{
    imgDefaultSplash = BuiltInSplash();
    DefaultChild = BuiltInFrame(false);
    DefaultDlg = BuiltInFrame(true);
    ApplyTheme();
}

void TThemeUIFm::ApplyTheme()
{
    // Only the built-in theme exists so far: the pictures in force are the defaults.
    imgThemeSplash = imgDefaultSplash;
    ThemeChild = DefaultChild;
    ThemeDlg = DefaultDlg;
}

void CreateThemeHolder()
{
    if (!ThemeUIFm)
        ThemeUIFm = new TThemeUIFm;
}

void FreeThemeHolder()
{
    delete ThemeUIFm;
    ThemeUIFm = nullptr;
}
