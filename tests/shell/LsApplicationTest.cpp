// An error that escapes an event handler: logged, shown in a warning box, and the program goes on.
#include "LsApplication.h"

#include "ErrProcess.h"
#include "TemplateBook.h"
#include "TestEnv.h"
#include "tvUtils.h"

#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Swaps the global message box hook for a recorder, so no real box can halt the run, and sends the
// error log to a folder of its own. TearDown puts the former hook back and clears the log folder.
class LsApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        TErrProcess::SetLogFolder(folder.path());
        m_savedHook = GetMessageBoxHook();
        // The lambda captures this, so it must not stay installed beyond the fixture object.
        SetMessageBoxHook([this](const QString &text, const QString &, int flags) {
            boxes << text;
            // The mask strips the button bits from flags. Both lists grow together, so icons[n]
            // belongs to boxes[n].
            icons << (flags & MB_ICONMASK);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_savedHook);
        TErrProcess::SetLogFolder(QString());
    }
    // A real click on Button, delivered as the main program's application object delivers it.
    static void click(QPushButton &Button)
    {
        // The middle of the button: (40, 12) for one of 80 x 24.
        const QPointF at(Button.width() / 2.0, Button.height() / 2.0);
        const QPointF global = Button.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A release names the left button as its cause, but no button is held any more, hence
        // NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        NotifyGuarded(&Button, &press);
        NotifyGuarded(&Button, &release);
    }

    testenv::TempFolder folder;
    QStringList boxes;
    QList<int> icons;
    MessageBoxHook m_savedHook;
};

TEST_F(LsApplicationTest, AnErrorOfAButtonIsShownAndLoggedAndTheProgramGoesOn)
{
    QPushButton button(QStringLiteral("确定"));
    button.setObjectName(QStringLiteral("btnOK"));
    button.resize(80, 24);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        // The first click throws the program's own error type and the second a standard exception,
        // so both kinds take the same road.
        if (++clicks == 1)
            throw ELsError(QStringLiteral("账户不存在"));
        throw std::runtime_error("disk full");
    });

    click(button);
    ASSERT_EQ(boxes, QStringList{QStringLiteral("账户不存在")});
    EXPECT_EQ(icons.value(0), MB_ICONWARNING);
    const QString log = testenv::errorLog(folder.path());
    EXPECT_TRUE(log.contains(QStringLiteral("错误信息：账户不存在"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("错误对象：ELsError"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("btnOK"))) << log.toStdString();

    // The button still works: the next error is reported the same way.
    click(button);
    EXPECT_EQ(clicks, 2);
    // value(1) yields an empty string when no second box came, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(boxes.value(1), QStringLiteral("disk full"));
}

TEST_F(LsApplicationTest, AnEventWithoutErrorIsDeliveredAsUsual)
{
    QPushButton button;
    button.resize(80, 24);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
