#include "ShellFixture.h"

#include "BusinessUT.h"
#include "ColorUnit.h"
#include "DialogFormUnt.h"
#include "Glyphs.h"
#include "LsImage.h"
#include "OkCancelDialgUFM.h"
#include "SettingUT.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace dialog_form_test {

using namespace shelltest;

namespace {

// A dialog whose frame the test may repaint.
class TTestDialog : public TDialogForm
{
public:
    using TDialogForm::TDialogForm;
    TSkinFrame &frame() { return Frame; }
};

bool sameGlyph(const QAbstractButton *Button, const QString &Name)
{
    const QImage want = ButtonGlyph(Name).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage got = Button->icon().pixmap(want.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    return !want.isNull() && got == want;
}

QPushButton *button(QWidget *Parent, const QString &Name, const QString &Caption, int Tag = 0)
{
    auto *b = new QPushButton(Caption, Parent);
    b->setObjectName(Name);
    b->setProperty("Tag", Tag);
    return b;
}

} // namespace

class DialogForm : public ShellTest
{
};

TEST_F(DialogForm, EveryGlyphTheProgramNamesIsThere)
{
    for (const QString &name : {IMG_HELP, IMG_OK, IMG_CANCEL, IMG_SAVE, IMG_SAVENEW})
        EXPECT_FALSE(ButtonGlyph(name).isNull()) << name.toStdString();
    EXPECT_TRUE(ButtonGlyph(QStringLiteral("IMG_NONE")).isNull());
}

TEST_F(DialogForm, StandardButtonsGetTheirGlyphsAndCaptions)
{
    struct Case
    {
        const char *name;
        QString caption;
        int tag;
        QString shown;
        QString glyph; // empty: none
    };
    const Case cases[] = {
        {"btnSave", QStringLiteral("保存"), 0, QStringLiteral("确定"), IMG_OK},
        {"btnSaveTagged", QStringLiteral("保存"), 1, QStringLiteral("保存"), IMG_OK},
        {"btnConfirm", QStringLiteral("确认"), 0, QStringLiteral("确定"), IMG_OK},
        {"btnClose", QStringLiteral("关闭"), 0, QStringLiteral("关闭"), IMG_CANCEL},
        {"btnCancel", QStringLiteral("取消(&C)"), 0, QStringLiteral("取消"), IMG_CANCEL},
        {"btnDetail", QStringLiteral("查看明细"), 0, QStringLiteral("查看明细"), IMG_OK},
        {"btnSaveExit", QStringLiteral("保存并退出"), 0, QStringLiteral("保存并退出"), IMG_SAVE},
        {"btnSaveNew", QStringLiteral("保存并新添"), 0, QStringLiteral("保存并新添"), IMG_SAVENEW},
        {"btnHelpInfo", QStringLiteral("帮助信息"), 0, QStringLiteral("帮助"), IMG_HELP},
        {"btnOther", QStringLiteral("其它"), 0, QStringLiteral("其它"), QString()},
    };
    TTestDialog dialog;
    // Half of the buttons directly on the dialog (they move into the client panel), half in it.
    int n = 0;
    for (const Case &c : cases)
        button(n++ % 2 ? dialog.ClientPanel() : static_cast<QWidget *>(&dialog), QString::fromLatin1(c.name),
               c.caption, c.tag);
    dialog.ensurePolished();
    for (const Case &c : cases) {
        auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(c.name));
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->parentWidget(), dialog.ClientPanel()) << c.name;
        EXPECT_EQ(b->text(), c.shown) << c.name;
        if (c.glyph.isEmpty())
            EXPECT_TRUE(b->icon().isNull()) << c.name;
        else
            EXPECT_TRUE(sameGlyph(b, c.glyph)) << c.name;
    }
    // The help button is wired to the dialog's help.
    dialog.findChild<QPushButton *>(QStringLiteral("btnHelpInfo"))->click();
    EXPECT_EQ(helpTopics, QStringList{QStringLiteral("TDialogForm")});
}

