// The one holder of early input: keys and clicks given while the program has work of its own under
// way wait for it and then go, in order, where the keyboard is once it is done; a popup closing is
// such work; a window that comes up meanwhile takes them; a question answers only keys typed once it
// was up.
#include "EarlyInput.h"
#include "PendingMessages.h"
#include "PopupWindow.h"

#include "EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace early_input_test {

namespace {

// A window with two fields and a button; the first field has the keyboard.
class EarlyInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(320, 200);
        auto *layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("确定"), &window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    void TearDown() override
    {
        for (const void *work : {static_cast<const void *>(this), static_cast<const void *>(&window)})
            TEarlyInput::End(work);
        testwait::waitFor([] { return !TEarlyInput::Waiting(); }, 3000);
    }
    QWindow *handle() { return window.windowHandle(); }
    // Waits until Box has been on screen long enough to be read.
    static void readBox(QWidget &Box)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box));
        testwait::pump(TEarlyInput::QuestionReadingMs + 50);
    }
    // Keys as the window system hands them, one after another, before the program's queued work runs.
    static void typeNow(QWindow *To, const QString &Keys)
    {
        for (const QChar c : Keys) {
            const auto key = c == QLatin1Char('\t') ? Qt::Key_Tab : c == QLatin1Char('\r') ? Qt::Key_Return : Qt::Key(c.toUpper().unicode());
            const QString text = c == QLatin1Char('\t') || c == QLatin1Char('\r') ? QString() : QString(c);
            qt_handleKeyEvent(To, QEvent::KeyPress, key, Qt::NoModifier, text);
            qt_handleKeyEvent(To, QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
    }
    // A key that the window system stamped at Stamp, read now.
    static void keyStamped(QWindow *To, Qt::Key Key, const QString &Text, quint64 Stamp)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Key, Qt::NoModifier, Text);
            key.setTimestamp(Stamp);
            QSpontaneKeyEvent::setSpontaneous(&key);
            qApp->notify(To, &key);
        }
    }

    QWidget window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QPushButton *button = nullptr;
    int clicks = 0;
};

TEST_F(EarlyInput, KeysGivenWhileWorkIsUnderWayWaitAndFollowInOrder)
{
    TEarlyInput::Begin(this);
    typeNow(handle(), QStringLiteral("ab\tcd"));
    QCoreApplication::processEvents();
    EXPECT_EQ(first->text(), QString());
    EXPECT_TRUE(TEarlyInput::HoldsInput());
    TEarlyInput::End(this);
    ASSERT_TRUE(testwait::waitFor([this] { return second->text() == QLatin1String("cd"); })) << second->text().toStdString();
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
    EXPECT_FALSE(TEarlyInput::Waiting());
}

// A key that queued work of its own (a move on to the next field, posted): the keys typed after it
// go where that work leaves the keyboard.
TEST_F(EarlyInput, WorkAKeyQueuedRunsBeforeTheKeysTypedAfterIt)
{
    struct TMoveOn : QObject
    {
        QLineEdit *from, *to;
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            if (Watched == from && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Return) {
                QMetaObject::invokeMethod(to, [to = to] { to->setFocus(); }, Qt::QueuedConnection);
                TEarlyInput::HoldForQueuedWork(from);
                return true;
            }
            return false;
        }
    } moveOn;
    moveOn.from = first;
    moveOn.to = second;
    first->installEventFilter(&moveOn);
    typeNow(handle(), QStringLiteral("a\rxy"));
    ASSERT_TRUE(testwait::waitFor([this] { return !TEarlyInput::Waiting(); }));
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    EXPECT_EQ(second->text(), QStringLiteral("xy"));
}

// Keys given as a list closes go where the caller leaves the keyboard once it has taken the choice.
TEST_F(EarlyInput, APopupClosingHoldsWhatIsTypedUntilItsChoiceIsTaken)
{
    TPopupWindow popup(&window);
    popup.resize(100, 60);
    QTimer::singleShot(0, &popup, [this, &popup] {
        popup.CloseWith(TPopupWindow::mrOk);
        typeNow(handle(), QStringLiteral("xy"));
    });
    EXPECT_EQ(popup.ShowBelow(QRect(first->mapToGlobal(QPoint(0, 0)), first->size())), TPopupWindow::mrOk);
    EXPECT_EQ(first->text(), QString()) << "a key reached the field before the choice was taken";
    second->setFocus(); // the choice taken moves on
    ASSERT_TRUE(testwait::waitFor([this] { return second->text() == QLatin1String("xy"); })) << second->text().toStdString();
    EXPECT_EQ(first->text(), QString());
}

