/*
 * Asks for the book's password and ends as accepted only when the book confirms it. Every attempt
 * goes through TryPassword, which first checks that no waiting time is running. From the third
 * wrong try on, each failure starts a growing delay, kept both as a deadline on Clock and as a
 * timer that enables the button again.
 */
#include "UnLockFm.h"

#include "KobbinBook.h"
#include "KobbinBoxes.h"
#include "KobbinMainFm.h"

#include "BookPassword.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A closed padlock, 32 pixels square.
QPixmap padlock()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x5B, 0x63), 3));
    p.setBrush(Qt::NoBrush);
    // The shackle is drawn first: its lower part reaches down to 19.5, and the body, which starts
    // at 13.5, covers it.
    p.drawRoundedRect(QRectF(9.5, 3.5, 13, 16), 6.5, 6.5);
    p.setPen(QPen(QColor(0x8D, 0x6E, 0x00), 1.5));
    p.setBrush(QColor(0xF2, 0xC1, 0x2E));
    p.drawRoundedRect(QRectF(5.5, 13.5, 21, 16), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5D, 0x40, 0x37));
    p.drawEllipse(QPointF(16, 20), 2.5, 2.5);
    p.drawRect(QRectF(15, 21, 2, 5));
    return pixmap;
}

} // namespace

TUnLockFm::TUnLockFm(TKobbinBook &Book, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_book(Book)
{
    setObjectName(QStringLiteral("TUnLockFm"));
    setWindowTitle(QStringLiteral("正在检查密码"));
    setFixedSize(277, 169);
    setModal(true);

    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setFixedSize(32, 32);
    img1->setPixmap(padlock());
    lblCurrDBName = new QLabel(this);
    lblCurrDBName->setObjectName(QStringLiteral("lblCurrDBName"));
    lblCurrDBName->setTextFormat(Qt::PlainText);
    RzLabel2 = new QLabel(QStringLiteral("请输入账簿密码。"), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    RzLabel2->setToolTip(QStringLiteral("为了防止其他人在您离开时输入数据，Kobbin已锁定。"));
    edtPswd = new QLineEdit(this);
    edtPswd->setObjectName(QStringLiteral("edtPswd"));
    edtPswd->setEchoMode(QLineEdit::Password);
    edtPswd->setMaxLength(BookPasswordMaxLength);
    edtPswd->setToolTip(QStringLiteral("在Larkspend中为账簿设置的密码"));
    // Input methods are turned off, so keys reach the password edit directly and no composition
    // window shows what is typed.
    edtPswd->setAttribute(Qt::WA_InputMethodEnabled, false);
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    RetryTimer = new QTimer(this);
    RetryTimer->setSingleShot(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(img1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblCurrDBName, 0, 1);
    grid->addWidget(RzLabel2, 1, 1);
    grid->addWidget(edtPswd, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // The timer must run before Clock is used, as elapsed() on a timer that was never started is
    // undefined. It counts milliseconds, the unit of RetryDelay.
    m_steady.start();
    Clock = [this] { return m_steady.elapsed(); };

    connect(BtnOk, &QPushButton::clicked, this, [this] { TryPassword(); });
    connect(edtPswd, &QLineEdit::returnPressed, this, [this] { TryPassword(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RetryTimer, &QTimer::timeout, this, [this] { BtnOk->setEnabled(true); });
}

TUnLockFm::~TUnLockFm()
{
    edtPswd->clear();
}

// Trims the text just as TryPassword does for RenewPasswordDigest, so both calls see the same
// password.
bool TUnLockFm::CheckPassword() const { return m_book.CheckPassword(edtPswd->text().trimmed()); }

// Milliseconds to wait after Wrong failures: none for the first two, then 1000 at 3, 2000 at 4 and
// 16000 at 7. From 8 on the shift stays at 5, and 32000 is cut to 30000; the limit on the shift
// also prevents an overflow at high counts.
int TUnLockFm::RetryDelay(int Wrong)
{
    if (Wrong < 3)
        return 0;
    const int shift = qMin(Wrong - 3, 5);
    return qMin(1000 << shift, 30000);
}

void TUnLockFm::TryPassword()
{
    // Return in the edit gets here without the button, so disabling the button alone would not
    // enforce the wait.
    if (!BtnOk->isEnabled() || Clock() < m_notBefore)
        return; // still waiting after wrong tries
    if (CheckPassword()) {
        // Needs the typed text, so it comes before the edit is cleared.
        m_book.RenewPasswordDigest(edtPswd->text().trimmed());
        edtPswd->clear();
        accept();
        return;
    }
    ++m_wrong;
    edtPswd->clear();
    if (const int wait = RetryDelay(m_wrong); wait > 0) {
        // The deadline is set before the message opens, so the time spent reading it counts
        // towards the wait.
        m_notBefore = Clock() + wait;
        BtnOk->setEnabled(false);
        RetryTimer->start(wait);
    }
    kobbin::ShowMsgBox(QStringLiteral("密码不正确。"), KobbinHintTitle(), MB_ICONWARNING);
    edtPswd->setFocus();
}

// The book's name is read at each show, so the label names the book that is open at that moment.
// Focus goes to the edit last, after the window has been activated.
void TUnLockFm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const QString file = m_book.FileName();
    lblCurrDBName->setText(QStringLiteral("当前账簿：") + QFileInfo(file).completeBaseName());
    lblCurrDBName->setToolTip(QStringLiteral("当前账簿：") + file);
    raise();
    activateWindow();
    edtPswd->setFocus();
}
