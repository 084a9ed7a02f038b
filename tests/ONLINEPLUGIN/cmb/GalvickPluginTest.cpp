// The built libGalvick.so loaded the way the host loads it: its exports, and whole calls of DoOnline
// driven through the window's own controls, with the result imported into a book.
#include "../../exchange/ExchangeFixture.h"

#include "ExchangeXml.h"
#include "Gbk.h"
#include "ImportUt.h"
#include "PluginAbi.h"

#include <QApplication>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace galvickplugin_test {
namespace {

QString fixture(const char *Name) { return QStringLiteral(LARKSPEND_TEST_DATA "/files/") + QLatin1String(Name); }

// Loads the library for one test and answers its windows through their controls.
class TGalvick
{
public:
    TGalvick() : m_lib(QStringLiteral(LARKSPEND_GALVICK_PLUGIN))
    {
        m_loaded = m_lib.load();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
    }
    ~TGalvick() { m_lib.unload(); }

    bool loaded() const { return m_loaded; }
    template <typename F> F fn(const char *Name) { return reinterpret_cast<F>(m_lib.resolve(Name)); }

    // Runs DoOnline; the online window gets File on the file tab and is started (or cancelled).
    QByteArray run(const QByteArray &SysInfo, const QByteArray &ClientNo, const QByteArray &AcctNo, const QByteArray &AcctName,
                   int OptType)
    {
        const auto doOnline = fn<TDoOnlineFn>("DoOnline");
        if (!doOnline)
            return {};
        const TLoginInfo login{ClientNo.constData(), AcctNo.constData(), AcctName.constData()};
        m_timer.start();
        const char *result = doOnline(nullptr, &login, SysInfo.constData(), OptType);
        m_timer.stop();
        return QByteArray(result ? result : "");
    }

    QString File;
    bool CancelAfterRefusal = true;
    QStringList Boxes;
    QStringList Windows;

private:
    // Acts through queued clicks: a modal loop opened by a click must not run inside this tick.
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            Boxes << box->text();
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            return;
        }
        const QString name = w->objectName();
        if (Windows.isEmpty() || Windows.last() != name)
            Windows << name;
        if (name == QLatin1String("FrmOnline")) {
            auto *go = w->findChild<QPushButton *>(QStringLiteral("btnGO"));
            if (!m_started && go && go->isEnabled()) {
                m_started = true;
                w->findChild<QTabWidget *>(QStringLiteral("pcDataSource"))->setCurrentIndex(1);
                w->findChild<QLineEdit *>(QStringLiteral("edtFileName"))->setText(File);
                QTimer::singleShot(0, go, &QPushButton::click);
            } else if (m_started && CancelAfterRefusal && !Boxes.isEmpty())
                QTimer::singleShot(0, w->findChild<QPushButton *>(QStringLiteral("btnCancel")), &QPushButton::click);
        } else if (name == QLatin1String("TDlgSelDataRange") || name == QLatin1String("TNewAcctDlg")) {
            if (auto *ok = w->findChild<QPushButton *>(name == QLatin1String("TNewAcctDlg") ? QStringLiteral("btnNext")
                                                                                            : QStringLiteral("btnOk")))
                QTimer::singleShot(0, ok, &QPushButton::click);
        }
    }

    QLibrary m_lib;
    bool m_loaded = false;
    bool m_started = false;
    QTimer m_timer;
};

TEST(GalvickLibraryTest, ExportsDescribeTheBank)
{
    TGalvick lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.fn<TGetPluginTypeFn>("GetPluginType"));
    EXPECT_EQ(lib.fn<TGetPluginTypeFn>("GetPluginType")(), 1);
    EXPECT_EQ(lib.fn<TGetPluginIDFn>("GetPluginID")(), 2);
    EXPECT_DOUBLE_EQ(lib.fn<TGetPluginVerFn>("GetPluginVer")(), 4.32);
    EXPECT_EQ(gbk::decode(lib.fn<TGetPluginNameFn>("GetPluginName")()), QStringLiteral("中国招商银行"));
    TPlugInfoRec info{};
    lib.fn<TGetPlugInfoFn>("GetPlugInfo")(&info);
    EXPECT_EQ(info.ID, 2);
    EXPECT_EQ(info.PlugType, 1);
    EXPECT_EQ(gbk::decode(info.Name), QStringLiteral("中国招商银行"));
    // This bank names no institution list of its own.
    EXPECT_FALSE(lib.fn<TGetBranchListStrFn>("GetBranchListStr"));
}

class GalvickFileTest : public exchangetest::ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        // The pay card is the bank's online account 6225880000001111.
        native(QStringLiteral("UPDATE TBAcctDetail SET BankID=2, IsOnline=1, AcctNo='6225880000001111', "
                              "ClientNo='0755000123' WHERE AcctID=2"));
    }
    QByteArray sysInfo()
    {
        TExport exporter;
        return gbk::encode(exporter.BuildSysInfo());
    }
    int importResult(const QByteArray &Xml)
    {
        TImport importer;
        importer.SelectAllKinds();
        importer.PluginResult = true;
        return importer.ImportXml(Xml, nullptr);
    }
};

TEST_F(GalvickFileTest, AStatementFileUpdatesTheRequestedAccount)
{
    TGalvick lib;
    ASSERT_TRUE(lib.loaded());
    lib.File = fixture("statement.txt");
    const QByteArray result = lib.run(sysInfo(), "0755000123", "6225880000001111", gbk::encode(QStringLiteral("工资卡")), 4);
    EXPECT_TRUE(lib.Boxes.isEmpty()) << lib.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lib.Windows.contains(QStringLiteral("TDlgSelDataRange")));
    ASSERT_FALSE(result.isEmpty());
    TXmlDocument doc;
    ASSERT_TRUE(doc.FromBytes(result));
    ASSERT_EQ(importResult(result), 0) << templateBook.logText().toStdString();
    EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBTransaction where (AcctNo1 = 2 or AcctNo2 = 2) and FIID in ('0001','0002','0005','0007')")), 4);
    EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID in ('0003','0004','0006')")), 0);
    EXPECT_EQ(value(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = 2"), QStringLiteral("OnlineBalance")).toDouble(),
              2101.26);
}

TEST_F(GalvickFileTest, AFileOfAnotherKindIsRefusedAndTheWindowStaysOpen)
{
    TGalvick lib;
    ASSERT_TRUE(lib.loaded());
    lib.File = fixture("fxinfo.txt");
    const QByteArray result = lib.run(sysInfo(), "0755000123", "6225880000001111", gbk::encode(QStringLiteral("工资卡")), 4);
    EXPECT_EQ(lib.Boxes, QStringList{QStringLiteral("不是招商银行对账单文件")});
    // The window was still there to be cancelled: the result is the empty document.
    TXmlDocument doc;
    ASSERT_TRUE(doc.FromBytes(result));
    ASSERT_TRUE(doc.Root());
    EXPECT_EQ(doc.Root()->ChildCount(), 0);
}


} // namespace
} // namespace galvickplugin_test
