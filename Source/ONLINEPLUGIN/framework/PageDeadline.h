#pragma once
// TPageDeadline: the page a bank's walk waits for, from the moment the walk first asks for it until it
// has been read. The whole of it must come within the pacing's RequestDeadline, however the server
// sends it (nothing, a byte now and then, or the same answer again and again), and the walk asks for it
// at most MaxAsks times: a page not read by then ends the walk, and OnExpired is told where the walk
// was (the account and the step), for the bank's own words. While the user answers a window of the run
// the clock stands still.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TPageDeadline : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxAsks = 3;

    explicit TPageDeadline(QObject *Parent = nullptr);

    // The walk asks for the page of Step (of the account Account; empty for none): another step than
    // the one waited for starts the clock afresh, the same one asked again counts one ask more. False
    // when that ask is one too many: the walk asks the bank nothing, and ends.
    bool Ask(const QString &Account, const QString &Step);
    // The page waited for is asked for once more (the bank said it was busy): one ask more.
    bool AskAgain();
    // The page waited for has been read, or the walk now waits for the user and not for the bank.
    void Read();
    bool Waiting() const { return m_waiting; }
    int Asks() const { return m_asks; }
    // Where the walk is: "账户“name”：step", or the step alone.
    QString Where() const;
    // A bank's words on a page that did not come, with where the walk was.
    static QString Say(const QString &Words, const QString &Where);
    // Where a walk is, from the account (empty for none) and the step.
    static QString WhereOf(const QString &Account, const QString &Step);

    // True while the user is at work in a window of the run (the clock then stands still).
    std::function<bool()> UserAtWork;
    // The page did not come: the walk ends (called once per step, from the event loop).
    std::function<void(const QString &Where)> OnExpired;

private:
    void check();
    void expire();
    QTimer m_check;
    QElapsedTimer m_clock;
    QString m_account, m_step;
    int m_asks = 0;
    bool m_waiting = false;
    bool m_expired = false;
};
