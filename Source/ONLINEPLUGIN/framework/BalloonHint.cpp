/*
 * Shows a tip window under a control and hides it again by its close button or a single-shot
 * timer. TipHandle builds the window on demand, SetTip fills it and notes the target, and Show
 * places it. SetTip belongs before Show, since without a target the tip is not positioned and its
 * labels are empty. Show and Hide go by m_shown, so repeating either has no effect.
 */
#include "BalloonHint.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

// A child of its form: it goes with the form, and its countdown with it.
TBalloonHintWindow::TBalloonHintWindow(QWidget *Owner, int ToolId) : QObject(Owner), m_owner(Owner), m_toolId(ToolId)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TBalloonHintWindow::Hide);
}

// If the form has already destroyed the tip, the QPointer is null and the delete does nothing.
TBalloonHintWindow::~TBalloonHintWindow() { delete m_tip.data(); }

QWidget *TBalloonHintWindow::TipHandle()
{
    // m_title and m_text live and die with this window; when it has gone, the next call builds all
    // three anew.
    if (m_tip)
        return m_tip;
    m_tip = new QWidget(m_owner, Qt::ToolTip | Qt::FramelessWindowHint);
    m_tip->setObjectName(QStringLiteral("BalloonHint"));
    m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tip->setStyleSheet(QStringLiteral("#BalloonHint { background: #ffffe1; border: 1px solid #767676; border-radius: 6px; }"));
    auto *grid = new QGridLayout(m_tip);
    auto *icon = new QLabel(m_tip);
    icon->setPixmap(m_tip->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_title = new QLabel(m_tip);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto *close = new QToolButton(m_tip);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &TBalloonHintWindow::Hide);
    m_text = new QLabel(m_tip);
    m_text->setTextFormat(Qt::PlainText);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(close, 0, 2);
    grid->addWidget(m_text, 1, 1, 1, 2);
    return m_tip;
}

void TBalloonHintWindow::SetTip(QWidget *Target, const QRect &Rect, const QString &Title, const QString &Text)
{
    // The labels must exist before their texts are set.
    TipHandle();
    m_target = Target;
    m_rect = Rect;
    m_title->setText(Title);
    m_text->setText(Text);
    // Show centres by the tip's width, so the size has to follow the new texts first.
    m_tip->adjustSize();
}

void TBalloonHintWindow::Show()
{
    if (m_shown || !m_owner || QApplication::activeWindow() != m_owner->window())
        return;
    QWidget *tip = TipHandle();
    if (m_target) {
        // Centred under the target's rectangle.
        const QPoint anchor = m_target->mapToGlobal(QPoint(m_rect.center().x(), m_rect.bottom()));
        // With the anchor at x 400 and a tip 120 wide, the left edge lands at 340, two pixels
        // below the anchor.
        tip->move(anchor.x() - tip->width() / 2, anchor.y() + 2);
    }
    tip->show();
    tip->raise();
    m_shown = true;
}

void TBalloonHintWindow::Hide()
{
    if (!m_shown)
        return;
    if (m_tip)
        m_tip->hide();
    m_shown = false;
}

void TBalloonHintWindow::ShowFor(int Milliseconds)
{
    Show();
    // Starting a running timer restarts it, so a repeated call prolongs a tip that is already up.
    m_timer.start(Milliseconds);
}