TEST_F(DialogForm, EnterMovesToTheNextControlAndEscCancels)
{
    TTestDialog dialog;
    auto *first = new QLineEdit(dialog.ClientPanel());
    first->setObjectName(QStringLiteral("edtFirst"));
    auto *second = new QLineEdit(dialog.ClientPanel());
    second->move(0, 40);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    first->setFocus();
    ASSERT_EQ(dialog.focusWidget(), first);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &enter);
    pump();
    EXPECT_EQ(dialog.focusWidget(), second);
    EXPECT_TRUE(dialog.isVisible());

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &esc);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Enter on a button presses it (the focus does not move on); on a check box it moves on as on an edit.
TEST_F(DialogForm, EnterOnAButtonPressesIt)
{
    TTestDialog dialog;
    auto *edit = new QLineEdit(dialog.ClientPanel());
    auto *save = button(dialog.ClientPanel(), QStringLiteral("btnSaveExit"), QStringLiteral("保存并退出"));
    save->move(0, 40);
    auto *cancel = button(dialog.ClientPanel(), QStringLiteral("btnCancel"), QStringLiteral("取消"));
    cancel->move(0, 80);
    int saves = 0, cancels = 0;
    QObject::connect(save, &QPushButton::clicked, [&saves] { ++saves; });
    QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    save->setFocus();
    ASSERT_EQ(dialog.focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Return);
    pump();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(dialog.focusWidget(), save) << "the focus stays on the pressed button";

    // A disabled button is not pressed; an edit still moves on.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_NE(dialog.focusWidget(), edit);
    EXPECT_EQ(saves, 1);
}

// Chinese is typed in every dialog whatever the input-method setting says: no setting (a default
// installation), "[不使用中文输入法]" or a chosen method.
TEST_F(DialogForm, TextEditsTakeTheInputMethodWhateverTheSetting)
{
    QTemporaryDir install;
    auto settings = std::make_unique<TSettings>(true, install.path()); // read-only: nothing written
    for (const QString &ime : {QString(), QStringLiteral("[不使用中文输入法]"), QStringLiteral("拼音输入法")}) {
        Settings->SetIMEName(ime);
        TTestDialog dialog;
        auto *line = new QLineEdit(dialog.ClientPanel());
        auto *text = new QPlainTextEdit(dialog.ClientPanel());
        ASSERT_EQ(dialog.GetImeName(), ime);
        dialog.ensurePolished();
        dialog.show();
        for (QWidget *edit : {static_cast<QWidget *>(line), static_cast<QWidget *>(text)})
            EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled)) << ime.toStdString();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("家庭账簿"));
        QCoreApplication::sendEvent(line, &commit);
        EXPECT_EQ(line->text(), QStringLiteral("家庭账簿")) << ime.toStdString();
        QInputMethodEvent commitText;
        commitText.setCommitString(QStringLiteral("备注"));
        QCoreApplication::sendEvent(text, &commitText);
        EXPECT_EQ(text->toPlainText(), QStringLiteral("备注")) << ime.toStdString();
    }
}

TEST_F(DialogForm, TheCaptionFollowsTheTitle)
{
    TTestDialog dialog;
    dialog.setWindowTitle(QStringLiteral("新建收支项目"));
    EXPECT_EQ(dialog.CaptionLabel()->text(), QStringLiteral("新建收支项目"));
    EXPECT_EQ(dialog.CaptionLabel()->objectName(), QStringLiteral("lbCaption"));
}

TEST_F(DialogForm, TheFrameIsAddedAroundTheClientPanel)
{
    TTestDialog dialog;
    dialog.ClientPanel()->resize(300, 150);
    dialog.show();
    const TFramePictures &p = ThemeUIFm->ThemeDlg;
    EXPECT_EQ(dialog.size(), QSize(300 + p.BorderLeft.width() + p.BorderRight.width(),
                                   150 + p.TopLeft.height() + p.BottomLeft.height()));
    EXPECT_EQ(dialog.ClientPanel()->size(), QSize(300, 150));
    EXPECT_EQ(dialog.CaptionLabel()->pos(), QPoint(18, 11));
    // The built-in frame has cut corners.
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(dialog.width() / 2, dialog.height() / 2)));

    dialog.HideFrame();
    EXPECT_EQ(dialog.size(), QSize(300, 150));
    EXPECT_EQ(dialog.ClientPanel()->geometry(), QRect(0, 0, 300, 150));
}