// A list closed by Enter typed ahead of it (delivered once its work was done) and the next row's
// Enter typed after some digits: that Enter goes after the digits, not ahead of them as if it had
// closed the list itself.
TEST_F(EarlyInput, TheNextEnterWaitsBehindKeysTypedBeforeIt)
{
    TPopupWindow popup(&window);
    popup.resize(100, 60);
    auto *search = new QLineEdit(&popup);
    struct TOrder : QObject
    {
        TPopupWindow *popup = nullptr;
        QLineEdit *search = nullptr;
        QString seen; // what reached the field behind the list, Enter as "|"
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            if (Event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(Event);
            const bool enter = key->key() == Qt::Key_Return;
            if (Watched == search && enter)
                popup->CloseWith(TPopupWindow::mrOk);
            else if (Watched != search)
                seen += enter ? QStringLiteral("|") : key->text();
            return Watched == search && enter;
        }
    } order;
    order.popup = &popup;
    order.search = search;
    search->installEventFilter(&order);
    first->installEventFilter(&order);
    QTimer::singleShot(0, &popup, [this, &popup, search] {
        search->setFocus();
        TEarlyInput::Begin(this); // the list's search is still being typed
        typeNow(popup.windowHandle(), QStringLiteral("\r7"));
        TEarlyInput::End(this);
    });
    EXPECT_EQ(popup.ShowBelow(QRect(first->mapToGlobal(QPoint(0, 0)), first->size())), TPopupWindow::mrOk);
    typeNow(handle(), QStringLiteral("\r"));
    ASSERT_TRUE(testwait::waitFor([&order] { return order.seen.size() == 2; })) << order.seen.toStdString();
    EXPECT_EQ(order.seen, QStringLiteral("7|"));
}

