#include "LsCalcuEdit.h"

#include "CalcuFormUt.h"

#include "EntryCheck.h"
#include "MoneyText.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QValidator>

namespace {

// The drop button's picture: a small calculator.
QIcon calcGlyph()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(2, 0, 10, 13);
    painter.fillRect(4, 2, 7, 3, QColor(0x40, 0x40, 0x40));
    for (int y : {7, 9, 11})
        for (int x : {4, 7, 10})
            painter.drawPoint(x, y);
    return QIcon(pixmap);
}

// Judges every change the user makes: QLineEdit undoes a change that is refused, so a paste that
// would not fit leaves the text as it was instead of its cut head.
class TInputLimit : public QValidator
{
public:
    explicit TInputLimit(TLsCalcuEdit *Edit) : QValidator(Edit), m_edit(Edit) {}
    State validate(QString &Input, int &) const override
    {
        m_tooLong = m_edit->maxLength() > 0 && Input.size() > m_edit->maxLength();
        if (m_tooLong || (m_edit->NoMinus && Input.contains(QLatin1Char('-'))))
            return Invalid;
        return Acceptable;
    }
    bool TooLong() const { return m_tooLong; }

private:
    TLsCalcuEdit *m_edit;
    mutable bool m_tooLong = false;
};

} // namespace

TLsCalcuEdit::TLsCalcuEdit(QWidget *parent) : QLineEdit(parent)
{
    auto *limit = new TInputLimit(this);
    setValidator(limit);
    connect(this, &QLineEdit::inputRejected, this, [this, limit] {
        if (limit->TooLong())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), LengthRefusal(), this);
    });
    m_dropButton = addAction(calcGlyph(), QLineEdit::TrailingPosition);
    m_dropButton->setObjectName(QStringLiteral("DropButton"));
    connect(m_dropButton, &QAction::triggered, this, [this] { DropDown(); });
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_holdChange && OnChange)
            OnChange(this);
    });
}

void TLsCalcuEdit::setMaxLength(int Length) { m_maxChars = qMax(0, Length); }

QString TLsCalcuEdit::LengthRefusal() const
{
    return QStringLiteral("最多只能输入%1个字符，过长的内容没有填入。").arg(m_maxChars);
}

double TLsCalcuEdit::Value() const
{
    double value = 0;
    return entrycheck::ReadNumber(text(), value) ? value : 0;
}

bool TLsCalcuEdit::IsNumber() const
{
    double value = 0;
    return entrycheck::ReadNumber(text(), value);
}

bool TLsCalcuEdit::WholeUnits() const
{
    return IntegersOnly || DisplayFormat.section(QLatin1Char(';'), 0, 0) == QLatin1String("0");
}

bool TLsCalcuEdit::BelowTheCent() const { return Cents && !entrycheck::CheckCents(text(), QString()).isEmpty(); }

QString TLsCalcuEdit::CheckAmount(const QString &Field, Currency &Out) const
{
    return Cents ? entrycheck::CheckCentAmount(text(), Field, Sign, Out) : entrycheck::CheckAmount(text(), Field, Sign, Out);
}

void TLsCalcuEdit::SetValue(double Value)
{
    const QString format = DisplayFormat.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString decimals = point < 0 ? QString() : format.mid(point + 1);
    const int places = int(decimals.size());
    const int fixed = int(decimals.count(QLatin1Char('0')));
    // Up to the book's four places the exact decimal is rounded, half away from zero.
    QString shown = places <= 4 ? moneytext::Plain(Value, places) : QString::number(Value, 'f', places);
    if (places > fixed) {
        // Optional places: drop their trailing zeros.
        const qsizetype dot = shown.indexOf(QLatin1Char('.'));
        while (shown.size() > dot + 1 + fixed && shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char('.')))
            shown.chop(1);
    }
    setText(shown);
}

void TLsCalcuEdit::DropDown()
{
    // A figure the program shows takes none from the calculator either.
    if (isReadOnly())
        return;
    // The calculator's work fires no change events; the handler runs once at the end.
    m_holdChange = true;
    setText(QString(text()).remove(QLatin1Char(',')));
    const QPointer<TLsCalcuEdit> self(this);
    do {
        // Kept a while after it closes: see TPopupWindow::Retire.
        auto *form = new TCalcuFm(this);
        if (text().isEmpty())
            setText(QStringLiteral("0"));
        // The calculator writes its entries into the edit; only its result ("=") may stay there.
        const QString before = text();
        form->Calculator()->Associate(this);
        form->Error = false;
        const int result = ShowFormBelow(form, QRect(mapToGlobal(QPoint(0, 0)), size()));
        if (!self)
            return; // gone with its dialog or page (the calculator with it) while it was open
        const bool error = form->Error;
        form->Calculator()->Associate(nullptr); // a late key is handed on, never typed into the edit by it
        TPopupWindow::Retire(form);
        if (error)
            setText(QStringLiteral("0"));
        else if (result != TPopupWindow::mrOk)
            setText(before); // Esc, Up or a click outside: the value it had
        m_retry = error;
    } while (m_retry);
    m_holdChange = false;
    if (OnChange)
        OnChange(this);
}

void TLsCalcuEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_F4) {
        DropDown();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = typed.at(0);
        const bool number = c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(',')
                            || (c == QLatin1Char('.') && !IntegersOnly);
        if (!number)
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLsCalcuEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (!m_selectedOnce) {
        selectAll();
        m_selectedOnce = true;
    }
}

void TLsCalcuEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectedOnce = false;
    if ((Min != 0 || Max != 0) && (Value() < Min || Value() > Max))
        SetValue(qBound(Min, Value(), Max));
    QLineEdit::focusOutEvent(event);
}
