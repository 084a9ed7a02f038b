#include "PageDeadline.h"

#include "LogUtils.h"
#include "Pacing.h"

namespace {

// How often the clock is looked at: a twentieth of the deadline, within reason.
int checkInterval() { return qBound(20, plugpace::Pacing().RequestDeadline / 20, 1000); }

} // namespace

TPageDeadline::TPageDeadline(QObject *Parent) : QObject(Parent)
{
    m_check.setSingleShot(false);
    connect(&m_check, &QTimer::timeout, this, &TPageDeadline::check);
}

bool TPageDeadline::Ask(const QString &Account, const QString &Step)
{
    // A walk that ran out of time asks nothing more while its window ends.
    if (m_expired)
        return false;
    if (!m_waiting || Account != m_account || Step != m_step) {
        m_account = Account;
        m_step = Step;
        m_asks = 0;
        m_clock.start();
    }
    m_waiting = true;
    ++m_asks;
    pluglog::Log(QStringLiteral("page asked (%1): %2").arg(m_asks).arg(pluglog::MaskFigures(Where())));
    if (m_asks > MaxAsks) {
        // Asked once too often: the walk ends at once, once the step that asked has returned.
        m_check.stop();
        QTimer::singleShot(0, this, [this] {
            if (m_waiting && m_asks > MaxAsks)
                expire();
        });
        return false;
    }
    m_check.start(checkInterval());
    return true;
}

bool TPageDeadline::AskAgain() { return !m_waiting || Ask(m_account, m_step); }

void TPageDeadline::Read()
{
    m_waiting = false;
    m_check.stop();
}

QString TPageDeadline::Where() const { return WhereOf(m_account, m_step); }

QString TPageDeadline::WhereOf(const QString &Account, const QString &Step)
{
    return Account.isEmpty() ? Step : QStringLiteral("账户“%1”：%2").arg(Account, Step);
}

QString TPageDeadline::Say(const QString &Words, const QString &Where)
{
    return Where.isEmpty() ? Words : Words + QStringLiteral("\r\n（") + Where + QStringLiteral("）");
}

void TPageDeadline::check()
{
    if (!m_waiting) {
        m_check.stop();
        return;
    }
    m_check.setInterval(checkInterval());
    if (UserAtWork && UserAtWork()) {
        m_clock.restart();
        return;
    }
    if (m_clock.elapsed() >= plugpace::Pacing().RequestDeadline)
        expire();
}

void TPageDeadline::expire()
{
    m_expired = true;
    m_waiting = false;
    m_check.stop();
    pluglog::LogErr(QStringLiteral("page not read in time (%1 asks): %2").arg(m_asks).arg(pluglog::MaskFigures(Where())));
    if (OnExpired)
        OnExpired(Where());
}
