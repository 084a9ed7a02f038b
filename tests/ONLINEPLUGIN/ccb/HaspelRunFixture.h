#pragma once
// A run of the China Construction Bank plug-in through the host on the fixture book against the
// stand-in bank, with its windows answered as a user answers them: each found by its object name (the
// message boxes by their kind), filled and pressed.
#include "BankRunFixture.h"
#include "ccb/StandInBank.h"

#include "PluginList.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace haspelrun {

inline constexpr int HaspelId = 1;
inline const QString UserNo = QStringLiteral("110101198001011234");
inline const QString Payroll = QStringLiteral("4367420011112222"); // three pages of history at the stand-in bank

// Answers the plug-in's windows as they come up, each found by its object name (the message boxes by
// their kind), the way a user fills and presses them.
class PluginWindows : public QObject
{
public:
    PluginWindows()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(20);
    }
    QString password = QStringLiteral("pa ss/@~");
    QDate begin{2006, 3, 1}, end{2006, 3, 31};
    // Names typed into the mapping grid for new online accounts, by account number.
    QMap<QString, QString> names;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Windows (by object name) the user closes instead of answering.
    QStringList closing;

    QStringList seen;     // the windows in the order they came up
    QStringList messages; // the texts of the plug-in's message boxes
    QStringList mapped;   // the account numbers the mapping grid offered as new

private:
    static void press(QWidget *W, const char *Button)
    {
        if (auto *b = W->findChild<QPushButton *>(QLatin1String(Button)))
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        else
            ADD_FAILURE() << "no button " << Button << " in " << W->objectName().toStdString();
    }
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (w->property("answered").toBool()) {
            // A dialog that stays up after its answer (the test went wrong) is closed, so that the run
            // ends; the bank form stays up while it works.
            if (w->objectName() == QLatin1String("WebMainFm"))
                return;
            if (++m_stuck > 500)
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            return;
        }
        m_stuck = 0;
        w->setProperty("answered", true);
        const QString name = w->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen.append(QStringLiteral("QMessageBox"));
            messages.append(box->text());
            QAbstractButton *b = box->button(answer);
            if (!b)
                b = box->buttons().value(0);
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
            return;
        }
        seen.append(name);
        if (closing.contains(name)) {
            if (auto *d = qobject_cast<QDialog *>(w))
                QTimer::singleShot(0, d, [d] { d->reject(); });
            return;
        }
        if (name == QLatin1String("WebMainFm"))
            press(w, "btnGO");
        else if (name == QLatin1String("LoginDlg")) {
            auto *user = w->findChild<QLineEdit *>(QStringLiteral("edtName"));
            if (user && user->text().trimmed().isEmpty())
                user->setText(UserNo);
            if (auto *e = w->findChild<QLineEdit *>(QStringLiteral("edtPass")))
                e->setText(password);
            if (auto *e = w->findChild<QLineEdit *>(QStringLiteral("edtAddPass")))
                e->setText(QStringLiteral("ab12"));
            press(w, "btnOk");
        } else if (name == QLatin1String("TNewAcctDlg")) {
            if (auto *grid = w->findChild<QTableWidget *>(QStringLiteral("lstAcct")))
                for (int r = 0; r < grid->rowCount(); ++r) {
                    if (grid->item(r, 0)->text() != QStringLiteral("否"))
                        continue;
                    // A new account's name starts as its account number.
                    const QString number = grid->item(r, 1)->text();
                    mapped.append(number);
                    if (names.contains(number))
                        grid->item(r, 1)->setText(names.value(number));
                }
            press(w, "btnNext");
        } else if (name == QLatin1String("TNewAcctConfirmDlg"))
            press(w, "btnOK");
        else if (name == QLatin1String("TDlgSelDataRange")) {
            w->findChild<QDateEdit *>(QStringLiteral("edtBeginDate"))->setDate(begin);
            w->findChild<QDateEdit *>(QStringLiteral("edtEndDate"))->setDate(end);
            press(w, "btnOk");
        } else if (bankrun::BankRunTest::finishWizard(w))
            return;
        else if (auto *d = qobject_cast<QDialog *>(w))
            QTimer::singleShot(0, d, [d] { d->reject(); });
    }
    QTimer m_timer;
    int m_stuck = 0;
};

// A run of the plug-in through the host on the fixture book, against the stand-in bank.
class HaspelRunTest : public bankrun::BankRunTest
{
public:
    void SetUp() override
    {
        bankrun::BankRunTest::SetUp();
        if (HasFatalFailure())
            return;
        install(bankrun::HaspelLibrary);
        // The settings files of the user this test runs as: the bank's address, and pauses that let
        // the run finish at once (the loaded library reads them; nothing else can reach it).
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend");
        ASSERT_TRUE(QDir().mkpath(config));
        QSettings haspel(config + QStringLiteral("/Haspel.ini"), QSettings::IniFormat);
        haspel.setValue(QStringLiteral("Bank/Address"), bank.base());
        QSettings pacing(config + QStringLiteral("/PluginPacing.ini"), QSettings::IniFormat);
        for (const char *key : {"RequestPause", "AccountPause", "StatementPause"})
            pacing.setValue(QStringLiteral("Pacing/") + QLatin1String(key), 1);
    }

    bool run(int OptType, const QString &AcctNo = QString())
    {
        TPluginList list;
        EXPECT_GE(list.IndexOfId(HaspelId), 0);
        return list.RunPlugin(HaspelId, UserNo, AcctNo, QString(), OptType);
    }
    int acctId(const QString &Name) { return value(QStringLiteral("select ID from TBStdAcct where Name='%1'").arg(Name), QStringLiteral("ID")).toInt(); }
    double onlineBalance(int Acct)
    {
        return value(QStringLiteral("select OnlineBalance from TBAcctState where AcctID=%1").arg(Acct), QStringLiteral("OnlineBalance")).toDouble();
    }
    // The account's balance in the book: the sum of its statement lines.
    double bookBalance(int Acct)
    {
        return value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1").arg(Acct), QStringLiteral("S")).toDouble();
    }
    // A row count of each table a run may change.
    QList<int> tableCounts()
    {
        QList<int> n;
        for (const char *table : {"TBStdAcct", "TBAcctDetail", "TBAcctState", "TBAcctGroup", "TBAcctRelation", "TBTransaction",
                                  "TBStatement", "TBStdTransObject"})
            n.append(TemplateBookTest::count(QStringLiteral("from ") + QLatin1String(table)));
        return n;
    }

    ccbsite::StandInBank bank;
    PluginWindows windows;
};

// The same, after the accounts were created from the bank, the payroll account named "建行工资卡".
class HaspelCreatedRunTest : public HaspelRunTest
{
public:
    void SetUp() override
    {
        HaspelRunTest::SetUp();
        if (HasFatalFailure())
            return;
        windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
        ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
        payroll = acctId(QStringLiteral("建行工资卡"));
        ASSERT_GT(payroll, 0);
        windows.messages.clear();
        windows.seen.clear();
    }

    int payroll = 0;
};

} // namespace haspelrun
