#include "CalcuFormUt.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString numberText(double Value)
{
    QString text = QString::number(Value, 'f', 10);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TCalculator

TCalculator::TCalculator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxCalculator"));
    setFixedSize(210, 139);
    setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(3);
    const char *const keys[5][5] = {
        {"C", "←", "±", "/", nullptr},
        {"7", "8", "9", "*", nullptr},
        {"4", "5", "6", "-", nullptr},
        {"1", "2", "3", "+", nullptr},
        {"0", nullptr, ".", "=", nullptr},
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            const char *key = keys[row][col];
            if (!key)
                continue;
            auto *button = new QPushButton(QString::fromUtf8(key), this);
            button->setObjectName(QStringLiteral("Key") + QString::fromUtf8(key));
            button->setFocusPolicy(Qt::NoFocus);
            button->setFlat(false);
            const QString text = QString::fromUtf8(key);
            connect(button, &QPushButton::clicked, this, [this, text] { Press(text); });
            if (row == 4 && col == 0)
                grid->addWidget(button, row, 0, 1, 2);
            else
                grid->addWidget(button, row, col);
        }
}

void TCalculator::Associate(QLineEdit *Edit)
{
    m_edit = Edit;
    m_acc = Shown();
    m_op = QChar();
    m_newEntry = true;
}

double TCalculator::Shown() const { return m_edit ? m_edit->text().toDouble() : 0.0; }

void TCalculator::Show(double Value) { Show(numberText(Value)); }

void TCalculator::Show(const QString &Text)
{
    if (m_edit)
        m_edit->setText(Text);
}

bool TCalculator::Apply()
{
    const double operand = Shown();
    switch (m_op.unicode()) {
    case u'+': m_acc += operand; break;
    case u'-': m_acc -= operand; break;
    case u'*': m_acc *= operand; break;
    case u'/':
        if (operand == 0.0)
            return false;
        m_acc /= operand;
        break;
    default: m_acc = operand; break;
    }
    if (!std::isfinite(m_acc))
        return false;
    m_op = QChar();
    return true;
}

void TCalculator::Press(const QString &Key)
{
    if (!m_edit)
        return;
    const QChar k = Key.at(0);
    if (k.isDigit() || k == QLatin1Char('.')) {
        QString entry = m_newEntry ? QString() : m_edit->text();
        if (k == QLatin1Char('.') && entry.contains(QLatin1Char('.')))
            return;
        if (entry == QLatin1String("0") && k != QLatin1Char('.'))
            entry.clear();
        if (entry.isEmpty() && k == QLatin1Char('.'))
            entry = QStringLiteral("0");
        Show(entry + k);
        m_newEntry = false;
        return;
    }
    if (Key == QLatin1String("C")) {
        m_acc = 0;
        m_op = QChar();
        m_newEntry = true;
        Show(QStringLiteral("0"));
        return;
    }
    if (Key == QStringLiteral("←")) {
        if (m_newEntry)
            return;
        QString entry = m_edit->text();
        entry.chop(1);
        Show(entry.isEmpty() || entry == QLatin1String("-") ? QStringLiteral("0") : entry);
        return;
    }
    if (Key == QStringLiteral("±")) {
        QString entry = m_edit->text();
        Show(entry.startsWith(QLatin1Char('-')) ? entry.mid(1) : (entry == QLatin1String("0") ? entry : QLatin1Char('-') + entry));
        return;
    }
    if (Key == QLatin1String("=")) {
        if (!m_op.isNull()) {
            if (!Apply()) {
                emit Error();
                return;
            }
            Show(m_acc);
        }
        m_acc = Shown();
        m_newEntry = true;
        emit Result();
        return;
    }
    if (QStringLiteral("+-*/").contains(k)) {
        if (!m_newEntry || m_op.isNull()) {
            if (!Apply()) {
                emit Error();
                return;
            }
            Show(m_acc);
        }
        m_op = k;
        m_newEntry = true;
    }
}

bool TCalculator::HandleKey(QKeyEvent *event)
{
    const QString text = event->text();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Press(QStringLiteral("=")); return true;
    case Qt::Key_Backspace: Press(QStringLiteral("←")); return true;
    case Qt::Key_Delete: Press(QStringLiteral("C")); return true;
    default: break;
    }
    if (text.size() == 1 && (text.at(0).isDigit() || QStringLiteral(".+-*/=").contains(text.at(0)))) {
        Press(text);
        return true;
    }
    return false;
}

void TCalculator::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------------------------------------------
// TCalcuFm

TCalcuFm::TCalcuFm(QWidget *parent) : TPopupWindow(parent)
{
    setObjectName(QStringLiteral("CalcuFm"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(1, 1, 1, 1);
    m_calculator = new TCalculator(panel);
    inner->addWidget(m_calculator);
    layout->addWidget(panel);
    adjustSize();
    setFixedSize(sizeHint());
    connect(m_calculator, &TCalculator::Result, this, [this] { CloseWith(mrOk); });
    connect(m_calculator, &TCalculator::Error, this, [this] {
        Error = true;
        CloseWith(mrCancel);
    });
    setFocusProxy(m_calculator);
}

void TCalcuFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Up) {
        CloseWith(mrCancel);
        return;
    }
    if (!m_calculator->HandleKey(event))
        TPopupWindow::keyPressEvent(event);
}

int ShowFormBelow(TPopupWindow *Form, const QRect &Rect) { return Form ? Form->ShowBelow(Rect) : TPopupWindow::mrCancel; }
