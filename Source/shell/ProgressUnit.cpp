/*
 * Shows one shared progress window, made on demand and reached through the global ProgressForm.
 * ShowProgress and ShowBusyProgress create it if needed, set the bar and text, then process
 * pending messages so that the window can repaint while the caller's work holds the thread. The
 * bar is drawn by an event filter that replaces the style's painting, and a timer keeps the busy
 * form moving. HideProgress, or a ShowProgress call with Done equal to Total, destroys the window,
 * and the next call starts afresh.
 */
#include "ProgressUnit.h"

#include "ui_TProgressForm.h"

#include "PendingMessages.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPointer>
#include <QTimerEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

// Cleared by the window's destructor too, so it does not dangle when the window is deleted by
// other means than HideProgress.
TProgressForm *ProgressForm = nullptr;

namespace {

// Paints the window's bar flat: a white groove in a grey frame and a blue part for what is done.
// The style's own bar (rounded and anti-aliased) cost about a million instructions a paint, and
// long work moves the bar many times. A bar of no known end (an empty range) is a blue block that
// slides along the groove: painted here, the style's own busy bar never runs, and nothing would move.
class TFlatBar : public QObject
{
public:
    // The clock starts here because the position of the busy block is worked out from its elapsed
    // time.
    explicit TFlatBar(QObject *Parent) : QObject(Parent) { m_since.start(); }

protected:
    // Returning true for a paint event keeps the bar's own paintEvent from running and drawing
    // over this one. Other events pass through untouched.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        auto *bar = qobject_cast<QProgressBar *>(Watched);
        if (!bar || Event->type() != QEvent::Paint)
            return false;
        m_bar = bar;
        QPainter p(bar);
        const QRect r = bar->rect();
        p.fillRect(r, QColor(0x9a, 0x9a, 0x9a));
        p.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
        const QRect inner = r.adjusted(2, 2, -2, -2);
        QLinearGradient g(0, inner.top(), 0, inner.bottom());
        g.setColorAt(0, QColor(0x5c, 0xa8, 0xe0));
        g.setColorAt(1, QColor(0x2a, 0x7c, 0xc0));
        // Taken in 64 bits because the difference of two int limits can overflow an int.
        const qint64 span = qint64(bar->maximum()) - bar->minimum();
        if (span <= 0) {
            // Moved on by the timer while the work lets the window's loop run.
            if (!m_busy.isActive())
                m_busy.start(BusyFrameMs, this);
            // The block starts wholly left of the groove and leaves wholly on the right. With an
            // inner width of 200 the block is 50 and the travel 250, so 750 ms into the 1500 ms
            // cycle its left edge is 75 pixels into the groove.
            const int block = std::max(8, inner.width() / 4);
            const qint64 travel = inner.width() + block;
            const int left = inner.left() - block + int(travel * (m_since.elapsed() % BusyCycleMs) / BusyCycleMs);
            p.setClipRect(inner);
            p.fillRect(QRect(left, inner.top(), block, inner.height()), g);
            return true;
        }
        // The range has an end again, so the animation timer is no longer needed.
        m_busy.stop();
        if (bar->value() > bar->minimum()) {
            // Width in proportion, rounded down: 1 of 3 parts in a groove of 200 gives 66 pixels.
            // The product is made in 64 bits before dividing.
            const qint64 done = std::min<qint64>(qint64(bar->value()) - bar->minimum(), span);
            const int width = int(qint64(inner.width()) * done / span);
            if (width > 0)
                p.fillRect(QRect(inner.left(), inner.top(), width, inner.height()), g);
        }
        return true;
    }

    void timerEvent(QTimerEvent *Event) override
    {
        if (Event->timerId() != m_busy.timerId())
            return QObject::timerEvent(Event);
        // The repaint this asks for goes through eventFilter, which stops the timer once the range
        // is no longer empty.
        if (m_bar)
            m_bar->update();
    }

private:
    static constexpr int BusyFrameMs = 40;
    static constexpr qint64 BusyCycleMs = 1500;
    QElapsedTimer m_since;
    QBasicTimer m_busy;
    QPointer<QProgressBar> m_bar;
};

} // namespace

TProgressForm::TProgressForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TProgressForm>())
{
    ui->setupUi(this);
    // The bar is the filter's parent and frees it.
    ui->RzProgressBar->installEventFilter(new TFlatBar(ui->RzProgressBar));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette pal = ui->RzPanel1->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    ui->RzPanel1->setPalette(pal);
    if (QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

TProgressForm::~TProgressForm()
{
    if (ProgressForm == this)
        ProgressForm = nullptr;
}

QLabel *TProgressForm::RzPanel1() const { return ui->RzPanel1; }
QProgressBar *TProgressForm::RzProgressBar() const { return ui->RzProgressBar; }

bool TProgressForm::event(QEvent *event)
{
    // Each window message ends here, whether or not it changes the bar. A step beyond the maximum
    // has no effect, since QProgressBar ignores values outside its range.
    if (event->type() == win::WindowMessageEvent::Type()) {
        const auto *m = static_cast<win::WindowMessageEvent *>(event);
        if (m->msg() == UM_PROGRESSSTEP)
            ui->RzProgressBar->setValue(ui->RzProgressBar->value() + 1);
        else if (m->msg() == UM_PROGRESSMAX && m->wParam() > 0)
            ui->RzProgressBar->setMaximum(int(m->wParam()));
        return true;
    }
    return QWidget::event(event);
}

void TProgressForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x49, 0xB3, 0x3A));
    g.setColorAt(1, QColor(0x1E, 0x7F, 0x10));
    p.fillRect(rect(), g);
    // The white separator under the text's panel.
    QLinearGradient line(0, 0, width(), 0);
    line.setColorAt(0, QColor(255, 255, 255, 0));
    line.setColorAt(0.5, Qt::white);
    line.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, height() - 6, width(), 2), line);
    p.setPen(QColor(0x14, 0x5C, 0x0A));
    // One pixel less each way, since drawRect puts the right and bottom lines just outside the
    // rectangle's size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowProgress(int Total, int Done, const QString &Text)
{
    // Also true for 0 of 0, so work with nothing to do never opens the window.
    if (Done == Total) {
        HideProgress();
        return;
    }
    if (!ProgressForm) {
        ProgressForm = new TProgressForm;
        ProgressForm->show();
        ProgressForm->raise();
    }
    // The maximum goes first: with an old maximum of 10, setting 20 of 50 the other way round
    // would drop the 20.
    ProgressForm->RzProgressBar()->setMaximum(Total);
    ProgressForm->RzProgressBar()->setValue(Done);
    if (!Text.isEmpty())
        ProgressForm->RzPanel1()->setText(QStringLiteral("  ") + Text);
    // Handlers run in here may hide the window, so ProgressForm must not be used after this
    // without a new check.
    ProcessPendingMessages();
}

void ShowBusyProgress(const QString &Text)
{
    if (!ProgressForm) {
        ProgressForm = new TProgressForm;
        ProgressForm->show();
        ProgressForm->raise();
    }
    // An empty range is what eventFilter takes as busy; a later ShowProgress with a positive Total
    // ends it.
    ProgressForm->RzProgressBar()->setRange(0, 0);
    if (!Text.isEmpty())
        ProgressForm->RzPanel1()->setText(QStringLiteral("  ") + Text);
    ProcessPendingMessages();
}

void HideProgress()
{
    delete ProgressForm;
    ProgressForm = nullptr;
}
