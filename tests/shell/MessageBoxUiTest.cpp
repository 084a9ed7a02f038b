/*
 * Drives real message boxes through their blocking calls and checks what the user would see. Each
 * box test first arms a polling timer, then makes the call that shows the box; the timer fires
 * inside that call, where a callback copies the box's state into the test's locals and clicks a
 * button. The click ends the call, so the expectations run only once the box is closed. The hooks,
 * the application's display name and the loaded translations are shared by the whole process, so
 * the tests put them back after changing them.
 */
#include "MessageBoxUi.h"
#include "QtChinese.h"

#include "tvUtils.h"
#include "WholeFile.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Waits for the message box to appear, hands it to Act (which presses a button), and stops.
void whenBoxShows(std::function<void(QMessageBox *)> act)
{
    // Call this before the function that shows the box: that function blocks, and its event loop
    // is what delivers the ticks. One timer answers one box, so a test that shows two boxes arms
    // it twice.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                // Stopped before act runs, because a callback that lets events through could
                // otherwise be entered again for the same box. The timer is emitting the signal
                // being handled here, so it is freed with deleteLater instead of delete.
                timer->stop();
                timer->deleteLater();
                // act has to close the box: polling has ended, and the test stays blocked until a
                // button is pressed.
                act(box);
                return;
            }
        }
    });
    timer->start();
}

class MessageBoxUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before installing, otherwise TearDown would put back the hooks this test installed
        // and not the earlier ones.
        m_box = GetMessageBoxHook();
        m_key = GetKeyDownHook();
        InstallMessageBoxUi();
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_box);
        SetKeyDownHook(m_key);
    }

private:
    MessageBoxHook m_box;
    KeyDownHook m_key;
};

class KeyRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(e)->key());
        // Passing the event on keeps QObject's own handling; the override only listens.
        return QObject::event(e);
    }
    QList<int> keys;
};

} // namespace

TEST_F(MessageBoxUi, InstallsBothHooks)
{
    EXPECT_TRUE(bool(GetMessageBoxHook()));
    EXPECT_TRUE(bool(GetKeyDownHook()));
}

