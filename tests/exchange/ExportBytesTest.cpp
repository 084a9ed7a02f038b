// The exporter's files byte for byte: a small book holding a row of every kind, incomes, expenses
// and transfers with awkward texts, a deleted account, an order with its allotment and a diary,
// exported four ways and compared with the files kept in expected/ (written by an exporter known
// to be right; they change only when the format does).
#include "ExchangeFixture.h"

#include "Subscription.h"

#include "Gbk.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace export_bytes_test {

using namespace exchangetest;

namespace {

class ExportBytesTest : public ExchangeTest
{
protected:
    void fillTransactions()
    {
        native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type, Address, Connect, Sex, Icon) VALUES "
                              "(11, '王喆', 1, '', '', 0, 0)"));
        // One plain row of every kind, as a damaged or hand-made book might hold them.
        for (int kind = 0; kind < 72; ++kind) {
            const int id = addTrans(kind, 45000, Cash, Bank, QStringLiteral("K%1").arg(kind));
            addLine(id, Cash, Meals, 1, -1, 0, 45000);
        }
        addIncExp(Cash, Windfall, 1234.5678, 45000.75, QStringLiteral("工资\r\n奖金 <&\"'>\t\x01尾"), Person);
        addIncExp(Dollars, Meals, -0.0001, 45001, QStringLiteral("ASCII <a & b>"), 11);
        addIncExp(Bank, Meals, -99999999.99, 45002, QStringLiteral("镕"));
        addIncExp(Cash, Meals, -12.3, 45002.25, QStringLiteral("午餐"));
        addIncExp(Cash, Meals, -12.3, 45003, QStringLiteral("午餐"));
        addIncomeOfALostAccount(45003);
        addTrans(1, 45004, Cash, 0, QStringLiteral("没有明细"));
        addTransfers(45005);
        TFundOrderBuy order;
        order.SecuAcct = Funds;
        order.CashAcct = Cash;
        order.ObjectID = Fund;
        order.Quantity = Currency::fromUnits(1000);
        order.SetAmount(Currency::fromUnits(1000));
        order.TDate = 45006;
        ASSERT_TRUE(order.Save());
        TFundMarkBuyOperat allot;
        ASSERT_TRUE(allot.Load(order.ID));
        allot.TDate = 45007;
        allot.AllotObjectID = Fund;
        allot.AllotPrice = Currency::fromUnits(1);
        allot.AllotQuantity = Currency::fromUnits(900);
        allot.AllotAmount = Currency::fromUnits(900);
        allot.RefundAmount = Currency::fromUnits(100);
        ASSERT_TRUE(allot.Save());
        native(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('日记', 45000)"));
    }

    static QByteArray expected(const QString &Name)
    {
        QFile file(QStringLiteral(EXCHANGE_EXPECTED_DIR "/") + Name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The first line where the two differ, for the message of a failure.
    static QString firstDifference(const QByteArray &Written, const QByteArray &Expected)
    {
        const QList<QByteArray> a = Written.split('\n'), b = Expected.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                return QStringLiteral("line %1: written \"%2\", expected \"%3\"")
                    .arg(i + 1)
                    .arg(gbk::decode(a.value(i)).trimmed(), gbk::decode(b.value(i)).trimmed());
        return QString();
    }
};

TEST_F(ExportBytesTest, TheFilesAreThoseKept)
{
    fillTransactions();
    if (HasFatalFailure())
        return;
    const std::vector<std::pair<const char *, std::function<void(TExport &)>>> cases = {
        {"every-kind.xml", [](TExport &) {}},
        {"transactions-only.xml", [](TExport &E) { E.DataKinds = 1u << ekTransInfo; }},
        {"one-account.xml", [](TExport &E) { E.AcctFilter = Cash; }},
        {"some-days.xml",
         [](TExport &E) {
             E.DataKinds = 1u << ekTransInfo;
             E.BeginDate = 45001;
             E.EndDate = 45006;
         }},
    };
    // The transactions kept with the document, sent to the file in the smallest pieces (the
    // records they name that go before them begin the file again), and in the pieces of a real
    // export (this list stays in memory).
    for (const qsizetype piece : {qsizetype(0), qsizetype(1), TExport().StreamPiece})
        for (const auto &[name, setup] : cases) {
            ASSERT_EQ(exportWith([&, setup = setup](TExport &E) {
                          E.StreamPiece = piece;
                          setup(E);
                      }),
                      0)
                << name;
            const QByteArray kept = expected(QString::fromLatin1(name));
            ASSERT_FALSE(kept.isEmpty()) << name;
            EXPECT_TRUE(bytes == kept) << name << " in pieces of " << piece << ": "
                                       << firstDifference(bytes, kept).toStdString();
        }
}

} // namespace
} // namespace export_bytes_test
