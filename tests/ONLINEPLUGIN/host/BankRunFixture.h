#pragma once
// What the bank runs share: the exchange tests' fixture book on a scratch installation, with the built
// bank plug-ins copied into its plug-in folder the way an installation holds them.
#include "ExchangeFixture.h"

#include "CashRegister.h"
#include "Currency.h"
#include "IncExp.h"
#include "UNewOnlineBankAcct.h"
#include "WizardCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace bankrun {

inline const QString FerrowLibrary = QStringLiteral(LARKSPEND_FERROW_PLUGIN);
inline const QString GalvickLibrary = QStringLiteral(LARKSPEND_GALVICK_PLUGIN);
inline const QString HaspelLibrary = QStringLiteral(LARKSPEND_HASPEL_PLUGIN);

// Gives a plug-in's window (object name Window) the statement file on its "文件导入" tab and starts it;
// takes the date-range dialog's default; message boxes are noted and closed.
class FileUser : public QObject
{
public:
    FileUser(const QString &File, const QString &Window) : m_file(File), m_window(Window)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }
    QStringList Boxes;

private:
    void look()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            Boxes.append(box->text());
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            return;
        }
        if (w->objectName() == QLatin1String("TDlgSelDataRange") && !m_ranged.contains(w)) {
            m_ranged << w;
            if (auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("btnOk")))
                QTimer::singleShot(0, ok, &QAbstractButton::click);
            return;
        }
        if (w->objectName() != m_window || m_started)
            return;
        m_started = true;
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pcDataSource"));
        tabs->setCurrentWidget(w->findChild<QWidget *>(QStringLiteral("tsFile")));
        w->findChild<QLineEdit *>(QStringLiteral("edtFileName"))->setText(m_file);
        QTimer::singleShot(0, w->findChild<QAbstractButton *>(QStringLiteral("btnGO")), &QAbstractButton::click);
    }
    QString m_file;
    QString m_window;
    QTimer m_timer;
    bool m_started = false;
    QList<QObject *> m_ranged;
};

// The ways every bank's table reads a statement not whole: one of its three rows printed on no real day
// (at the start, in the middle, at the end), the page after the first not answered in time, or "退 出"
// while that page waits.
struct TNotWhole
{
    const char *what;
    int badRow; // -1: none
    bool held;  // the page after the first waits
    bool cancel;
};
inline const std::vector<TNotWhole> &NotWholeCases()
{
    static const std::vector<TNotWhole> cases = {
        {"an unreadable row at the start", 0, false, false}, {"an unreadable row in the middle", 1, false, false},
        {"an unreadable row at the end", 2, false, false},   {"a time-out after the first page", -1, true, false},
        {"退 出 after the first page", -1, true, true},
    };
    return cases;
}

class BankRunTest : public exchangetest::ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        pluginDir = settings->GetPluginPath();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        // The loaded library cannot be reached from here: its waits come from the user's pacing file,
        // short enough for the stand-in banks, which answer at once; the engine's answers to the page
        // scripts come late on a busy machine, and their guard is no wall time for a test.
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend");
        ASSERT_TRUE(QDir().mkpath(config));
        QSettings pacing(config + QStringLiteral("/PluginPacing.ini"), QSettings::IniFormat);
        for (const auto &[key, value] : {std::pair{"CheckInterval", 50}, {"PageInterval", 50}, {"KeyPause", 1},
                                         {"LockPoll", 10}, {"RequestPause", 1}, {"AccountPause", 1},
                                         {"StatementPause", 1}, {"ScriptTimeout", 120000}})
            pacing.setValue(QStringLiteral("Pacing/") + QLatin1String(key), value);
    }

