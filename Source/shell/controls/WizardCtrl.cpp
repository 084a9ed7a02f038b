#include "WizardCtrl.h"

#include "ColorUnit.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {

QString wizardCtrlColorName(TColor Color) { return ToQColor(Color).name(); }

} // namespace

TWizardCtrl::TWizardCtrl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WizardCtrl"));
    setFixedHeight(DefaultHeight);
    // Created in this order; the tab order below is back, next, cancel, help.
    m_help = MakeButton(QStringLiteral("HelpButton"));
    m_back = MakeButton(QStringLiteral("BackButton"));
    m_next = MakeButton(QStringLiteral("NextButton"));
    m_cancel = MakeButton(QStringLiteral("CancelButton"));
    setTabOrder(m_back, m_next);
    setTabOrder(m_next, m_cancel);
    setTabOrder(m_cancel, m_help);
    m_help->setText(m_captionHelp);
    m_back->setText(m_captionBack);
    m_next->setText(m_captionNext);
    m_cancel->setText(m_captionCancel);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (OnHelpClick)
            OnHelpClick(this);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (OnCancelClick)
            OnCancelClick(this);
    });
    connect(m_next, &QPushButton::clicked, this, &TWizardCtrl::NextClick);
    connect(m_back, &QPushButton::clicked, this, &TWizardCtrl::BackClick);
    // The strip's own button colours; a dialog's theme replaces them by clearing this sheet.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton:pressed { background: %2; }"
                                 "QPushButton:disabled { color: #8c8c8c; }")
                      .arg(wizardCtrlColorName(0xF0F4F4), wizardCtrlColorName(0xF48D6A), wizardCtrlColorName(0x3CC7FF)));
    FollowParent();
    ArrangeButtons();
}

TWizardCtrl::~TWizardCtrl()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
}

QPushButton *TWizardCtrl::MakeButton(const QString &Name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(Name);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    return button;
}

void TWizardCtrl::SetBorderWidth(int Value)
{
    m_borderWidth = qMax(0, Value);
    ArrangeButtons();
    update();
}

void TWizardCtrl::SetCaptionOfBack(const QString &Value)
{
    m_captionBack = Value;
    m_back->setText(Value);
    update();
}

void TWizardCtrl::SetCaptionOfCancel(const QString &Value)
{
    m_captionCancel = Value;
    m_cancel->setText(Value);
    update();
}

void TWizardCtrl::SetCaptionOfHelp(const QString &Value)
{
    m_captionHelp = Value;
    m_help->setText(Value);
    update();
}

void TWizardCtrl::SetCaptionOfNext(const QString &Value)
{
    m_captionNext = Value;
    if (!m_finished)
        m_next->setText(Value);
    update();
}

void TWizardCtrl::SetCaptionOfFinish(const QString &Value)
{
    m_captionFinish = Value;
    if (m_finished)
        m_next->setText(Value);
    update();
}

void TWizardCtrl::SetFinished(bool Value)
{
    if (!Value || Value == m_finished || !m_noteBook)
        return;
    m_next->setText(m_captionFinish);
    m_finished = true;
}

void TWizardCtrl::SetHelpLeftAlign(bool Value)
{
    m_helpLeftAlign = Value;
    ArrangeButtons();
    update();
}

void TWizardCtrl::SetHelpVisible(bool Value)
{
    m_helpVisible = Value;
    m_help->setVisible(Value);
}

void TWizardCtrl::SetNoteBook(QStackedWidget *Value)
{
    if (m_noteBook)
        disconnect(m_noteBook, nullptr, this, nullptr);
    m_noteBook = Value;
    if (!m_noteBook) {
        ApplyUnbound();
        return;
    }
    // A freed notebook leaves the strip unbound: a single finish button.
    connect(m_noteBook, &QObject::destroyed, this, [this] {
        m_noteBook = nullptr;
        ApplyUnbound();
    });
    m_pageName = CurrentPageCaption();
    UpdateButtons(m_noteBook->currentIndex());
}

int TWizardCtrl::PageIndex() const { return m_noteBook ? m_noteBook->currentIndex() : -1; }

void TWizardCtrl::SetPageIndex(int Value)
{
    if (!m_noteBook || Value < 0 || Value >= m_noteBook->count() || Value == m_noteBook->currentIndex())
        return;
    m_noteBook->setCurrentIndex(Value);
    UpdateButtons(Value);
    m_pageName = CurrentPageCaption();
    if (OnPageChange)
        OnPageChange(this);
}