// A window that the work brings up (a box that says why, a list) takes what was given meanwhile,
// and what comes after, at once.
TEST_F(EarlyInput, AWindowThatComesUpMeanwhileTakesTheKeys)
{
    TEarlyInput::Begin(this);
    typeNow(handle(), QStringLiteral("ab"));
    QDialog dialog(&window);
    auto *field = new QLineEdit(&dialog);
    field->setFocus();
    QString seen;
    QTimer::singleShot(0, &dialog, [&] {
        testwait::waitFor([field] { return field->text() == QLatin1String("ab"); }, 3000);
        typeNow(dialog.windowHandle(), QStringLiteral("c"));
        seen = field->text();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(seen, QStringLiteral("abc"));
    EXPECT_EQ(first->text(), QString());
}

// Input that waits is not delivered while long work pumps its queued messages.
TEST_F(EarlyInput, LongWorkPumpingItsMessagesKeepsTheKeysWaiting)
{
    TEarlyInput::Begin(this);
    typeNow(handle(), QStringLiteral("ab"));
    TEarlyInput::EndAfterQueuedWork(this);
    for (int i = 0; i < 5; ++i)
        ProcessPendingMessages();
    EXPECT_EQ(first->text(), QString());
    ASSERT_TRUE(testwait::waitFor([this] { return first->text() == QLatin1String("ab"); }));
}

// Also in a modal dialog away from the screen's corner: the click lands on what lies at its place.
TEST_F(EarlyInput, ClicksWaitAndGoWhereTheyWereGiven)
{
    TEarlyInput::Begin(this);
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, button->mapTo(&window, button->rect().center()));
    EXPECT_EQ(clicks, 0);
    TEarlyInput::End(this);
    ASSERT_TRUE(testwait::waitFor([this] { return clicks == 1; }));

    QDialog dialog(&window);
    dialog.setGeometry(140, 110, 240, 120);
    auto *field = new QLineEdit(&dialog);
    field->move(10, 10);
    auto *save = new QPushButton(QStringLiteral("保存并新添"), &dialog);
    save->move(100, 60);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    QTimer::singleShot(0, &dialog, [&] {
        field->setFocus();
        TEarlyInput::Begin(this);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, save->mapTo(&dialog, save->rect().center()));
        TEarlyInput::End(this);
        testwait::waitFor([&saved] { return saved > 0; }, 3000);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(saved, 1);
}

// A click that waits goes to the widget under the pointer when it was given, where that lies once
// the work is done; nowhere when that has gone or takes no clicks, never to another widget that came
// to its place meanwhile.
TEST_F(EarlyInput, AWaitingClickGoesToTheWidgetItWasGivenFor)
{
    enum TChange { Moved, Disabled, Hidden, Deleted };
    struct Case
    {
        const char *name;
        TChange change;
        int aimedClicks;
    };
    const Case cases[] = {{"moved", Moved, 1}, {"disabled", Disabled, 0}, {"hidden", Hidden, 0}, {"deleted", Deleted, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *aimed = new QPushButton(QStringLiteral("保存并新添"), &window);
        auto *other = new QPushButton(QStringLiteral("取消"), &window);
        aimed->setGeometry(10, 10, 100, 30);
        other->setGeometry(200, 10, 100, 30);
        aimed->show();
        other->show();
        int aimedClicks = 0;
        int otherClicks = 0;
        QObject::connect(aimed, &QPushButton::clicked, [&aimedClicks] { ++aimedClicks; });
        QObject::connect(other, &QPushButton::clicked, [&otherClicks] { ++otherClicks; });
        TEarlyInput::Begin(this);
        QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 25));
        other->move(10, 10);
        other->raise();
        switch (c.change) {
        case Moved:
            aimed->move(200, 120);
            break;
        case Disabled:
            aimed->setEnabled(false);
            break;
        case Hidden:
            aimed->hide();
            break;
        case Deleted:
            delete aimed;
            aimed = nullptr;
            break;
        }
        TEarlyInput::End(this);
        ASSERT_TRUE(testwait::waitFor([] { return !TEarlyInput::Waiting(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(aimedClicks, c.aimedClicks);
        EXPECT_EQ(otherClicks, 0);
        delete aimed;
        delete other;
    }
}

// A press outside a list closes it. A list the program opened (for a key typed ahead) was not there
// when the user aimed: the click goes to what lies under the pointer once the list has closed,
// whether the window system gave it to the window under the pointer or to the list (which holds the
// pointer while it is up), also when it waited behind the key that opened the list. A list the user
// opened with a click takes the press that closes it, as on a desktop.
TEST_F(EarlyInput, APressPastAListTheProgramOpenedGoesToWhatLiesUnderIt)
{
    struct TOpens : QObject
    {
        QEvent::Type on;
        std::function<void()> open;
        TOpens(QEvent::Type On, std::function<void()> Open) : on(On), open(std::move(Open)) {}
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() != on)
                return false;
            open();
            return true;
        }
    };
    struct Case
    {
        const char *name;
        bool byClick; // the user opened the list with a click (on the second field)
        bool toList;  // the window system gave the press to the list's own window
        bool held;    // the press waited behind the key that opened the list
        int clicks;
    };
    const Case cases[] = {
        {"given to the window under the pointer", false, false, false, 1},
        {"given to the list, which holds the pointer", false, true, false, 1},
        {"waiting behind the key that opens the list", false, false, true, 1},
        {"a list the user opened with a click", true, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        first->setFocus();
        TPopupWindow list(&window);
        list.resize(120, 60);
        int result = TPopupWindow::mrNone;
        const QPoint target = button->mapToGlobal(button->rect().center());
        const auto clickTarget = [&] {
            QWindow *to = c.toList ? list.windowHandle() : handle();
            QTest::mouseClick(to, Qt::LeftButton, Qt::NoModifier, to->mapFromGlobal(target));
        };
        QObject::connect(&list, &TPopupWindow::Shown, &list, [&] {
            if (!c.held)
                clickTarget();
        });
        TOpens opens(c.byClick ? QEvent::MouseButtonRelease : QEvent::KeyPress,
                     [&] { result = list.ShowBelow(QRect(first->mapToGlobal(QPoint(0, 0)), first->size())); });
        (c.byClick ? static_cast<QWidget *>(second) : static_cast<QWidget *>(first))->installEventFilter(&opens);
        if (c.held) {
            TEarlyInput::Begin(this);
            typeNow(handle(), QStringLiteral("x"));
            clickTarget();
            TEarlyInput::End(this);
        } else if (c.byClick) {
            QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, second->mapTo(&window, second->rect().center()));
        } else {
            typeNow(handle(), QStringLiteral("x"));
        }
        ASSERT_TRUE(testwait::waitFor([&] { return result != TPopupWindow::mrNone && !TEarlyInput::Waiting(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(result, TPopupWindow::mrCancel);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(list.isVisible());
        first->removeEventFilter(&opens);
        second->removeEventFilter(&opens);
        if (button->isDown()) // a press the list took on a platform that gives it again
            button->setDown(false);
    }
}

// After a step that did not happen, what was typed for after it goes nowhere: what waits, what
// arrives until the queued work has run, and keys typed before, read later.
TEST_F(EarlyInput, InputTypedAheadOfAStepThatDidNotHappenIsDropped)
{
    typeNow(handle(), QStringLiteral("a")); // the clock of the keys
    TEarlyInput::Begin(this);
    typeNow(handle(), QStringLiteral("bc"));
    const quint64 typedAhead = TEarlyInput::InputClockNow() - 5;
    TEarlyInput::DropTypedUntilNow();
    TEarlyInput::End(this);
    typeNow(handle(), QStringLiteral("d"));
    ASSERT_TRUE(testwait::waitFor([] { return !TEarlyInput::Waiting(); }));
    keyStamped(handle(), Qt::Key_E, QStringLiteral("e"), typedAhead);
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    typeNow(handle(), QStringLiteral("f"));
    EXPECT_EQ(first->text(), QStringLiteral("af"));
}

// A question answers only keys typed once it was up: "y" typed before is dropped, "y" typed after
// answers it. A key without a time (the program's own) counts as typed now.
TEST_F(EarlyInput, AQuestionAnswersOnlyKeysTypedOnceItWasUp)
{
    typeNow(handle(), QStringLiteral("a")); // the clock of the keys
    struct Case
    {
        const char *name;
        bool before;
        bool unstamped;
        bool answered;
    };
    const Case cases[] = {{"typed before", true, false, false}, {"typed after", false, false, true}, {"without a time", false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 typed = TEarlyInput::InputClockNow() - 5;
        QMessageBox box(QMessageBox::Question, QStringLiteral("标题"), QStringLiteral("您确定删除此记录吗？"),
                        QMessageBox::Yes | QMessageBox::No, &window);
        box.setDefaultButton(QMessageBox::No);
        TEarlyInput::AnswersOnlyLaterKeys(&box);
        bool pressed = false;
        QTimer::singleShot(0, &box, [&] {
            QWindow *to = box.windowHandle();
            if (!c.before)
                readBox(box);
            if (c.before)
                keyStamped(to, Qt::Key_Y, QStringLiteral("y"), typed);
            else if (c.unstamped)
                keyStamped(to, Qt::Key_Y, QStringLiteral("y"), 0);
            else
                typeNow(to, QStringLiteral("y"));
            // The box presses 是 at once and answers when it lets it go.
            pressed = box.button(QMessageBox::Yes)->isDown();
            if (!pressed)
                box.done(QMessageBox::Cancel);
        });
        const int answer = box.exec();
        EXPECT_EQ(pressed, c.answered);
        EXPECT_EQ(answer == QMessageBox::Yes, c.answered);
    }
}

// A question takes no key of the window system's before it has been on screen long enough to be
// read, counted from when it was painted (its keys typed ahead can be stamped after it was shown):
// not its 是 by a key, nor by its shortcut. The program's own keys are not held back.
TEST_F(EarlyInput, AQuestionTakesNoKeyBeforeItCouldBeRead)
{
    typeNow(handle(), QStringLiteral("a")); // the clock of the keys
    struct Case
    {
        const char *name;
        bool painted;     // the key comes once the box is painted, not before
        bool read;        // and once it has been on screen long enough to be read
        bool spontaneous; // the window system's key, not the program's own
        bool shortcut;    // the box's 是 has a shortcut the key matches
        bool answered;
    };
    const Case cases[] = {
        {"before it is painted", false, false, true, false, false},
        {"right after it is painted", true, false, true, false, false},
        {"right after it is painted, its shortcut", true, false, true, true, false},
        {"once it could be read", true, true, true, false, true},
        {"once it could be read, its shortcut", true, true, true, true, true},
        {"the program's own key at once", false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box(QMessageBox::Question, QStringLiteral("标题"), QStringLiteral("您确定删除此记录吗？"),
                        QMessageBox::NoButton, &window);
        QPushButton *yes = box.addButton(c.shortcut ? QStringLiteral("是(&Y)") : QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        TEarlyInput::AnswersOnlyLaterKeys(&box);
        // With no shortcut, the box's default button takes the Enter a user types to answer.
        if (!c.shortcut)
            box.setDefaultButton(yes);
        bool taken = false;
        QTimer::singleShot(0, &box, [&] {
            QWindow *to = box.windowHandle();
            if (c.read) {
                readBox(box);
            } else if (c.painted) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            }
            const Qt::Key key = c.shortcut ? Qt::Key_Y : Qt::Key_Return;
            const QString text = c.shortcut ? QStringLiteral("y") : QString();
            if (c.spontaneous) {
                qt_handleKeyEvent(to, QEvent::KeyPress, key, Qt::NoModifier, text);
            } else {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(box.focusWidget() ? static_cast<QObject *>(box.focusWidget()) : to, &press);
            }
            // The box presses 是 at once when it takes the key (its shortcut clicks it a moment later).
            taken = yes->isDown() || !box.isVisible();
            if (!taken)
                box.done(QMessageBox::Cancel);
        });
        box.exec();
        EXPECT_EQ(taken, c.answered);
        EXPECT_EQ(box.clickedButton() == yes, c.answered);
    }
}

} // namespace
} // namespace early_input_test
