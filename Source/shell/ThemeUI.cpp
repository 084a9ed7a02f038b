/*
 * Keeps the pictures and menu style sheets that the user interface draws with. The constructor
 * first fills the default set, from compiled resources and, for the side-bar tabs, by painting
 * them. ApplyTheme then fills the set in force: copies of the defaults when there is no scheme or
 * a default one, otherwise files named by the scheme. The menu style sheets come last, from the
 * scheme's menu record. The static builders use no object state, so they work before the shared
 * holder exists.
 */
#include "ThemeUI.h"

#include "ColorUnit.h"

#include "SettingUT.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <mutex>

TThemeUIFm *ThemeUIFm = nullptr;

// Resources of a static library are registered by hand, once, outside any namespace.
static void initPictures()
{
    Q_INIT_RESOURCE(Pictures);
}

namespace {

// Joins prefix and part into a resource path, for example "Dlg" and "CloseHot" into
// ":/theme/DlgCloseHot". A name that is not among the resources gives a null pixmap, not an error.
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

namespace {

// One built-in side-bar tab: a rounded tab in the built-in green, darker when selected.
QPixmap drawTab(bool Selected)
{
    QPixmap tab(84, 26);
    tab.fill(Qt::transparent);
    QPainter p(&tab);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, tab.height());
    g.setColorAt(0, Selected ? QColor(0x4C, 0xB3, 0x3A) : QColor(0xF4, 0xF8, 0xF2));
    g.setColorAt(1, Selected ? QColor(0x1D, 0x8F, 0x0A) : QColor(0xD9, 0xE6, 0xD4));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x8B, 0x8B, 0x8B), 1));
    // The rectangle is 32 high in a pixmap 26 high, so the lower rounded corners fall outside and
    // the tab is open at the bottom. The half-pixel offset puts the one-pixel outline on pixel
    // centres, which keeps straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, tab.width() - 1, tab.height() + 6), 6, 6);
    return tab;
}

QString cssColor(TColor Color) { return ToQColor(Color).name(); }

QString gradient(TColor From, TColor To, int Dir)
{
    // Dir 0 runs top to bottom, anything else left to right.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:%1, y2:%2, stop:0 %3, stop:1 %4)")
        .arg(Dir == 0 ? 0 : 1)
        .arg(Dir == 0 ? 1 : 0)
        .arg(cssColor(From), cssColor(To));
}

} // namespace

TViewBarPictures TThemeUIFm::BuiltInViewBar()
{
    const QPixmap normal = drawTab(false);
    const QPixmap hot = drawTab(true);
    // Initialisation goes by position, so the values must alternate as the Normal and Hot fields
    // of TViewBarPictures do. The copies share their pixel data until one is changed.
    return {normal, hot, normal, hot, normal, hot, normal, hot, normal, hot};
}

// The defaults must be in place before ApplyTheme, which copies them when the built-in theme is in
// force. If ApplyTheme throws part-way, pictures not reached yet stay null and the menu style
// sheets stay empty until a later call succeeds.
TThemeUIFm::TThemeUIFm()
{
    imgDefaultSplash = BuiltInSplash();
    DefaultChild = BuiltInFrame(false);
    DefaultDlg = BuiltInFrame(true);
    DefaultVB = BuiltInViewBar();
    try {
        ApplyTheme();
    } catch (const std::exception &) {
        // The controller applies the stored theme again, with a warning, once the main window is made.
    }
}

QPixmap TThemeUIFm::LoadThemePicture(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw EThemeError(QStringLiteral("图片文件") + FileName + QStringLiteral("不存在！"));
    QImageReader reader(FileName);
    // The format is found from the bytes, so a PNG saved under a .bmp name still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw EThemeError(QStringLiteral("图片文件") + FileName + QStringLiteral("格式不正确！"));
    return QPixmap::fromImage(image);
}

// The order is splash, page frame, dialog frame, tabs, menu looks. Each picture is assigned as
// soon as it is read, so an EThemeError leaves a mix: earlier pictures are new, later ones and
// both style sheets are as they were before the call.
void TThemeUIFm::ApplyTheme()
{
    const TColorScheme *scheme = ColorScheme;
    const QString pictureSplash = Settings ? Settings->GetPicturePath() + QStringLiteral("Splash.bmp") : QString();
    // Falls back to the built-in splash when there are no settings, no Splash.bmp, or one that
    // cannot be read; unlike LoadThemePicture it raises no EThemeError.
    const auto installSplash = [&] {
        QPixmap splash;
        if (!pictureSplash.isEmpty() && QFileInfo(pictureSplash).isFile())
            splash.load(pictureSplash);
        return splash.isNull() ? imgDefaultSplash : splash;
    };
    if (!scheme || scheme->IsDefault) {
        // 1.
        imgThemeSplash = installSplash();
        ThemeChild = DefaultChild;
        ThemeDlg = DefaultDlg;
        ThemeVB = DefaultVB;
    } else {
        // 2. The first failure ends the load.
        const QString splash = scheme->Other.SplashPicture;
        // A scheme splash that does not exist is replaced quietly, but one that exists and cannot
        // be decoded raises EThemeError.
        imgThemeSplash = QFileInfo(splash).isFile() ? LoadThemePicture(splash) : installSplash();
        const auto loadFrame = [](const TFramePaths &Paths, TFramePictures &Into) {
            const QStringList files = Paths.InLoadOrder();
            // Paths and targets are paired by index, so this array must follow the order of
            // InLoadOrder and be at least as long as its list; a swapped pair would put a picture
            // in the wrong place without any error.
            QPixmap *targets[] = {&Into.TopLeft,     &Into.TopCenter,  &Into.TopRight,   &Into.BorderLeft, &Into.BorderRight,
                                  &Into.BottomLeft,  &Into.BottomCenter, &Into.BottomRight, &Into.CloseNormal,
                                  &Into.CloseHot,    &Into.CloseDown,  &Into.HelpNormal, &Into.HelpHot,    &Into.HelpDown};
            for (int i = 0; i < files.size(); ++i)
                *targets[i] = LoadThemePicture(files.at(i));
        };
        loadFrame(scheme->ChildForm.Bitmaps, ThemeChild);
        loadFrame(scheme->Dialog.Bitmaps, ThemeDlg);
        const QStringList tabs = scheme->MainForm.Tabs.InLoadOrder();
        QPixmap *targets[] = {&ThemeVB.AcctNormal, &ThemeVB.AcctHot,   &ThemeVB.InfoNormal,   &ThemeVB.InfoHot,
                              &ThemeVB.PlanNormal, &ThemeVB.PlanHot,   &ThemeVB.ReportNormal, &ThemeVB.ReportHot,
                              &ThemeVB.ToolNormal, &ThemeVB.ToolHot};
        for (int i = 0; i < tabs.size(); ++i)
            *targets[i] = LoadThemePicture(tabs.at(i));
    }
    // 3.
    try {
        ApplyMenuTheme(scheme ? scheme->Menu : TMenuTheme());
    } catch (const std::exception &) {
    }
}

