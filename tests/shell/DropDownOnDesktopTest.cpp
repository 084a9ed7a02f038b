// A drop-down list in a skinned dialog on a desktop with a window manager opens right under its
// field, the first time, without the dialog having been moved. The test runs this test binary once
// more on an X display of its own (Xvfb with openbox), where the part marked for that run shows a
// dialog as the program does and measures where the window system put the field and the list.
#include "DialogFormUnt.h"
#include "LsDropDownEdit.h"
#include "PopupDriver.h"

#include "XDesktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace drop_down_on_desktop_test {

namespace {

const char *const ChildMark = "LARKSPEND_DESKTOP_CHILD";

// Where the X server has a window's top-left corner on the screen (xwininfo).
QPoint screenPosition(WId Window)
{
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
               {QStringLiteral("-id"), QString::number(quint64(Window))});
    if (!info.waitForFinished(5000))
        return {-1, -1};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto number = [&text](const char *Label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(Label)));
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
}

} // namespace

TEST(DropDownOnDesktop, ListsOpenUnderTheirFieldInADialogNeverMoved)
{
    if (qEnvironmentVariableIsSet(ChildMark))
        GTEST_SKIP() << "the desktop run itself";
    testenv::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const testenv::XDesktop::Run run = desktop.runThisBinary(ChildMark, QStringLiteral("DropDownOnDesktopRun.*"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

TEST(DropDownOnDesktopRun, TheListSitsUnderItsField)
{
    if (!qEnvironmentVariableIsSet(ChildMark))
        GTEST_SKIP() << "runs on the test's own X desktop";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TDialogForm dialog;
    dialog.setWindowTitle(QStringLiteral("新建活期账户"));
    dialog.ClientPanel()->setMinimumSize(360, 200);
    auto *drop = new shell::TLsDropDownList(dialog.ClientPanel());
    drop->setObjectName(QStringLiteral("edtBank"));
    drop->setGeometry(120, 60, 180, 22);
    for (int i = 1; i <= 6; ++i)
        drop->AddItem(QStringLiteral("银行%1").arg(i), i);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(800); // the window manager has placed and framed it

    const QPoint dialogAt = screenPosition(dialog.winId());
    ASSERT_NE(dialogAt, QPoint(-1, -1));
    const QRect field(dialogAt + drop->mapTo(&dialog, QPoint(0, 0)), drop->size());
    QRect list;
    shelltest::whenPopup<TPopupWindow>([&](TPopupWindow *Popup) {
        ASSERT_NE(Popup, nullptr);
        QTest::qWait(300);
        list = QRect(screenPosition(Popup->winId()), Popup->size());
        Popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    // Right-aligned with the field, its top on the field's bottom.
    EXPECT_LE(std::abs(list.top() - (field.bottom() + 1)), 2) << "list " << list.top() << ", field " << field.bottom();
    EXPECT_LE(std::abs(list.right() - field.right()), 2) << "list " << list.right() << ", field " << field.right();
}

} // namespace drop_down_on_desktop_test
