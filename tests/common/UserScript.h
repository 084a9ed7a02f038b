#pragma once
// A user at the keyboard and the mouse of a register or a dialog: keys go to the window that has the
// focus and clicks to the register's window at a cell (or to a dialog's button), both through the
// window system, so that an open selection box takes the keys and a click outside it closes it, as
// on a desktop. The steps run one
// after another from a timer, whichever event loop runs at the time (a box runs a loop of its own),
// as a user's keys arrive.
#include "EarlyInput.h"
#include "MessageBoxUi.h"
#include "PopupWindow.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace registertest {

class TUserScript
{
public:
    // ColumnOf gives the column of a field name (for Script).
    explicit TUserScript(QTableView *Grid, std::function<int(const QString &)> ColumnOf = {})
        : m_grid(Grid), m_home(Grid), m_columnOf(std::move(ColumnOf))
    {
    }
    // The user of a dialog (or any window without a grid): "b=Name" clicks its named button.
    explicit TUserScript(QWidget *Window) : m_home(Window) {}

    // Where the keys go: the running box's window, else the focused window, else the grid's. Only a
    // shown window has the keyboard: the window system may not yet have told that a closed box gave
    // it back.
    QWindow *keyWindow() const
    {
        if (TPopupWindow *box = TPopupWindow::Current(); box && box->isVisible() && box->windowHandle())
            return box->windowHandle();
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal->windowHandle())
            return modal->windowHandle();
        if (QWindow *w = QGuiApplication::focusWindow(); w && w->isVisible())
            return w;
        return m_home ? m_home->window()->windowHandle() : nullptr;
    }

    TUserScript &Key(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        m_steps.push_back([this, Key, Mods] { QTest::keyClick(keyWindow(), Key, Mods | modsOf(Key)); });
        return *this;
    }
    // A click on the open message box's default button (its 确定, or 是 of a question).
    TUserScript &AnswerBox()
    {
        m_steps.push_back([] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QAbstractButton *button = box ? box->defaultButton() : nullptr;
            if (!button && box && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button && button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        });
        return *this;
    }
    // Keys that arrive before the program has answered the first of them (a quick typist, a slow
    // list): all queued at once for the widget that has the keyboard now.
    TUserScript &TypeAhead(const QString &Text)
    {
        m_steps.push_back([this, Text] {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_home.data();
            for (const QChar c : Text) {
                const auto key = Qt::Key(c.toUpper().unicode());
                QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
                QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
            }
        });
        return *this;
    }
    // Keys typed faster than the program answers: each is handed on as the window system hands a
    // key, to the widget that has the keyboard at the time, without the program's queued work
    // running in between (a box that the first key asks for opens after all of them). A key is a
    // name Script knows or one character.
    TUserScript &TypeFast(const QStringList &Keys)
    {
        m_steps.push_back([this, Keys] {
            for (const QString &k : Keys) {
                // As the window system routes a key: to the open box, else to the focused widget.
                QWidget *target = QApplication::activePopupWidget();
                target = target && target->focusWidget() ? target->focusWidget() : target;
                if (!target)
                    target = QApplication::focusWidget() ? QApplication::focusWidget() : m_home.data();
                if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !modal->isAncestorOf(target))
                    target = modal->focusWidget() ? modal->focusWidget() : modal;
                if (keyNames().contains(k))
                    QTest::keyClick(target, keyNames().value(k), modsOf(keyNames().value(k)));
                else if (k.size() == 1)
                    QTest::keyClick(target, char(k.at(0).toLatin1()));
            }
        });
        return *this;
    }
    // Keys that all arrive before the program has handled the first of them (keys queued while it
    // is busy, from a remote desktop or an input method): every press and release is queued at
    // once, ahead of whatever work the program queues while it handles them, and each goes, when its
    // turn comes, where the keyboard is then, as the window system hands on a queued key. A key is
    // a name Script knows, one character, "@" and a text that an input method commits at once, or
    // "c=" and a field: a click in the last row's cell of that field.
    //
    // Ahead: each key is addressed, as a window system addresses a key when it is typed, to the
    // window that had the keyboard when the key before it was read (typed while that one waited),
    // and goes there even if that window has closed meanwhile; a window gone by then takes none. A
    // click is addressed the same way to the program's window that lay under the pointer then (an
    // open list over the cell takes it), at the cell where it lies when the click is read.
    //
    // Paced: each key and click is read in a pass of its own, after the work the program queued
    // while it handled the one before (a list it opened, a row it moved to): what opens, closes or
    // goes between two keys does so before the second is read, as when the window system hands on
    // a queue of keys while the program answers each.
    //
    // Rushed: each key and click is read in a pass of its own too, but right after the one before,
    // ahead of the work the program queued while it handled that one (which then runs before the
    // key after it): a list's loop has returned once it closed, and the next key comes before what
    // the program left to do after the choice (its move on to the next cell) or after a post, as
    // keys that the window system reads while the program is busy do.
    enum class TPace { AtOnce, Paced, Rushed };
    TUserScript &Burst(const QStringList &Keys, bool Ahead = false, TPace Pace = TPace::AtOnce)
    {
        const bool Alone = Pace != TPace::AtOnce; // every input handed over alone
        m_steps.push_back([this, Keys, Ahead, Alone, Pace] {
            auto addressed = std::make_shared<QPointer<QWindow>>();
            auto first = std::make_shared<bool>(true);
            // Where the next input goes, as the window system addresses it once the one before is read.
            const auto address = [this, Ahead, addressed, first](QPointer<QWindow> Now) {
                if (!Ahead)
                    return Now;
                if (!std::exchange(*first, false))
                    std::swap(Now, *addressed);
                *addressed = keyWindow();
                return Now;
            };
            std::vector<std::function<void()>> inputs;
            // For a click: the window under its cell when the input before it was read.
            std::vector<std::tuple<int, int, std::shared_ptr<TClickSpot>>> clicks;
            for (const QString &k : Keys) {
                if (k.startsWith(QLatin1Char('@'))) {
                    inputs.push_back([this, address, text = k.mid(1)] {
                        address(keyWindow());
                        commitText(text);
                    });
                    continue;
                }
                if (k.startsWith(QLatin1String("b="))) {
                    inputs.push_back([this, address, Alone, name = k.mid(2)] {
                        address(keyWindow());
                        clickNamed(name, Alone);
                    });
                    continue;
                }
                if (k.startsWith(QLatin1String("c=")) && m_columnOf) {
                    auto under = std::make_shared<TClickSpot>();
                    const int column = m_columnOf(k.mid(2).section(QLatin1Char('@'), 0, 0));
                    under->lag = k.section(QLatin1Char('@'), 1).toInt();
                    clicks.emplace_back(int(inputs.size()), column, under);
                    inputs.push_back([this, column, Ahead, Alone, under, address] {
                        address(keyWindow());
                        if (Ahead)
                            clickCellThrough(-1, column, *under, Alone);
                        else
                            clickCell(-1, column);
                    });
                    continue;
                }
                const bool named = keyNames().contains(k);
                if (!named && k.size() != 1)
                    continue;
                for (const bool press : {true, false})
                    inputs.push_back([this, k, named, press, Ahead, Alone, addressed, address] {
                        const QPointer<QWindow> window = press ? address(keyWindow()) : Ahead ? *addressed : QPointer<QWindow>(keyWindow());
                        if (!window)
                            return;
                        if (Alone) {
                            // Handed over alone: the program's work runs in the passes between keys.
                            const Qt::Key key = named ? keyNames().value(k) : QTest::asciiToKey(k.at(0).toLatin1());
                            const QString text = named ? QString(QLatin1Char(QTest::keyToAscii(key))).remove(QChar()) : k;
                            qt_handleKeyEvent(window, press ? QEvent::KeyPress : QEvent::KeyRelease, key, modsOf(key), text);
                            return;
                        }
                        if (named) {
                            const Qt::Key key = keyNames().value(k);
                            press ? QTest::keyPress(window, key, modsOf(key)) : QTest::keyRelease(window, key, modsOf(key));
                        } else {
                            const char c = k.at(0).toLatin1();
                            press ? QTest::keyPress(window, c) : QTest::keyRelease(window, c);
                        }
                    });
            }
            // A click is typed right after the input before it: the window system sends it to the
            // window under its cell then.
            // (Or, for "c=Field@N", when the input N places before it was read: a click given while
            // the program was N inputs behind, at the spot where the row that a post in between
            // offers then lies, one row below the last.)
            for (const auto &[at, column, under] : clicks) {
                const int typed = at - std::max(1, under->lag);
                const auto look = [this, column = column, under = under] {
                    under->window = windowUnderCell(-1, column, under->lag > 0 ? 1 : 0, &under->spot);
                };
                if (typed < 0) {
                    look();
                    continue;
                }
                inputs[typed] = [before = std::move(inputs[typed]), look] {
                    before();
                    look();
                };
            }
            if (!Alone) {
                for (auto &input : inputs)
                    queueInput(std::move(input));
                return;
            }
            auto chain = std::make_shared<std::vector<std::function<void()>>>(std::move(inputs));
            auto next = std::make_shared<std::function<void(std::size_t)>>();
            const bool rushed = Pace == TPace::Rushed;
            *next = [this, chain, next, rushed](std::size_t At) {
                if (At >= chain->size()) {
                    *next = nullptr; // ends the cycle
                    return;
                }
                queueInput(
                    [chain, next, At] {
                        // The next input is queued before this one is handled: a list this one opens
                        // at once runs a loop of its own, which reads it. Rushed, it comes ahead of
                        // the work the program queues meanwhile; paced, behind it.
                        if (*next)
                            (*next)(At + 1);
                        (*chain)[At]();
                    },
                    At == 0 ? Qt::NormalEventPriority : rushed ? Qt::HighEventPriority : Qt::LowEventPriority);
            };
            (*next)(0);
        });
        return *this;
    }
    // Text an input method commits (a word chosen from its list, several characters in one event),
    // to the widget that has the keyboard now; where no input method is on (the widget takes none)
    // the characters come as keys.
    TUserScript &Commit(const QString &Text)
    {
        m_steps.push_back([this, Text] { commitText(Text); });
        return *this;
    }
    // Keys given one right after another: the first goes as Key does; the others arrive while the
    // box that the first one closes is still closing (before the program has taken its choice), or
    // right after the first when it closes none. A key is a name Script knows or one character.
    TUserScript &KeysAtOnce(const QStringList &Keys)
    {
        m_steps.push_back([this, Keys] {
            if (Keys.isEmpty())
                return;
            auto rest = std::make_shared<QStringList>(Keys.mid(1));
            const auto sendRest = [this, rest] {
                for (const QString &k : std::exchange(*rest, {}))
                    sendKey(k);
            };
            // The next step waits until all of these are given.
            ++*m_sending;
            QPointer<TPopupWindow> box = TPopupWindow::Current();
            std::unique_ptr<QObject> watch;
            if (box) {
                watch = std::make_unique<THideWatch>(sendRest);
                box->installEventFilter(watch.get());
            }
            sendKey(Keys.first());
            if (box)
                box->removeEventFilter(watch.get());
            sendRest();
            --*m_sending;
        });
        return *this;
    }
    // One step per character, as typed.
    TUserScript &Type(const QString &Text)
    {
        for (const QChar c : Text)
            m_steps.push_back([this, c] { QTest::keyClick(keyWindow(), char(c.toLatin1())); });
        return *this;
    }
    // A click in the grid's cell (Row, Column), scrolled into sight; Row -1 is the last row.
    TUserScript &Click(int Row, int Column)
    {
        m_steps.push_back([this, Row, Column] { clickCell(Row, Column); });
        return *this;
    }
    // Where a click was given: the window under it then and, when fixed then, the screen point.
    struct TClickSpot
    {
        QPointer<QWindow> window;
        std::optional<QPoint> spot;
        int lag = 0;
    };
    // The program's shown window under the centre of the grid's cell (Row, Column) as it lies now:
    // an open list over it, else the grid's window.
    // Below: so many rows further down; Spot: the screen point.
    QPointer<QWindow> windowUnderCell(int Row, int Column, int Below = 0, std::optional<QPoint> *Spot = nullptr) const
    {
        if (!m_grid || Column < 0)
            return nullptr;
        const int row = Row < 0 ? m_grid->model()->rowCount() - 1 : Row;
        const QRect cell = m_grid->visualRect(m_grid->model()->index(row, Column)).translated(0, Below * m_grid->rowHeight(row));
        const QPoint at = m_grid->viewport()->mapToGlobal(cell.center() - QPoint(cell.width() / 4, 0));
        if (Spot && Below > 0)
            *Spot = at;
        if (TPopupWindow *box = TPopupWindow::Current(); box && box->isVisible() && box->frameGeometry().contains(at) && box->windowHandle())
            return box->windowHandle();
        return m_grid->window()->windowHandle();
    }
    // A click typed for the cell (Row, Column) that the window system sent to Window: at the cell
    // where it lies when the click is read, in Window's coordinates; a window gone by then takes
    // none, and one hidden meanwhile gets it all the same.
    // Alone: handed over without running the program's queued work (see Burst's Paced).
    void clickCellThrough(int Row, int Column, const TClickSpot &Typed, bool Alone)
    {
        QWindow *Window = Typed.window;
        if (!m_grid || !Window || Column < 0 || m_grid->isColumnHidden(Column))
            return;
        if (Window == m_grid->window()->windowHandle() && !Alone && !Typed.spot) {
            clickCell(Row, Column);
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != m_grid->window())
            return;
        const int row = Row < 0 ? m_grid->model()->rowCount() - 1 : Row;
        const QModelIndex index = m_grid->model()->index(row, Column);
        m_grid->scrollTo(index);
        const QRect cell = m_grid->visualRect(index);
        const QPointF global = Typed.spot ? QPointF(*Typed.spot) : m_grid->viewport()->mapToGlobal(cell.center() - QPoint(cell.width() / 4, 0));
        const QPointF local = Window->mapFromGlobal(global);
        if (!Alone) {
            QTest::mouseClick(Window, Qt::LeftButton, Qt::NoModifier, local.toPoint());
            return;
        }
        static int timestamp = 0;
        timestamp += 10000; // never two clicks taken for a double click
        const QPointer<QWindow> window(Window);
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
        if (window) // a window gone with the press takes no release
            qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, timestamp + 1);
    }
    void clickCell(int Row, int Column)
    {
        if (!m_grid || m_grid->isColumnHidden(Column))
            return;
        // A window under a message box takes no clicks (the offscreen platform would activate
        // it all the same, and leave the box without the keyboard).
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != m_grid->window())
            return;
        const int row = Row < 0 ? m_grid->model()->rowCount() - 1 : Row;
        const QModelIndex index = m_grid->model()->index(row, Column);
        m_grid->scrollTo(index); // the user brings the cell into sight first
        const QRect cell = m_grid->visualRect(index);
        QWidget *top = m_grid->window();
        const QPoint at = m_grid->viewport()->mapTo(top, cell.center() - QPoint(cell.width() / 4, 0));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // A click on the home window's widget Name (a dialog's button), through the window system; none
    // while a box is up over it (it would take none). Alone: see clickCellThrough.
    void clickNamed(const QString &Name, bool Alone)
    {
        QWidget *widget = m_home ? m_home->window()->findChild<QWidget *>(Name) : nullptr;
        if (!widget || !widget->isVisible())
            return;
        QWidget *top = widget->window();
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != top)
            return;
        const QPoint local = widget->mapTo(top, widget->rect().center());
        if (!Alone) {
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, local);
            return;
        }
        static int timestamp = 5000000;
        timestamp += 10000; // never two clicks taken for a double click
        const QPointF global = top->mapToGlobal(QPointF(local));
        const QPointer<QWindow> window(top->windowHandle());
        qt_handleMouseEvent(window, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
        if (window)
            qt_handleMouseEvent(window, QPointF(local), global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                                timestamp + 1);
    }
    // The steps of a line of tokens: c:Field (a click in the last row's cell), cN:Field (in row N's),
    // k:Key (Tab, STab, Ret, Esc, Bs, F4, Up, Down), t:text (typed key by key), q:text (keys that
    // arrive before the program has answered the first of them), a:Key,Key,... (see KeysAtOnce),
    // f:Key,Key,... (see TypeFast), p:Key,Key,... (see Burst), s:Key,Key,... (a burst addressed ahead and
    // paced, see Burst), w:Key,Key,... (addressed ahead and rushed), i:text (see Commit) and b:ok (see
    // AnswerBox), n:Name (a click on the dialog's named button; b=Name in a burst). False on a token it
    // does not know (or
    // a column that is not shown).
    bool Script(const QString &Line)
    {
        const QHash<QString, Qt::Key> &keys = keyNames();
        for (const QString &token : Line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token == QLatin1String("b:ok")) {
                AnswerBox();
                continue;
            }
            if (token.startsWith(QLatin1String("n:"))) {
                m_steps.push_back([this, name = token.mid(2)] { clickNamed(name, false); });
                continue;
            }
            if (token.startsWith(QLatin1String("a:"))) {
                KeysAtOnce(token.mid(2).split(QLatin1Char(',')));
                continue;
            }
            if (token.startsWith(QLatin1String("f:"))) {
                TypeFast(token.mid(2).split(QLatin1Char(',')));
                continue;
            }
            if (token.startsWith(QLatin1String("p:"))) {
                Burst(token.mid(2).split(QLatin1Char(',')));
                continue;
            }
            if (token.startsWith(QLatin1String("s:")) || token.startsWith(QLatin1String("w:"))) {
                Burst(token.mid(2).split(QLatin1Char(',')), true, token.startsWith(QLatin1Char('s')) ? TPace::Paced : TPace::Rushed);
                continue;
            }
            if (token.startsWith(QLatin1String("i:"))) {
                Commit(token.mid(2));
                continue;
            }
            const QString what = token.section(QLatin1Char(':'), 0, 0);
            const QString arg = token.section(QLatin1Char(':'), 1);
            if (what.startsWith(QLatin1Char('c')) && m_columnOf && m_columnOf(arg) >= 0 && !m_grid->isColumnHidden(m_columnOf(arg)))
                Click(what.size() > 1 ? what.mid(1).toInt() : -1, m_columnOf(arg));
            else if (what == QLatin1String("t"))
                Type(arg);
            else if (what == QLatin1String("q"))
                TypeAhead(arg);
            else if (what == QLatin1String("k") && keys.contains(arg))
                Key(keys.value(arg));
            else
                return false;
        }
        return true;
    }
    // The next steps wait until Done holds (the program has taken what was given), at most until
    // the run's time is up.
    TUserScript &Until(std::function<bool()> Done)
    {
        m_steps.push_back([this, Done] {
            ++*m_sending;
            auto poll = std::make_shared<std::function<void()>>();
            *poll = [sending = m_sending, Done, poll, left = 2000]() mutable {
                if (Done() || --left <= 0) {
                    --*sending;
                    *poll = nullptr; // ends the cycle
                    return;
                }
                QTimer::singleShot(5, [poll] {
                    if (*poll)
                        (*poll)();
                });
            };
            (*poll)();
        });
        return *this;
    }
    TUserScript &Do(std::function<void()> Step)
    {
        m_steps.push_back(std::move(Step));
        return *this;
    }

    // Runs the steps 8 ms apart; true when all ran and no box or dialog was left open. One still
    // open a while after the last step, or when the time is up, is cancelled (and the result is
    // false) so that a failing test cannot hang, also not in a box's loop.
    bool Run(int TimeoutMs = 20000)
    {
        auto state = std::make_shared<TRunState>();
        state->steps = std::move(m_steps);
        state->sending = m_sending;
        state->deadline = QDeadlineTimer(TimeoutMs);
        state->home = m_home && m_home->isWindow() ? m_home.data() : nullptr;
        m_steps.clear();
        tick(state);
        const QDeadlineTimer deadline = state->deadline;
        while (!state->finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state->stopped = true;
        return state->finished && !state->leftOpen;
    }

private:
    static const QHash<QString, Qt::Key> &keyNames()
    {
        static const QHash<QString, Qt::Key> keys{{QStringLiteral("Tab"), Qt::Key_Tab}, {QStringLiteral("Ret"), Qt::Key_Return},
                                                  {QStringLiteral("Esc"), Qt::Key_Escape}, {QStringLiteral("Bs"), Qt::Key_Backspace},
                                                  {QStringLiteral("F4"), Qt::Key_F4}, {QStringLiteral("STab"), Qt::Key_Backtab},
                                                  {QStringLiteral("Up"), Qt::Key_Up}, {QStringLiteral("Down"), Qt::Key_Down}};
        return keys;
    }
    // Runs Input once the events queued before it are handled; the next step waits for it.
    void queueInput(std::function<void()> Input, int Priority = Qt::NormalEventPriority)
    {
        ++*m_sending;
        QCoreApplication::postEvent(&inputQueue(), new TQueuedInput([sending = m_sending, Input] {
            Input();
            --*sending;
        }), Priority);
    }
    void commitText(const QString &Text)
    {
        QObject *target = QGuiApplication::focusObject();
        if (QWidget *popup = QApplication::activePopupWidget())
            target = popup->focusWidget() ? popup->focusWidget() : popup;
        QInputMethodQueryEvent query(Qt::ImEnabled);
        if (target)
            QCoreApplication::sendEvent(target, &query);
        if (!target || !query.value(Qt::ImEnabled).toBool()) {
            for (const QChar c : Text)
                if (QWindow *window = keyWindow()) {
                    qt_handleKeyEvent(window, QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    qt_handleKeyEvent(window, QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                }
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(Text);
        QCoreApplication::sendEvent(target, &commit);
    }
    // A queued input, run when its turn in the program's event queue comes.
    class TQueuedInput : public QEvent
    {
    public:
        explicit TQueuedInput(std::function<void()> Run) : QEvent(QEvent::User), run(std::move(Run)) {}
        std::function<void()> run;
    };
    class TInputQueue : public QObject
    {
    public:
        bool event(QEvent *Event) override
        {
            if (Event->type() != QEvent::User)
                return QObject::event(Event);
            static_cast<TQueuedInput *>(Event)->run();
            return true;
        }
    };
    static TInputQueue &inputQueue()
    {
        static TInputQueue queue;
        return queue;
    }
    // Shift+Tab reaches the program as Backtab with Shift held.
    static Qt::KeyboardModifiers modsOf(Qt::Key Key) { return Key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier; }
    void sendKey(const QString &Name)
    {
        if (keyNames().contains(Name))
            QTest::keyClick(keyWindow(), keyNames().value(Name), modsOf(keyNames().value(Name)));
        else if (Name.size() == 1)
            QTest::keyClick(keyWindow(), char(Name.at(0).toLatin1()));
    }
    // Calls back once when the watched box hides.
    class THideWatch : public QObject
    {
    public:
        explicit THideWatch(std::function<void()> OnHide) : m_onHide(std::move(OnHide)) {}
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            if (Event->type() == QEvent::Hide && m_onHide)
                std::exchange(m_onHide, {})();
            return QObject::eventFilter(Watched, Event);
        }

    private:
        std::function<void()> m_onHide;
    };
    struct TRunState
    {
        std::vector<std::function<void()>> steps;
        std::size_t next = 0;
        int idle = 0;
        int boxWaits = 0; // ticks a shown message box has waited for the keyboard
        bool leftOpen = false;
        bool finished = false;
        bool stopped = false;
        std::shared_ptr<int> sending;
        QPointer<TPopupWindow> activeBox; // the box last seen to have the keyboard
        QDeadlineTimer deadline;
        QPointer<QWidget> home; // a dialog the user works in: not left open by mistake
    };
    // One step; the next is due 8 ms later whatever loop runs then, also when this step opens a
    // box that runs a loop of its own (a timer does not fire again while its own handler runs).
    static void tick(const std::shared_ptr<TRunState> &State)
    {
        if (State->stopped || State->finished)
            return;
        QTimer::singleShot(8, [State] { tick(State); });
        if (State->deadline.hasExpired()) {
            State->leftOpen = true;
            closeLeftOpen(State->home);
            return;
        }
        if (*State->sending > 0 || !caughtUp(*State))
            return;
        if (State->next < State->steps.size()) {
            const auto step = State->steps[State->next++];
            step();
            return;
        }
        if (++State->idle < 8)
            return;
        if (closeLeftOpen(State->home)) {
            State->leftOpen = true;
            return;
        }
        State->finished = true;
    }
    // Cancels the running box, else the open modal dialog (but the one the user works in); false
    // when neither is open.
    static bool closeLeftOpen(const QWidget *Home = nullptr)
    {
        if (TPopupWindow *box = TPopupWindow::Current()) {
            box->CloseWith(TPopupWindow::mrCancel);
            return true;
        }
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()); dialog && dialog != Home) {
            dialog->reject();
            return true;
        }
        return false;
    }

    // Whether the program has taken in what came before the next step. The keys and clicks of a
    // step are handed over at once, ahead of the window system's notices still queued, whereas a
    // user's input arrives behind them: a box shown is first told that it has the keyboard, or a key
    // that closes it comes before that notice, which then makes the closed box the active window and
    // leaves the register without one. And a box that has closed still counts as running until its
    // loop has returned: a step read in between would find it open.
    static bool caughtUp(TRunState &State)
    {
        // Input that waits for the program's work (TEarlyInput) is not taken yet.
        if (!TEarlyInput::TakesInputNow())
            return false;
        // A message box takes the next step once the window system has given it the keyboard; a
        // window manager gives it to a box shown over the window that has it, whatever came in
        // between (the offscreen platform may leave it with the window below).
        if (QWidget *modal = QApplication::activeModalWidget();
            modal && modal->isVisible() && QGuiApplication::focusWindow() != modal->windowHandle()) {
            if (++State.boxWaits % 8 == 0)
                modal->activateWindow();
            return false;
        }
        // A question is answered once it could be read, as a user does.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !TEarlyInput::TakesAnswerNow(modal))
            return false;
        TPopupWindow *box = TPopupWindow::Current();
        if (!box)
            return true;
        if (!box->isVisible())
            return false;
        if (box == State.activeBox)
            return true;
        // The open popup has the keyboard once the application hands it the keys (it leaves the
        // window system's keyboard with the window it was opened from), or the window system's.
        if (QApplication::activePopupWidget() != box && QGuiApplication::focusWindow() != box->windowHandle())
            return false;
        State.activeBox = box;
        return true;
    }

    QPointer<QTableView> m_grid;
    QPointer<QWidget> m_home; // the grid, or the dialog the user works in
    std::function<int(const QString &)> m_columnOf;
    std::vector<std::function<void()>> m_steps;
    std::shared_ptr<int> m_sending = std::make_shared<int>(0); // keys of one step still being given
};