void TWizardCtrl::RefreshButtons()
{
    if (m_noteBook)
        UpdateButtons(m_noteBook->currentIndex());
    else
        ApplyUnbound();
}

QString TWizardCtrl::CurrentPageCaption() const
{
    QWidget *page = m_noteBook ? m_noteBook->currentWidget() : nullptr;
    return page ? page->objectName() : QString();
}

void TWizardCtrl::UpdateButtons(int Index)
{
    if (!m_noteBook)
        return;
    const int count = m_noteBook->count();
    bool backEnabled = true;
    if (count == 1) {
        backEnabled = false;
        m_finished = true;
    } else if (Index == count - 1) {
        m_finished = true;
    } else if (Index == 0) {
        backEnabled = false;
        m_finished = false;
    } else {
        m_finished = false;
    }
    m_back->setEnabled(backEnabled);
    m_next->setEnabled(true);
    m_next->setText(m_finished ? m_captionFinish : m_captionNext);
}

void TWizardCtrl::ApplyUnbound()
{
    m_back->setEnabled(true);
    m_next->setEnabled(true);
    m_next->setText(m_captionFinish);
    m_finished = true;
}

void TWizardCtrl::NextClick()
{
    if (m_finished) {
        if (OnFinishClick)
            OnFinishClick(this);
        return;
    }
    if (!m_noteBook || m_noteBook->currentIndex() >= m_noteBook->count() - 1)
        return;
    bool allow = true;
    if (OnLeavePage) {
        OnLeavePage(this, allow);
        if (!allow || !m_noteBook)
            return;
    }
    if (OnNextClick)
        OnNextClick(this, allow);
    // The handler may have freed or replaced the notebook.
    if (!allow || !m_noteBook)
        return;
    const int index = m_noteBook->currentIndex() + 1;
    if (index >= m_noteBook->count())
        return;
    m_noteBook->setCurrentIndex(index);
    m_back->setEnabled(true);
    UpdateButtons(index);
    m_pageName = CurrentPageCaption();
    if (OnPageChange)
        OnPageChange(this);
}

void TWizardCtrl::BackClick()
{
    if (!m_noteBook) {
        bool allow = false;
        if (OnBackClick)
            OnBackClick(this, allow);
        return;
    }
    if (m_noteBook->currentIndex() <= 0)
        return;
    bool allow = true;
    if (OnBackClick)
        OnBackClick(this, allow);
    if (!allow || !m_noteBook)
        return;
    const int index = m_noteBook->currentIndex() - 1;
    if (index < 0)
        return;
    m_noteBook->setCurrentIndex(index);
    m_next->setEnabled(true);
    UpdateButtons(index);
    m_pageName = CurrentPageCaption();
    if (OnPageChange)
        OnPageChange(this);
}

void TWizardCtrl::ArrangeButtons()
{
    const int b = m_borderWidth;
    const int clientWidth = width() - 2 * b;
    const int top = height() - b - ButtonHeight;
    const int cancelLeft = b + clientWidth - ButtonWidth - ButtonGap;
    const int nextLeft = cancelLeft - ButtonWidth - ButtonGap;
    const int backLeft = nextLeft - ButtonWidth - ButtonGap;
    const int helpLeft = m_helpLeftAlign ? b + ButtonGap : backLeft - ButtonWidth - ButtonGap;
    m_cancel->move(cancelLeft, top);
    m_next->move(nextLeft, top);
    m_back->move(backLeft, top);
    m_help->move(helpLeft, top);
    m_help->setVisible(m_helpVisible);
}

void TWizardCtrl::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The etched line across the top.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
    painter.end();
    ArrangeButtons();
    if (!m_noteBook && !(m_finished && m_back->isEnabled() && m_next->isEnabled()
                         && m_next->text() == m_captionFinish))
        ApplyUnbound();
}

// Shown unbound, the strip is a finish button before anything is painted or pressed.
void TWizardCtrl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_noteBook)
        ApplyUnbound();
}

void TWizardCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeButtons();
}

// Kept along the bottom edge of the parent, across its whole width.
void TWizardCtrl::FollowParent()
{
    if (m_watchedParent == parentWidget())
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent) {
        m_watchedParent->installEventFilter(this);
        setGeometry(0, m_watchedParent->height() - DefaultHeight, m_watchedParent->width(), DefaultHeight);
    }
}

bool TWizardCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        setGeometry(0, m_watchedParent->height() - DefaultHeight, m_watchedParent->width(), DefaultHeight);
    return QWidget::eventFilter(watched, event);
}

bool TWizardCtrl::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        FollowParent();
    return QWidget::event(event);
}