TEST_F(DialogForm, OkCancelControlsAreSwitchedTogether)
{
    TOkCancelDialogFm dialog;
    auto *edit = new QLineEdit(dialog.ClientPanel());
    auto *label = new QLabel(QStringLiteral("账簿"), dialog.ClientPanel());
    dialog.EnableControls(false);
    for (QWidget *w : {static_cast<QWidget *>(dialog.BtnOk()), static_cast<QWidget *>(dialog.BtnCancel()),
                       static_cast<QWidget *>(dialog.BtnHelp()), static_cast<QWidget *>(edit)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(label->isEnabled());
    dialog.EnableControls(true);
    EXPECT_TRUE(dialog.BtnOk()->isEnabled());
    EXPECT_TRUE(edit->isEnabled());

    dialog.show();
    EXPECT_TRUE(sameGlyph(dialog.BtnOk(), IMG_OK));
    dialog.BtnCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// ---- closing and the current page ----

struct CloseCase
{
    bool notifyOnClose;
    bool reportPage;
    bool stale;
    bool posted;
};

class DialogClose : public ShellTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(DialogClose, TellsTheCurrentPageOnlyWhenItIsStaleAndNoReport)
{
    const CloseCase c = GetParam();
    TTestPage page;
    page.ReportPage = c.reportPage;
    page.RefreshData();
    if (c.stale) {
        TCategory category;
        category.CName = QStringLiteral("宠物用品");
        category.CType = 2;
        ASSERT_TRUE(category.Save());
    }
    currentPage = &page;
    TDialogForm dialog;
    dialog.NotifyOnClose = c.notifyOnClose;
    dialog.show();
    dialog.accept();
    pump();
    EXPECT_EQ(page.dataChangedMessages, c.posted ? 1 : 0);
    EXPECT_EQ(page.DataStamp == DataChangeCount, !c.stale || c.posted);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogClose,
                         ::testing::Values(CloseCase{true, false, true, true}, CloseCase{true, false, false, false},
                                           CloseCase{true, true, true, false}, CloseCase{true, true, false, false},
                                           CloseCase{false, false, true, false}, CloseCase{false, false, false, false},
                                           CloseCase{false, true, true, false}, CloseCase{false, true, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase> &info) {
                             const CloseCase &c = info.param;
                             return std::string(c.notifyOnClose ? "Notify" : "Quiet") + (c.reportPage ? "Report" : "Page")
                                    + (c.stale ? "Stale" : "Fresh");
                         });

TEST_F(DialogForm, NotifyDataChangedReachesAStaleReportPageToo)
{
    TTestPage page;
    page.ReportPage = true;
    page.RefreshData();
    currentPage = &page;
    TDialogForm dialog;
    dialog.NotifyDataChanged();
    pump();
    EXPECT_EQ(page.dataChangedMessages, 0); // not stale: nothing

    TCategory category;
    category.CName = QStringLiteral("园艺");
    category.CType = 2;
    ASSERT_TRUE(category.Save());
    dialog.NotifyDataChanged();
    pump();
    EXPECT_EQ(page.dataChangedMessages, 1);
    EXPECT_EQ(page.DataStamp, DataChangeCount);

    currentPage = nullptr;
    dialog.NotifyDataChanged(); // no page: nothing to tell
    pump();
}

// ---- edges and region ----

TEST(DialogGrips, APointOnAFramePictureNamesItsSizingEdge)
{
    struct Case
    {
        int tag;
        QPoint at;
        QSize size;
        int edge;
    };
    const QSize corner(24, 30), edge(40, 30), side(6, 100), bottom(24, 6);
    const Case cases[] = {
        {1, {12, 5}, corner, 3},   {1, {5, 5}, corner, 4},    {1, {5, 20}, corner, 0},  {1, {15, 20}, corner, 0},
        {2, {20, 9}, edge, 3},     {2, {20, 10}, edge, 0},
        {3, {5, 5}, corner, 3},    {3, {14, 5}, corner, 5},   {3, {20, 15}, corner, 0},
        {4, {3, 10}, side, 2},     {4, {3, 89}, side, 2},     {4, {3, 90}, side, 8},    {4, {3, 9}, side, 0},
        {5, {14, 3}, bottom, 8},   {5, {13, 3}, bottom, 6},
        {6, {0, 0}, bottom, 6},
        {7, {10, 3}, bottom, 6},   {7, {9, 3}, bottom, 7},    {7, {14, 3}, bottom, 0},
        {8, {3, 10}, side, 1},     {8, {3, 95}, side, 7},     {8, {3, 2}, side, 0},
        {0, {3, 3}, side, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDialogForm::SizingEdgeAt(c.tag, c.at, c.size), c.edge)
            << "tag " << c.tag << " at " << c.at.x() << "," << c.at.y();
}

namespace {

// A synthetic frame: every piece filled with Body, the four outer corner pixels of the corner
// pieces (3 x 3) holding Corner.
TFramePictures syntheticFrame(QRgb Body, QRgb Corner)
{
    const auto piece = [&](int w, int h, QPoint cornerAt) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Body);
        if (cornerAt.x() >= 0)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    image.setPixel(cornerAt.x() + x, cornerAt.y() + y, Corner);
        return QPixmap::fromImage(image);
    };
    TFramePictures f;
    f.TopLeft = piece(20, 24, {0, 0});
    f.TopCenter = piece(8, 24, {-1, -1});
    f.TopRight = piece(20, 24, {17, 0});
    f.BorderLeft = piece(5, 8, {-1, -1});
    f.BorderRight = piece(5, 8, {-1, -1});
    f.BottomLeft = piece(20, 5, {0, 2});
    f.BottomCenter = piece(8, 5, {-1, -1});
    f.BottomRight = piece(20, 5, {17, 2});
    return f;
}

void checkMask(const QRegion &Mask, const QSize &Size)
{
    const QList<QRect> cut = {QRect(0, 0, 3, 3), QRect(Size.width() - 3, 0, 3, 3), QRect(0, Size.height() - 3, 3, 3),
                              QRect(Size.width() - 3, Size.height() - 3, 3, 3)};
    for (int y = 0; y < Size.height(); ++y)
        for (int x = 0; x < Size.width(); ++x) {
            const bool inCorner = std::any_of(cut.begin(), cut.end(), [&](const QRect &r) { return r.contains(x, y); });
            ASSERT_EQ(Mask.contains(QPoint(x, y)), !inCorner) << x << "," << y;
        }
}

} // namespace

TEST_F(DialogForm, TheRegionLeavesOutTheTransparentColourOfTheFrame)
{
    TTestDialog dialog;
    dialog.ClientPanel()->resize(200, 100);
    dialog.frame().SetPictures(syntheticFrame(0x1E7F10, 0xBCBCBC), false, false);
    dialog.AdjustFrameSize();
    ASSERT_EQ(dialog.size(), QSize(210, 129));
    checkMask(dialog.mask(), dialog.size());
}

TEST_F(DialogForm, AWhiteTransparentColourCutsOnlyWhite)
{
    CreateColorScheme();
    ColorScheme->Dialog.BorderTransparentColor = 0xFFFFFF;
    ColorScheme->Dialog.BorderFillStyle = 1; // tiled edges
    TTestDialog dialog;
    dialog.ClientPanel()->resize(200, 100);
    dialog.frame().SetPictures(syntheticFrame(0xBCBCBC, 0xFFFFFF), true, false);
    dialog.AdjustFrameSize(); // sizes the frame
    dialog.UpdateRegion();    // the theme's colour
    checkMask(dialog.mask(), dialog.size());
    FreeColorScheme();
}

TEST_F(DialogForm, SizableSwitchesTheFrameBetweenSizingAndDragging)
{
    TTestDialog dialog;
    EXPECT_FALSE(dialog.Sizable());
    dialog.show();
    auto *top = dialog.findChild<QWidget *>(QStringLiteral("imgTopCenter"));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 3), QPointF(20, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &move);
    EXPECT_FALSE(top->testAttribute(Qt::WA_SetCursor));
    dialog.SetSizable(true);
    QCoreApplication::sendEvent(top, &move);
    EXPECT_EQ(top->cursor().shape(), Qt::SizeVerCursor);
    QMouseEvent inner(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &inner);
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);
}
} // namespace dialog_form_test
