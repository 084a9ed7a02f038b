/*
 * Opens a calculator: the given external program if it starts, otherwise a small tool window that
 * joins a TCalculator to a read-only display. That window deletes itself on close, which turns the
 * QPointer held by ownWindow() null, so the next call builds a new one. While it lives, further
 * calls just bring it forward.
 */
#include "CalculatorWindow.h"

#include "CalcuFormUt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QVBoxLayout>

namespace {

// The pocket calculator with its own display; a division by zero clears it.
class TCalculatorWindow : public QWidget
{
public:
    explicit TCalculatorWindow(QWidget *Owner) : QWidget(Owner, Qt::Tool)
    {
        setObjectName(QStringLiteral("CalculatorWindow"));
        setWindowTitle(QStringLiteral("计算器"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(4);
        m_display = new QLineEdit(QStringLiteral("0"), this);
        m_display->setObjectName(QStringLiteral("edDisplay"));
        m_display->setReadOnly(true);
        m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_display->setFocusPolicy(Qt::NoFocus);
        m_calculator = new TCalculator(this);
        m_calculator->Associate(m_display);
        // The clear comes first, so that whatever it writes to the shared display is replaced by
        // the message.
        connect(m_calculator, &TCalculator::Error, this, [this] {
            m_calculator->Press(QStringLiteral("C"));
            m_display->setText(QStringLiteral("除数不能为零"));
        });
        column->addWidget(m_display);
        column->addWidget(m_calculator);
        setFixedSize(sizeHint());
        setFocusProxy(m_calculator);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape closes the window; a key the calculator does not take goes on to QWidget.
        if (event->key() == Qt::Key_Escape)
            close();
        else if (!m_calculator->HandleKey(event))
            QWidget::keyPressEvent(event);
    }

private:
    QLineEdit *m_display;
    TCalculator *m_calculator;
};

QPointer<QWidget> &ownWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void OpenCalculator(const QString &Program, QWidget *Owner)
{
    if (!Program.isEmpty() && QProcess::startDetached(Program, {}))
        return;
    QPointer<QWidget> &window = ownWindow();
    // Owner counts only when the window is built; a window already open keeps its first parent.
    if (!window)
        window = new TCalculatorWindow(Owner);
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

QWidget *OwnCalculatorWindow() { return ownWindow(); }