// The program's own message boxes, each running its loop until the user answers it; Said hears
// each text. A closed box leaves the keyboard to the window the user works in (Home), as the window
// system does on a desktop; the offscreen platform leaves no window active.
inline void UseProgramBoxes(std::function<QWidget *()> Home, std::function<void(const QString &)> Said = {})
{
    InstallMessageBoxUi();
    MessageBoxHook shown = GetMessageBoxHook();
    SetMessageBoxHook([shown, Home, Said](const QString &Text, const QString &Caption, int Flags) {
        if (Said)
            Said(Text);
        const int answer = shown(Text, Caption, Flags);
        QWidget *home = Home ? Home() : nullptr;
        const QWidget *active = QApplication::activeWindow();
        if (home && home->isVisible() && (!active || !active->isVisible()) && !QApplication::activeModalWidget()) {
            // At once, before the keys that follow, as the window system does it.
            home->activateWindow();
            QApplication::setActiveWindow(home);
        }
        return answer;
    });
}

// While it lives, records what Qt says when a cell editor is committed, closed or watched after its
// view let it go: the step before a crash (a queued close reaching an editor already deleted).
class TStrayEditorWatch
{
public:
    TStrayEditorWatch()
    {
        warnings().clear();
        m_previous = qInstallMessageHandler(record);
        previous() = m_previous;
    }
    ~TStrayEditorWatch() { qInstallMessageHandler(m_previous); }
    TStrayEditorWatch(const TStrayEditorWatch &) = delete;
    TStrayEditorWatch &operator=(const TStrayEditorWatch &) = delete;

    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static std::string Text() { return warnings().join(QLatin1Char('\n')).toStdString(); }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
    {
        // What Qt says about an editor closed, committed or filtered after its view let it go.
        static const char *const faults[] = {"does not belong to this view", "edit: editing failed",
                                             "Cannot filter events", "editor", "QAbstractItemView",
                                             "QAbstractItemModel", "FAIL!"};
        for (const char *fault : faults)
            if (Text.contains(QLatin1String(fault))) {
                warnings() << Text;
                break;
            }
        if (previous())
            previous()(Type, Context, Text);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace registertest