TEST_F(MessageBoxUi, QuestionBoxAnswersWithThePressedButton)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // These pointers outlive the box they came from, so after the call they are only compared,
    // never dereferenced.
    QAbstractButton *defaultButton = nullptr, *noButton = nullptr;
    whenBoxShows([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultButton = box->defaultButton();
        noButton = box->button(QMessageBox::No);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(AskYesNo(QStringLiteral("删除这笔交易吗？")));
    // AskYesNo was given no caption, so this is the default title.
    EXPECT_EQ(title, QStringLiteral("Tovrin Larkspend Brellan版"));
    EXPECT_EQ(text, QStringLiteral("删除这笔交易吗？"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_NE(defaultButton, nullptr);
    EXPECT_NE(noButton, nullptr);

    whenBoxShows([](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); });
    EXPECT_FALSE(AskOkCancel(QStringLiteral("继续吗？"), QStringLiteral("导入")));

    whenBoxShows([&](QMessageBox *box) {
        defaultButton = box->defaultButton();
        noButton = box->button(QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    // MB_DEFBUTTON2 picks the second of Yes, No, Cancel, which is No. The callback has already
    // clicked noButton, so the equality below cannot come from two null pointers.
    EXPECT_EQ(AppMessageBox(QStringLiteral("x"), QString(), MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(defaultButton, noButton);
}

TEST_F(MessageBoxUi, ErrorBoxShowsItsNumberOnItsOwnLine)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenBoxShows([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    ShowErrorBox(QStringLiteral("账簿无法打开"), QStringLiteral("E_01201"), QStringLiteral("打开账簿"), MB_ICONERROR);
    EXPECT_EQ(title, QStringLiteral("打开账簿"));
    // Only the digits of "E_01201" are shown, and a blank line parts them from the message.
    EXPECT_EQ(text, QStringLiteral("错误编号：01201\n\n账簿无法打开"));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// A failed write's box: the disk's reason stands on the line under the message.
TEST_F(MessageBoxUi, AFailuresReasonStandsOnTheNextLine)
{
    QString text;
    whenBoxShows([&](QMessageBox *box) {
        text = box->text();
        // The picture is saved only when the variable names a directory, and before the click,
        // while the box is still on screen.
        if (!qEnvironmentVariableIsEmpty("LARKSPEND_SHOT_DIR"))
            box->grab().save(qEnvironmentVariable("LARKSPEND_SHOT_DIR") + QStringLiteral("/FailureReasonBox.png"));
        box->button(QMessageBox::Ok)->click();
    });
    // Passing EROFS directly gives a fixed reason without needing a disk that really fails.
    // WithReason adds it under the message, and the number line then goes above both.
    ShowErrorBox(WithReason(QStringLiteral("备份账薄 家_2024-03-01.ls4k 恢复失败！"), FileErrorReason(EROFS)), QStringLiteral("E_00702"));
    EXPECT_EQ(text, QStringLiteral("错误编号：00702\n\n备份账薄 家_2024-03-01.ls4k 恢复失败！\n文件系统只读"));
}

// A short message keeps the width its whole caption needs in a title bar, the program's as the
// companion's: no window manager cuts it to "Tovrin Lark...nd Brellan版" or "T...n".
TEST_F(MessageBoxUi, AShortMessageIsWideEnoughForItsWholeCaption)
{
    for (const QString caption : {QStringLiteral("Tovrin Larkspend Brellan版"), QStringLiteral("TovrinKobbin")}) {
        int width = 0, room = 0;
        whenBoxShows([&](QMessageBox *box) {
            width = box->width();
            room = MessageBoxCaptionRoom(caption, box->font());
            box->button(QMessageBox::Ok)->click();
        });
        ShowMsgBox(QStringLiteral("好"), caption);
        // Checks the measured room itself against the bare caption width; without this, a room
        // that came out too small would let the width check below pass.
        EXPECT_GE(room, QFontMetrics(QApplication::font()).horizontalAdvance(caption)) << caption.toStdString();
        EXPECT_GE(width, room) << caption.toStdString();
    }
}

// The companion names itself: the platform adds " — TovrinKobbin" to every title, and the box is wide
// enough for that whole title too.
TEST_F(MessageBoxUi, TheProgramsOwnNameAddedToTheTitleFitsAsWell)
{
    const QString caption = QStringLiteral("Tovrin Larkspend Brellan版");
    const QString shown = caption + QStringLiteral(" \u2014 TovrinKobbin");
    const int whole = MessageBoxCaptionRoom(shown, QApplication::font());
    // Qt returns the application name when no display name is set. Equal names are therefore kept
    // as an empty string, so that restoring leaves the display name unset instead of fixing it to
    // the current application name.
    const QString kept = QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName()
                             ? QString()
                             : QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TovrinKobbin"));
    int width = 0;
    whenBoxShows([&](QMessageBox *box) {
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMsgBox(QStringLiteral("好"), caption);
    // Put back before the check, so the name does not leak into later tests.
    QGuiApplication::setApplicationDisplayName(kept);
    EXPECT_GE(width, whole);
}

TEST_F(MessageBoxUi, PostKeyDownPostsAKeyPress)
{
    KeyRecorder target;
    PostKeyDown(&target, Qt::Key_Return);
    EXPECT_TRUE(target.keys.isEmpty()); // posted, not sent
    // Delivers the queued key press, so target must still be alive here.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.keys, QList<int>{Qt::Key_Return});
}

// A button's caption without its keyboard accelerator ("是(&Y)" reads 是).
QString plainCaption(QString Text)
{
    static const QRegularExpression accelerator(QStringLiteral("\\(&[A-Za-z]\\)"));
    // The order matters: "是(&Y)" loses "(&Y)" as a whole, while dropping the ampersand first would
    // leave "(Y)", which the pattern no longer matches. A plain "&Yes" becomes "Yes".
    return Text.remove(accelerator).remove(QLatin1Char('&')).trimmed();
}

// With Qt's Chinese translations loaded (as the program does at its start) the standard buttons of
// every box read in Chinese.
TEST_F(MessageBoxUi, StandardButtonsReadInChinese)
{
    // A fatal check, since without the translations every comparison below would fail for the same
    // reason.
    ASSERT_TRUE(InstallQtChinese()) << "Qt's Chinese translations are not installed";
    struct Case
    {
        int flags;
        QStringList texts;
    };
    const std::vector<Case> cases{
        {MB_OK, {QStringLiteral("确定")}},
        {MB_OKCANCEL, {QStringLiteral("确定"), QStringLiteral("取消")}},
        {MB_YESNO, {QStringLiteral("是"), QStringLiteral("否")}},
        {MB_YESNOCANCEL, {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}},
    };
    for (const Case &c : cases) {
        QStringList texts;
        whenBoxShows([&texts](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                texts << plainCaption(b->text());
            // Any button will do to close the box, as the answer is not looked at.
            box->buttons().constFirst()->click();
        });
        AppMessageBox(QStringLiteral("x"), QString(), c.flags);
        // Looks captions up by content and not by position, because the button order depends on
        // the platform's style.
        for (const QString &want : c.texts)
            EXPECT_TRUE(texts.contains(want)) << c.flags << ": " << texts.join(QLatin1Char(',')).toStdString();
        // The loop above would not notice an extra button left in English, so those captions are
        // ruled out separately.
        EXPECT_FALSE(texts.contains(QStringLiteral("OK")) || texts.contains(QStringLiteral("Yes"))
                     || texts.contains(QStringLiteral("No")) || texts.contains(QStringLiteral("Cancel")))
            << c.flags;
    }
    // The translations apply to the whole application, so they are removed for later tests; one
    // more OK box then shows that the removal took effect.
    RemoveQtChinese();
    QStringList english;
    whenBoxShows([&english](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            english << plainCaption(b->text());
        box->buttons().constFirst()->click();
    });
    AppMessageBox(QStringLiteral("x"), QString(), MB_OK);
    EXPECT_FALSE(english.contains(QStringLiteral("确定"))) << "taken out again";
}