void TThemeUIFm::ApplyMenuTheme(const TMenuTheme &Menu)
{
    MenuStyleSheet = PopupMenuStyle(Menu);
    MainMenuStyleSheet = MainMenuStyle(Menu);
}

QString TThemeUIFm::PopupMenuStyle(const TMenuTheme &Menu)
{
    QString picture;
    if (!Menu.BackgroundPicture.isEmpty() && QFileInfo(Menu.BackgroundPicture).isFile()) {
        static const char *const positions[] = {"top left",   "top right", "bottom left", "bottom right", "top center",
                                                "bottom center", "top left", "top left",  "center",       "top left"};
        // Position 6 is the tiled one and also stands in for values outside 0 to 9, which keeps
        // the index inside the table. So 3 gives "bottom right" without repeat, while 12 becomes 6
        // and gives "top left" repeated.
        const int at = Menu.BackgroundPosition >= 0 && Menu.BackgroundPosition <= 9 ? Menu.BackgroundPosition : 6;
        // A double quote in the path would end the url string early, so it is written as %22.
        picture = QStringLiteral(" background-image: url(\"%1\"); background-position: %2; background-repeat: %3;")
                      .arg(QString(Menu.BackgroundPicture).replace(QLatin1Char('"'), QStringLiteral("%22")),
                           QLatin1String(positions[at]),
                           at == 6 ? QStringLiteral("repeat") : QStringLiteral("no-repeat"));
    }
    // A single arg call fills the places in one pass, so percent signs inside the picture path are
    // not taken for place markers. The transparent item border reserves the pixel that the
    // selected border uses, so the text does not shift when an item is selected.
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3;%4 }"
                          "QMenu::item { padding: 3px 20px 3px 26px; border: 1px solid transparent; }"
                          "QMenu::item:selected { background: %5; border: 1px solid %6; color: %7; }"
                          "QMenu::item:disabled { color: #8c8c8c; }"
                          "QMenu::icon { background: %8; }"
                          "QMenu::separator { height: 1px; background: %9; margin: 2px 4px 2px 26px; }")
        .arg(gradient(Menu.BackgroundColor, Menu.BackgroundColorTo, Menu.BackgroundGradientDir),
             cssColor(Menu.FontColor), cssColor(Menu.BorderColor), picture, cssColor(Menu.SelectedItemColor),
             cssColor(Menu.SelectedItemBorderColor), cssColor(Menu.SelectedItemFontColor),
             gradient(Menu.IconBarColor, Menu.IconBarColorTo, Menu.IconBarGradientDir), cssColor(Menu.SeparatorColor));
}

QString TThemeUIFm::MainMenuStyle(const TMenuTheme &Menu)
{
    return QStringLiteral("QMenuBar { background: %1; color: %2; }"
                          "QMenuBar::item { background: transparent; color: %2; padding: 3px 8px; border: 1px solid transparent; }"
                          "QMenuBar::item:selected { background: %3; border: 1px solid %4; color: %5; }"
                          "QMenuBar::item:pressed { background: %6; border: 1px solid %7; color: %8; }")
        .arg(gradient(Menu.MainMenuColor, Menu.MainMenuColorTo, Menu.MainMenuGradientDir), cssColor(Menu.MainMenuFontColor),
             cssColor(Menu.MainMenuHoverColor), cssColor(Menu.MainMenuHoverdBorderColor), cssColor(Menu.MainMenuHoverFontColor),
             cssColor(Menu.MainMenuSelectedColor), cssColor(Menu.MainMenuSelectedBorderColor),
             cssColor(Menu.MainMenuSelectedFontColor));
}

void CreateThemeHolder()
{
    if (!ThemeUIFm)
        ThemeUIFm = new TThemeUIFm;
}

void FreeThemeHolder()
{
    // Clearing the pointer matters: CreateThemeHolder makes a new holder only when it is null.
    delete ThemeUIFm;
    ThemeUIFm = nullptr;
}
