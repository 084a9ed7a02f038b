// Themes: "Theme.ini" values over their defaults, the pictures of a theme in force, the fall-back to
// the built-in theme when a picture is missing, the theme manager and its preview.
#include "ThemeFixture.h"
#include "PlainTextCheck.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "DialogFormUnt.h"
#include "FmThemeManager.h"
#include "LsImage.h"
#include "ThemeMenu.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <limits>

namespace theme_test {

namespace {

using shelltest::IniValues;
using shelltest::ThemeFixture;

class ThemeTest : public ThemeFixture
{
protected:
    QStringList shownTexts() const
    {
        QStringList list;
        for (const booktest::ShownBox &b : boxes)
            list << b.text;
        return list;
    }
};

class ThemeColourTest : public ThemeFixture, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ThemeColourTest, EveryColourFormReadsAsRed)
{
    const QString value = QString::fromLatin1(GetParam());
    writeTheme(QStringLiteral("红色"), {{QStringLiteral("Dialog"), {{QStringLiteral("CaptionTextColor"), value}}},
                                      {QStringLiteral("Grid"), {{QStringLiteral("Header"), value}}}});
    ASSERT_TRUE(ColorScheme->LoadTheme(QStringLiteral("红色")));
    EXPECT_FALSE(ColorScheme->IsDefault);
    EXPECT_EQ(ColorScheme->Dialog.CaptionTextColor, color::clRed);
    EXPECT_EQ(ColorScheme->Grid.Header, color::clRed);
    EXPECT_EQ(ToQColor(ColorScheme->Grid.Header), QColor(255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Forms, ThemeColourTest, ::testing::Values("#FF0000", "255", "Red", "clRed", "$0000FF"));

TEST_F(ThemeTest, MissingKeysKeepDefaultsAndFillStyleTwoIsStretched)
{
    const QString folder = writeTheme(QStringLiteral("部分"), {{QStringLiteral("Dialog"),
                                                              {{QStringLiteral("BorderFillStyle"), QStringLiteral("2")},
                                                               {QStringLiteral("CaptionBtnInterval"), QStringLiteral("x")},
                                                               {QStringLiteral("BorderTransparent"), QStringLiteral("true")}}},
                                                             {QStringLiteral("ChildForm"),
                                                              {{QStringLiteral("BorderFillStyle"), QStringLiteral("1")},
                                                               {QStringLiteral("CaptionTextStyle_Italic"), QStringLiteral("1")}}}});
    ASSERT_TRUE(ColorScheme->LoadTheme(QStringLiteral("部分")));
    const TColorScheme defaults;
    EXPECT_EQ(ColorScheme->Dialog.BorderFillStyle, 2);
    EXPECT_EQ(ColorScheme->Dialog.CaptionBtnInterval, 5);
    EXPECT_TRUE(ColorScheme->Dialog.BorderTransparent);
    EXPECT_EQ(ColorScheme->Dialog.ButtonColor, defaults.Dialog.ButtonColor);
    EXPECT_EQ(ColorScheme->Menu.BorderColor, defaults.Menu.BorderColor);
    EXPECT_EQ(ColorScheme->Calendar.TodayColor, defaults.Calendar.TodayColor);
    EXPECT_EQ(ColorScheme->ReportForm.GroupFooter[0], 0xF7FBFF);
    EXPECT_TRUE(ColorScheme->ChildForm.CaptionTextStyle.Bold);
    EXPECT_TRUE(ColorScheme->ChildForm.CaptionTextStyle.Italic);
    EXPECT_EQ(ColorScheme->Dialog.Bitmaps.BorderLeft, folder + QStringLiteral("DlgBorderLeft.bmp"));
    EXPECT_EQ(ColorScheme->MainForm.Tabs.InfoSelected, folder + QStringLiteral("ViewBarTabInfoSelected.bmp"));
    EXPECT_EQ(ColorScheme->Other.SplashPicture, folder + QStringLiteral("Splash.bmp"));

    // A dialog stretches its edges under style 2; a page tiles them under style 1.
    ThemeUIFm->ApplyTheme();
    TDialogForm dialog;
    dialog.ApplyTheme();
    auto *edge = dialog.findChild<TLsImage *>(QStringLiteral("imgTopCenter"));
    ASSERT_NE(edge, nullptr);
    EXPECT_FALSE(edge->StretchIsTiled());
    EXPECT_EQ(pixelOf(edge->Picture()), QColor(200, 30, 30));
}

// A theme file is outside input: whole numbers at the ends of int are brought into range when read,
// so that no sum that places captions, buttons or tabs overflows; sound values are kept.
TEST_F(ThemeTest, ThemeNumbersAreBroughtIntoRange)
{
    const QString smallest = QString::number(std::numeric_limits<int>::min());
    const QString largest = QString::number(std::numeric_limits<int>::max());
    writeTheme(QStringLiteral("极值"), {{QStringLiteral("MainForm"),
                                         {{QStringLiteral("ViewBarTabOverlap"), smallest},
                                          {QStringLiteral("ViewBarTabBorderWidth"), largest}}},
                                        {QStringLiteral("Dialog"),
                                         {{QStringLiteral("CaptionBtnInterval"), smallest},
                                          {QStringLiteral("CaptionBtnRightMargin"), largest},
                                          {QStringLiteral("CaptionTextSize"), QStringLiteral("0")},
                                          {QStringLiteral("CaptionTextTopMargin"), QStringLiteral("7")}}},
                                        {QStringLiteral("ChildForm"),
                                         {{QStringLiteral("CaptionTextSize"), largest},
                                          {QStringLiteral("BorderFillStyle"), smallest}}},
                                        {QStringLiteral("Menu"), {{QStringLiteral("BackgroundPosition"), largest}}}});
    ASSERT_TRUE(ColorScheme->LoadTheme(QStringLiteral("极值")));
    const std::pair<const char *, std::pair<int, int>> fields[] = {
        {"MainForm.ViewBarTabOverlap", {ColorScheme->MainForm.ViewBarTabOverlap, -500}},
        {"MainForm.ViewBarTabBorderWidth", {ColorScheme->MainForm.ViewBarTabBorderWidth, 50}},
        {"Dialog.CaptionBtnInterval", {ColorScheme->Dialog.CaptionBtnInterval, -500}},
        {"Dialog.CaptionBtnRightMargin", {ColorScheme->Dialog.CaptionBtnRightMargin, 500}},
        {"Dialog.CaptionTextSize", {ColorScheme->Dialog.CaptionTextSize, 1}},
        {"Dialog.CaptionTextTopMargin", {ColorScheme->Dialog.CaptionTextTopMargin, 7}},
        {"ChildForm.CaptionTextSize", {ColorScheme->ChildForm.CaptionTextSize, 72}},
        {"ChildForm.BorderFillStyle", {ColorScheme->ChildForm.BorderFillStyle, -1}},
        {"Menu.BackgroundPosition", {ColorScheme->Menu.BackgroundPosition, 100}},
    };
    for (const auto &[field, values] : fields)
        EXPECT_EQ(values.first, values.second) << field;
    // The windows that place things by these numbers come up.
    ThemeUIFm->ApplyTheme();
    TDialogForm dialog;
    dialog.ApplyTheme();
    dialog.show();
    QCoreApplication::processEvents();
}

TEST_F(ThemeTest, AppliedThemeFillsThePicturesAndMenuLooks)
{
    writeTheme(QStringLiteral("蓝天"), {{QStringLiteral("Menu"), {{QStringLiteral("MainMenuColor"), QStringLiteral("#123456")}}}},
               {}, QColor(20, 40, 200));
    makeForm();
    form->Ctrl()->SetTheme(QStringLiteral("蓝天"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(settings->ThemeName(), QStringLiteral("蓝天"));
    EXPECT_FALSE(CurrentScheme().IsDefault);
    for (const QPixmap *p : {&ThemeUIFm->ThemeDlg.BorderLeft, &ThemeUIFm->ThemeChild.HelpDown, &ThemeUIFm->ThemeVB.ToolHot,
                             &ThemeUIFm->ThemeVB.AcctNormal})
        EXPECT_EQ(pixelOf(*p), QColor(20, 40, 200));
    EXPECT_TRUE(ThemeUIFm->MainMenuStyleSheet.contains(QStringLiteral("#123456")));
    EXPECT_EQ(form->findChild<QMenuBar *>(QStringLiteral("MainMenu"))->styleSheet(), ThemeUIFm->MainMenuStyleSheet);
    form->resize(900, 600);
    form->show();
    QCoreApplication::processEvents();
    shelltest::shot(form.get(), QStringLiteral("MainFormThemed"));
    for (QMenuBar *bar : form->findChildren<QMenuBar *>())
        EXPECT_LT(bar->height(), 40) << bar->objectName().toStdString();
}

TEST_F(ThemeTest, EmptyNameGivesBuiltInLookWithSplashOfPictureFolder)
{
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Picture")));
    QImage splash(40, 30, QImage::Format_RGB32);
    splash.fill(QColor(10, 160, 90));
    ASSERT_TRUE(splash.save(install + QStringLiteral("/Picture/Splash.bmp"), "BMP"));
    writeTheme(QStringLiteral("蓝天"), {}, {}, QColor(20, 40, 200));
    makeForm();
    form->Ctrl()->SetTheme(QStringLiteral("蓝天"));
    for (const QString &name : {QString(), QStringLiteral("   ")}) {
        form->Ctrl()->SetTheme(name);
        EXPECT_TRUE(CurrentScheme().IsDefault);
        EXPECT_TRUE(CurrentScheme().ThemeFolder.isEmpty());
        EXPECT_EQ(ThemeUIFm->ThemeDlg.BorderLeft.toImage(), ThemeUIFm->DefaultDlg.BorderLeft.toImage());
        EXPECT_EQ(ThemeUIFm->ThemeChild.TopCenter.toImage(), ThemeUIFm->DefaultChild.TopCenter.toImage());
        EXPECT_EQ(ThemeUIFm->imgThemeSplash.size(), QSize(40, 30));
        EXPECT_EQ(pixelOf(ThemeUIFm->imgThemeSplash), QColor(10, 160, 90));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ThemeTest, MissingRequiredPictureWarnsAndFallsBackToBuiltIn)
{
    const QString folder = writeTheme(QStringLiteral("残缺"), {}, {QStringLiteral("DlgBorderLeft.bmp")});
    QFile bad(folder + QStringLiteral("MenuBackground.bmp"));
    makeForm();
    form->Ctrl()->SetTheme(QStringLiteral("残缺"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("图片文件") + folder + QStringLiteral("DlgBorderLeft.bmp") +
                                        QStringLiteral("不存在！\r将使用Larkspend默认主题！")});
    EXPECT_TRUE(CurrentScheme().IsDefault);
    EXPECT_TRUE(settings->ThemeName().isEmpty());
    EXPECT_EQ(ThemeUIFm->ThemeDlg.TopLeft.toImage(), ThemeUIFm->DefaultDlg.TopLeft.toImage());

    // A picture that is no picture is named as such.
    boxes.clear();
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("DlgBorderRight.bmp"), folder + QStringLiteral("DlgBorderLeft.bmp")));
    QFile garbage(folder + QStringLiteral("ChildFormCaptionHelpBtnHot.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a picture");
    garbage.close();
    form->Ctrl()->SetTheme(QStringLiteral("残缺"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("图片文件") + folder + QStringLiteral("ChildFormCaptionHelpBtnHot.bmp") +
                                        QStringLiteral("格式不正确！\r将使用Larkspend默认主题！")});
}

TEST_F(ThemeTest, FolderWithoutIniChangesNothing)
{
    writeTheme(QStringLiteral("蓝天"), {}, {}, QColor(20, 40, 200));
    writeTheme(QStringLiteral("空壳"), {}, {}, QColor(0, 0, 0), false);
    makeForm();
    form->Ctrl()->SetTheme(QStringLiteral("蓝天"));
    const QImage before = ThemeUIFm->ThemeDlg.TopLeft.toImage();
    form->Ctrl()->SetTheme(QStringLiteral("空壳"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(settings->ThemeName(), QStringLiteral("蓝天"));
    EXPECT_EQ(readBack()->ThemeName(), QStringLiteral("蓝天"));
    EXPECT_EQ(ThemeUIFm->ThemeDlg.TopLeft.toImage(), before);
}

TEST_F(ThemeTest, ListAndInfoOfThemeFolders)
{
    writeTheme(QStringLiteral("蓝天"), {{QStringLiteral("ThemeInfo"),
                                        {{QStringLiteral("Author"), QStringLiteral("小王")},
                                         {QStringLiteral("PubDate"), QStringLiteral("2026-01-02")}}}});
    writeTheme(QStringLiteral("空壳"), {}, {}, QColor(0, 0, 0), false);
    QStringList themes{QStringLiteral("stale")};
    TColorScheme::ListThemes(&themes);
    EXPECT_EQ(QSet<QString>(themes.begin(), themes.end()), (QSet<QString>{QStringLiteral("蓝天"), QStringLiteral("空壳")}));
    TThemeInfo info;
    TColorScheme::GetThemeInfo(QStringLiteral("蓝天"), info);
    EXPECT_EQ(info.ThemeName, QStringLiteral("蓝天"));
    EXPECT_EQ(info.Author, QStringLiteral("小王"));
    EXPECT_EQ(info.PubDate, QStringLiteral("2026-01-02"));
    EXPECT_EQ(info.PreviewPicture, themeRoot + QStringLiteral("蓝天/Preview.bmp"));
    TColorScheme::GetThemeInfo(QString(), info);
    EXPECT_TRUE(info.ThemeName.isEmpty() && info.PreviewPicture.isEmpty());
}

TEST_F(ThemeTest, ShippedThemesApplyWithoutWarning)
{
    const QString shipped = QDir(testenv::dataDir() + QStringLiteral("/../Theme")).absolutePath();
    const QStringList names{QStringLiteral("Larkspend4"), QStringLiteral("温馨的家"), QStringLiteral("二人世界"),
                            QStringLiteral("潇洒男士"), QStringLiteral("白领丽人")};
    for (const QString &name : names) {
        const QString to = themeRoot + name + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QString &file : QDir(shipped + QLatin1Char('/') + name).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + QLatin1Char('/') + name + QLatin1Char('/') + file, to + file)) << file.toStdString();
    }
    makeForm();
    for (const QString &name : names) {
        form->Ctrl()->SetTheme(name);
        EXPECT_TRUE(boxes.empty()) << name.toStdString();
        EXPECT_EQ(settings->ThemeName(), name);
        EXPECT_FALSE(CurrentScheme().IsDefault);
        TThemeInfo info;
        TColorScheme::GetThemeInfo(name, info);
        EXPECT_EQ(info.ThemeName, name);
        EXPECT_TRUE(QFileInfo(info.PreviewPicture).isFile());
    }
    TThemeManagerFm manager;
    manager.show();
    manager.lbTheme()->setCurrentRow(manager.lbTheme()->count() - 1);
    shelltest::shot(&manager, QStringLiteral("ThemeManagerShipped"));
}

TEST_F(ThemeTest, SideBarMenuListsThemesAndMarksTheOneInForce)
{
    {
        makeForm();
        TThemeMenu *menu = form->ThemeMenu();
        EXPECT_TRUE(menu->ThemeEntries().isEmpty());
        EXPECT_FALSE(menu->miThemeSeparator->isVisible());
        EXPECT_TRUE(menu->miDefaultScheme->isChecked());
    }
    writeTheme(QStringLiteral("蓝天"), {}, {}, QColor(20, 40, 200));
    writeTheme(QStringLiteral("绿地"), {}, {}, QColor(20, 200, 40));
    settings->SetThemeName(QStringLiteral("绿地"));
    makeForm();
    TThemeMenu *menu = form->ThemeMenu();
    ASSERT_EQ(form->ViewBarMenu()->objectName(), QStringLiteral("ViewBarMenu"));
    const QList<QAction *> entries = menu->ThemeEntries();
    ASSERT_EQ(entries.size(), 2);
    const auto marks = [&] {
        QString m;
        for (QAction *e : menu->ThemeEntries())
            m += e->text() + (e->isChecked() ? QStringLiteral("+ ") : QStringLiteral("- "));
        return m + (menu->miDefaultScheme->isChecked() ? QStringLiteral("default+") : QStringLiteral("default-"));
    };
    EXPECT_TRUE(menu->miThemeSeparator->isVisible());
    EXPECT_EQ(marks(), QStringLiteral("绿地+ 蓝天- default-"));
    entries.at(1)->trigger();
    EXPECT_EQ(settings->ThemeName(), QStringLiteral("蓝天"));
    EXPECT_EQ(marks(), QStringLiteral("绿地- 蓝天+ default-"));
    menu->miDefaultScheme->trigger();
    EXPECT_TRUE(settings->ThemeName().isEmpty());
    EXPECT_EQ(marks(), QStringLiteral("绿地- 蓝天- default+"));
    // A folder that cannot be applied changes no mark.
    writeTheme(QStringLiteral("空壳"), {}, {}, QColor(0, 0, 0), false);
    menu->Rebuild();
    ASSERT_EQ(menu->ThemeEntries().size(), 3);
    menu->ThemeEntries().at(0)->trigger();
    EXPECT_EQ(marks(), QStringLiteral("空壳- 绿地- 蓝天- default+"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ThemeTest, ManagerShowsThemeFieldsAsTyped)
{
    plaintext::HostileNames hostile;
    const QStringList names = hostile.names();
    writeTheme(QStringLiteral("红叶"), {{QStringLiteral("ThemeInfo"),
                                         {{QStringLiteral("Author"), names.at(1)},
                                          {QStringLiteral("Email"), names.at(0)},
                                          {QStringLiteral("PubDate"), names.at(1)},
                                          {QStringLiteral("Homepage"), names.at(1)}}}},
               {}, QColor(200, 40, 20));
    makeForm();
    TThemeManagerFm manager;
    manager.show();
    ASSERT_EQ(manager.lbTheme()->count(), 1);
    const std::pair<const char *, QString> fields[] = {
        {"lblAuthor", names.at(1)}, {"lblHomepage", names.at(1)}, {"lblEmail", names.at(0)}, {"lblPubDate", names.at(1)}};
    for (const auto &[label, name] : fields)
        EXPECT_TRUE(plaintext::ShowsAsTyped(manager.findChild<QLabel *>(QLatin1String(label)), name)) << label;
}

// The manager opens on the theme in use, not on the first of the list.
TEST_F(ThemeTest, ManagerOpensOnTheThemeInUse)
{
    writeTheme(QStringLiteral("绿地"), {}, {}, QColor(20, 160, 40));
    writeTheme(QStringLiteral("蓝天"), {}, {}, QColor(20, 40, 200));
    makeForm();
    settings->SetThemeName(QStringLiteral("蓝天"));
    TThemeManagerFm manager;
    ASSERT_EQ(manager.lbTheme()->count(), 2);
    ASSERT_NE(manager.lbTheme()->currentItem(), nullptr);
    EXPECT_EQ(manager.lbTheme()->currentItem()->text(), QStringLiteral("蓝天"));
    settings->SetThemeName(QStringLiteral("绿地"));
    TThemeManagerFm again;
    EXPECT_EQ(again.lbTheme()->currentItem()->text(), QStringLiteral("绿地"));
}

TEST(PreviewRectTest, ScalesByTheLargerRatioAndCentres)
{
    // Twice as wide and three times as high: scaled by 3 and centred across.
    EXPECT_EQ(PreviewRect(QSize(120, 60), QSize(240, 180)), QRect(QPoint(20, 1), QPoint(99, 58)));
    // Twice as wide, once as high: scaled by 2 and centred up and down.
    EXPECT_EQ(PreviewRect(QSize(120, 60), QSize(240, 60)), QRect(QPoint(1, 15), QPoint(118, 44)));
    // Smaller: unscaled and centred.
    EXPECT_EQ(PreviewRect(QSize(120, 60), QSize(41, 20)), QRect(39, 20, 41, 20));
    // On a tie the height counts.
    EXPECT_EQ(PreviewRect(QSize(100, 100), QSize(200, 200)), QRect(QPoint(1, 1), QPoint(98, 98)));
}

TEST_F(ThemeTest, ManagerShowsDetailsAndApplies)
{
    const QString folder = writeTheme(QStringLiteral("蓝天"), {{QStringLiteral("ThemeInfo"),
                                                              {{QStringLiteral("Author"), QStringLiteral("小王")},
                                                               {QStringLiteral("Email"), QStringLiteral("w@example.org")},
                                                               {QStringLiteral("Homepage"), QStringLiteral("https://example.org/")}}}},
                                      {}, QColor(20, 40, 200));
    QImage preview(600, 300, QImage::Format_RGB32);
    preview.fill(QColor(250, 200, 0));
    ASSERT_TRUE(preview.save(folder + QStringLiteral("Preview.bmp"), "BMP"));
    makeForm();
    TThemeManagerFm manager;
    manager.show();
    ASSERT_EQ(manager.lbTheme()->count(), 1);
    EXPECT_EQ(manager.lbTheme()->currentRow(), 0);
    EXPECT_EQ(manager.findChild<QLabel *>(QStringLiteral("lblAuthor"))->text(), QStringLiteral("小王"));
    EXPECT_EQ(manager.findChild<QLabel *>(QStringLiteral("lblHomepage"))->text(), QStringLiteral("https://example.org/"));
    const QImage shown = manager.imgPreview()->Picture().toImage();
    ASSERT_EQ(shown.size(), manager.imgPreview()->size());
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(250, 200, 0));
    shelltest::shot(&manager, QStringLiteral("ThemeManager"));
    manager.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(manager.result(), QDialog::Accepted);
    EXPECT_EQ(settings->ThemeName(), QStringLiteral("蓝天"));

    TThemeManagerFm again;
    again.findChild<QPushButton *>(QStringLiteral("btnDefault"))->click();
    EXPECT_TRUE(settings->ThemeName().isEmpty());
    EXPECT_TRUE(CurrentScheme().IsDefault);
}

} // namespace
} // namespace theme_test
