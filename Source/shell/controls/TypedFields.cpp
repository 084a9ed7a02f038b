#include "TypedFields.h"

#include "LsCalcuEdit.h"
#include "tvDatetimePicker.h"

#include "EntryCheck.h"
#include "Gbk.h"
#include "tvUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace {

// The longest head of Text of at most Bytes GBK bytes, ending at a whole character. Blanks stay:
// a space typed between two words is not taken back.
QString headOfBytes(const QString &Text, int Bytes)
{
    if (gbk::byteLength(Text) <= Bytes)
        return Text;
    QString kept;
    int used = 0;
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype n = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString ch = Text.mid(i, n);
        const int bytes = gbk::byteLength(ch);
        if (used + bytes > Bytes)
            break;
        kept += ch;
        used += bytes;
        i += n;
    }
    return kept;
}

} // namespace

void LimitEditBytes(QLineEdit *Edit, int Bytes)
{
    if (!Edit || Bytes <= 0)
        return;
    Edit->setMaxLength(Bytes); // never more characters than bytes
    const auto cut = [Edit, Bytes] {
        const QString text = Edit->text();
        const QString kept = headOfBytes(text, Bytes);
        if (kept != text) {
            const int at = Edit->cursorPosition();
            Edit->setText(kept);
            Edit->setCursorPosition(qMin(at, int(kept.size())));
        }
    };
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, cut);
    cut();
}

void LimitEditBytes(QComboBox *Box, int Bytes)
{
    if (Box && Box->isEditable())
        LimitEditBytes(Box->lineEdit(), Bytes);
}

namespace {

QString cleanLabel(QString Text)
{
    Text.remove(QLatin1Char('&'));
    Text = Text.trimmed();
    while (!Text.isEmpty() && (Text.endsWith(QChar(0xFF1A)) || Text.endsWith(QLatin1Char(':')) || Text.endsWith(QLatin1Char('*'))))
        Text.chop(1);
    return Text.trimmed();
}

// The label ending nearest before Field on its row, among its siblings.
const QLabel *labelBefore(const QWidget *Field)
{
    const QWidget *parent = Field->parentWidget();
    if (!parent)
        return nullptr;
    const QRect at = Field->geometry();
    const QLabel *best = nullptr;
    int bestGap = std::numeric_limits<int>::max();
    for (const QLabel *label : parent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = label->geometry();
        if (label->text().trimmed().isEmpty() || r.right() > at.left() + 2)
            continue;
        if (r.bottom() < at.top() || r.top() > at.bottom())
            continue; // not on the field's row
        const int gap = at.left() - r.right();
        if (gap < bestGap) {
            bestGap = gap;
            best = label;
        }
    }
    return best;
}

bool changeable(const QLineEdit *Edit) { return Edit->isEnabled() && !Edit->isReadOnly(); }

} // namespace

QString FieldLabel(const QWidget *Field, const QString &Fallback)
{
    if (!Field)
        return Fallback;
    if (const auto *calc = qobject_cast<const TLsCalcuEdit *>(Field); calc && !calc->FieldName.isEmpty())
        return calc->FieldName;
    // A field inside a sentence ("月存款提醒从 [day] 开始") is named by its window.
    if (const QString given = Field->property(FieldNameProperty).toString(); !given.isEmpty())
        return given;
    if (const QWidget *window = Field->window())
        for (const QLabel *label : window->findChildren<QLabel *>())
            if (label->buddy() == Field && !cleanLabel(label->text()).isEmpty())
                return cleanLabel(label->text());
    if (const QLabel *label = labelBefore(Field)) {
        const QString text = cleanLabel(label->text());
        if (!text.isEmpty() && text.size() <= 12)
            return text;
    }
    return Fallback;
}

TFieldFault CheckTypedFields(QWidget *Root)
{
    if (!Root)
        return {};
    QList<QLineEdit *> fields;
    for (QLineEdit *edit : Root->findChildren<QLineEdit *>())
        if ((qobject_cast<TLsCalcuEdit *>(edit) || qobject_cast<TLsDatetimePicker *>(edit)) && changeable(edit))
            fields << edit;
    // Tab order: the order the user meets them.
    std::stable_sort(fields.begin(), fields.end(), [Root](const QLineEdit *a, const QLineEdit *b) {
        const QPoint pa = a->mapTo(Root, QPoint(0, 0));
        const QPoint pb = b->mapTo(Root, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (QLineEdit *edit : fields) {
        const bool seen = edit->isVisibleTo(Root);
        if (auto *amount = qobject_cast<TLsCalcuEdit *>(edit)) {
            if (amount->text().trimmed().isEmpty() && !(seen && amount->Required))
                continue;
            const QString name = FieldLabel(amount, QStringLiteral("金额"));
            QString message;
            if (amount->WholeUnits()) {
                // Whole units (shares, pieces): a fraction is refused, never rounded behind the
                // user's back while the amount is worked out from the typed figure.
                qint64 whole = 0;
                const qint64 most = entrycheck::MaxAmountRaw / Currency::Scale;
                message = entrycheck::CheckWhole(amount->text(), name, -most, most, whole);
                if (message.isEmpty())
                    message = entrycheck::CheckAmountValue(Currency::fromUnits(whole), name, amount->Sign);
            } else {
                Currency value;
                message = amount->CheckAmount(name, value);
            }
            if (!message.isEmpty())
                return {message, amount};
        } else if (auto *date = qobject_cast<TLsDatetimePicker *>(edit)) {
            TDateTime typed = 0;
            // Empty, or a calendar day (in the book's range or not): the window's own rules say.
            if (date->text().trimmed().isEmpty() || jetdate::parseDate(date->text().trimmed(), typed))
                continue;
            const QString message = entrycheck::CheckDate(date->text(), FieldLabel(date, QStringLiteral("日期")), typed);
            if (!message.isEmpty())
                return {message, date};
        }
    }
    return {};
}

bool AcceptTypedFields(QWidget *Root)
{
    const TFieldFault fault = CheckTypedFields(Root);
    if (fault.Message.isEmpty())
        return true;
    ShowMsgBox(fault.Message);
    if (fault.Field)
        fault.Field->setFocus();
    return false;
}
