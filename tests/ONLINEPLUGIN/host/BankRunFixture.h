#pragma once
// What the bank runs share: the exchange tests' fixture book on a scratch installation, with the built
// bank plug-ins copied into its plug-in folder the way an installation holds them.
#include "ExchangeFixture.h"

#include "CashRegister.h"
#include "UNewOnlineBankAcct.h"
#include "WizardCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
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

#include <utility>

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
        // short enough for the stand-in banks, which answer at once.
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend");
        ASSERT_TRUE(QDir().mkpath(config));
        QSettings pacing(config + QStringLiteral("/PluginPacing.ini"), QSettings::IniFormat);
        for (const auto &[key, value] : {std::pair{"CheckInterval", 50}, {"PageInterval", 50}, {"KeyPause", 1},
                                         {"LockPoll", 10}, {"RequestPause", 1}, {"AccountPause", 1},
                                         {"StatementPause", 1}})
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