public:
    // Copies a built plug-in into the plug-in folder under its own file name, mode 755.
    QString install(const QString &Library)
    {
        const QString target = QDir(pluginDir).filePath(QFileInfo(Library).fileName());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Library, target)) << Library.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        return target;
    }

    QString pluginDir;

    // What a run may change in the book, as text: the row counts of the tables of accounts, groups,
    // transactions and objects, every transaction (day, accounts, amount, marker, text) and every
    // account's online state.
    QString bookText()
    {
        QStringList out;
        for (const char *table : {"TBStdAcct", "TBAcctDetail", "TBAcctState", "TBAcctGroup", "TBAcctRelation", "TBTransaction",
                                  "TBStatement", "TBStdTransObject", "TBCurrency"})
            out << QString::number(TemplateBookTest::count(QStringLiteral("from ") + QLatin1String(table)));
        jet::Connection &db = *conn.GetConnection();
        out << testenv::rowsText(db, QStringLiteral("select ID, TDate, AcctNo1, AcctNo2, Sum1, FIID, Description from TBTransaction "
                                                    "order by ID"));
        out << testenv::rowsText(db, QStringLiteral("select * from TBAcctState order by AcctID"));
        return out.join(QLatin1Char('\n'));
    }
    // The files of the book's folder, each with the hash of its bytes; the log's shared-memory index
    // is left out (the database's working memory, which every read touches).
    QStringList bookFiles() const
    {
        QStringList out;
        for (const QFileInfo &f : QFileInfo(templateBook.file()).dir().entryInfoList(QDir::Files, QDir::Name))
            if (!f.fileName().endsWith(QLatin1String("-shm")))
                out << f.fileName() + QLatin1Char(' ')
                           + QString::fromLatin1(QCryptographicHash::hash(testenv::readAll(f.filePath()), QCryptographicHash::Sha256).toHex());
        return out;
    }
    // An account's transactions as a download leaves them (day, kind, marker, text and amount of each
    // line), and its online balance.
    QString accountState(int Acct)
    {
        jet::Connection &db = *conn.GetConnection();
        return testenv::rowsText(db, QStringLiteral("select t.TDate, t.TransType, t.FIID, t.Description, round(s.Amount, 2) from "
                                                    "TBTransaction t join TBStatement s on s.TransID = t.ID where s.AcctID = %1 "
                                                    "order by 1, 2, 3, 4, 5")
                                         .arg(Acct))
               + testenv::rowsText(db, QStringLiteral("select round(OnlineBalance, 2) from TBAcctState where AcctID = %1").arg(Acct));
    }
    // The book as a run found it: its rows as text and its files' bytes.
    struct TBookNow
    {
        QString text;
        QStringList files;
    };
    TBookNow bookNow() { return {bookText(), bookFiles()}; }
    // The book is as Before, byte for byte, and the import said nothing.
    void expectUntouched(const TBookNow &Before)
    {
        EXPECT_EQ(bookText(), Before.text);
        EXPECT_EQ(bookFiles(), Before.files);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    }
    // Runs Body on the book as it is, then undoes what Body wrote: the cases of a table start alike.
    void thenUndone(const std::function<void()> &Body)
    {
        native(QStringLiteral("SAVEPOINT thenundone"));
        Body();
        native(QStringLiteral("ROLLBACK TO thenundone"));
        native(QStringLiteral("RELEASE thenundone"));
    }
    // A figure as a page prints it ("1,000.00"; empty: 0).
    static Currency figure(const char *Text) { return Currency::fromDouble(QString::fromUtf8(Text).remove(QLatin1Char(',')).toDouble()); }
    // What the import says after the lines of what was not read of an account's statement: the account
    // Name was brought to the bank's balance Bank by an adjustment of Carried dated today. On an account
    // the book had no balance of before the statement's first day Before ("2006-03-01"; "-": the
    // account held no row at all), that adjustment carries the balance before it too.
    static QString adjustedText(const QString &Name, double Bank, Currency Carried, const QString &Before = QString())
    {
        const QLocale grouped(QLocale::English);
        const QString carried = Before.isEmpty()       ? QStringLiteral("没有导入的交易")
                                : Before == QLatin1String("-") ? QStringLiteral("账户原有的余额和没有导入的交易")
                                                               : Before + QStringLiteral("之前的余额和没有导入的交易");
        return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3由%4的一笔“联网余额调整”补足，金额为%5元。")
            .arg(Name, grouped.toString(Bank, 'f', 2), carried, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                 (Carried > Currency() ? QStringLiteral("+") : QString()) + grouped.toString(Carried.toDouble(), 'f', 2));
    }
    // What the import says when the adjustment may carry rows not read or a row the book holds twice,
    // named before it (Before as for adjustedText).
    static QString doubtedText(const QString &Name, double Bank, Currency Carried, const QString &Before = QString())
    {
        const QLocale grouped(QLocale::English);
        const QString carried = Before.isEmpty() ? QStringLiteral("没有导入的交易") : Before + QStringLiteral("之前的余额和没有导入的交易");
        return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为%4元；差额可能是%5，"
                              "也可能是上面所列相同的交易重复记下了，请核对。")
            .arg(Name, grouped.toString(Bank, 'f', 2), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                 (Carried > Currency() ? QStringLiteral("+") : QString()) + grouped.toString(Carried.toDouble(), 'f', 2), carried);
    }
    // What the import says after those lines when the rows the book holds already make the bank's
    // balance Bank: no adjustment.
    static QString agreedText(const QString &Name, double Bank)
    {
        return QStringLiteral("账户“%1”的余额与网银余额%2元一致，没有做“联网余额调整”。").arg(Name, QLocale(QLocale::English).toString(Bank, 'f', 2));
    }
    // What the import says of the balance when the account's one online adjustment stands as an
    // earlier whole download left it.
    QString onlineSaid(int Acct, const QString &Name, double Bank)
    {
        const Currency carried = Currency::fromDouble(
            testenv::rowsText(*conn.GetConnection(), QStringLiteral("select coalesce(round(sum(s.Amount), 2), 0) from TBStatement s join "
                                                                    "TBTransaction t on t.ID = s.TransID where s.AcctID = %1 and "
                                                                    "t.FIID = 'OnlineBalaAdjust'")
                                                         .arg(Acct))
                .trimmed()
                .toDouble());
        return carried.isZero() ? agreedText(Name, Bank) : adjustedText(Name, Bank, carried);
    }
    // A payment of 100.00 from Acct three days after today, entered as the user enters one.
    void payLater(int Acct)
    {
        TIncExp payment;
        payment.SetAcctID(Acct);
        payment.SetCategory(exchangetest::Meals);
        payment.SetSum(Currency::fromUnits(100));
        payment.TDate = jetdate::today() + 3;
        ASSERT_TRUE(payment.Save());
    }
    // The account's balance at the end of today, and after every row.
    std::pair<double, double> balancesTodayAndAfter(int Acct)
    {
        const auto sum = [&](TDateTime Before) {
            return std::round(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1 and TransDate<%2").arg(Acct).arg(Before),
                                    QStringLiteral("B"))
                                  .toDouble()
                              * 100)
                   / 100;
        };
        return {sum(jetdate::today() + 1), sum(jetdate::today() + 365)};
    }
    // The account's window adjustments dated after its first row of the bank: an adjustment at a
    // statement's end that brings back the book's old balance for the online one to undo.
    int closingAdjustments(int Acct)
    {
        return testenv::TemplateBookTest::count(
            QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'BalaAdjust' and TDate > (select min(TDate) "
                           "from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and coalesce(FIID, '') not like '%%BalaAdjust')")
                .arg(Acct));
    }
    // The days of the account's online adjustments (as day numbers).
    QString onlineAdjustmentDays(int Acct)
    {
        return testenv::rowsText(*conn.GetConnection(), QStringLiteral("select distinct cast(t.TDate as integer) from TBTransaction t join "
                                                                       "TBStatement s on s.TransID = t.ID where s.AcctID = %1 and "
                                                                       "t.FIID = 'OnlineBalaAdjust'")
                                                            .arg(Acct));
    }
    // Presses "退 出" of the plug-in's window Window (by object name) as the user does.
    static void pressExit(const QString &Window)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == Window && w->isVisible())
                if (auto *exit = w->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                    QMetaObject::invokeMethod(exit, "click", Qt::QueuedConnection);
    }

    // Finishes the online-bank wizard when W is it: the wizard then runs the chosen plug-in.
    static bool finishWizard(QWidget *W)
    {
        auto *wizard = qobject_cast<TNewOnlineBankAcct *>(W);
        if (!wizard)
            return false;
        QAbstractButton *finish = wizard->WizardCtrl()->NextButton();
        QTimer::singleShot(0, finish, [finish] { finish->click(); });
        return true;
    }
    // The account's register, shown as the user opens it, and its "下载交易信息" pressed; the name of
    // the bank its online panel shows.
    QString downloadFromRegister(int Acct)
    {
        registers::TCashRegisterFm page;
        page.PageId = Acct;
        page.resize(900, 600);
        page.show();
        page.RefreshData();
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.PnNet->isVisible()) << "the online panel";
        const QString bank = page.lbBankName->text();
        page.RzOnLine->click();
        return bank;
    }
};

// The pacing file of this test's user with Key set to Ms (the plug-in reads it again when it changes).
inline void setPacing(const char *Key, int Ms)
{
    QSettings pacing(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/PluginPacing.ini"),
                     QSettings::IniFormat);
    pacing.setValue(QStringLiteral("Pacing/") + QLatin1String(Key), Ms);
    pacing.sync();
}

} // namespace bankrun
