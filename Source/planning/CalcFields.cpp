/*
 * Helpers for line edits that act as number inputs or as result fields: a key filter, a bounded
 * parse, trimmed formatting, and the switch of an edit between the two roles. They keep no state
 * of their own apart from the filter object, which belongs to its edit as a child and goes with
 * it.
 */
#include "CalcFields.h"

#include "EntryCheck.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QObject>

#include <cmath>

namespace calcfields {
namespace {

class TKeyFilter : public QObject
{
public:
    TKeyFilter(QLineEdit *Edit, QString Allowed, std::function<void()> OnKey)
        : QObject(Edit), m_allowed(std::move(Allowed)), m_onKey(std::move(OnKey))
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false;
        if (m_onKey)
            m_onKey();
        const QString text = key->text();
        // Backspace, Delete and Ctrl combinations are let through explicitly because their key
        // text can be a control character that Allowed lacks.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return false;
        if (key->modifiers() & Qt::ControlModifier)
            return false; // copy, paste, select all
        for (QChar c : text)
            if (!m_allowed.contains(c))
                return true;
        return false;
    }

private:
    QString m_allowed;
    std::function<void()> m_onKey;
};

} // namespace

QString Computed() { return QStringLiteral("计算得出"); }

void FilterKeys(QLineEdit *Edit, const QString &Allowed, std::function<void()> OnKey)
{
    Edit->installEventFilter(new TKeyFilter(Edit, Allowed, std::move(OnKey)));
}

double MaxFigure() { return entrycheck::MaxAmount().toDouble(); }

bool ReadNumber(const QString &Text, double Min, double Max, double &Out)
{
    double value = 0;
    // NaN compares false with both bounds, so the range test alone would accept it. Out stays
    // untouched on failure.
    if (!entrycheck::ReadNumber(Text.trimmed(), value) || !std::isfinite(value) || value < Min || value > Max)
        return false;
    Out = value;
    return true;
}

QString GeneralText(double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return QString();
    QString text = QLocale::c().toString(Value, 'f', Decimals);
    // With 4 decimals 385 goes from "385.0000" over "385." to "385"; without a point nothing is
    // stripped, so 100 at 0 decimals keeps its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // -0.00001 prints as "-0.0000" and is stripped to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void ShowResult(QLineEdit *Edit, const QString &Text)
{
    // QLineEdit cuts setText to its maximum length, so the limit must grow first; it stays raised
    // until MakeInput sets one.
    if (Edit->maxLength() < Text.size())
        Edit->setMaxLength(Text.size());
    Edit->setText(Text);
    Edit->setCursorPosition(0);
}

void MakeResult(QLineEdit *Edit)
{
    Edit->setReadOnly(true);
    ShowResult(Edit, Computed());
}

void MakeInput(QLineEdit *Edit, const QString &Text, int Limit)
{
    Edit->setReadOnly(false);
    Edit->setMaxLength(Limit);
    Edit->setText(Text);
}

} // namespace calcfields
