#include "BenchBook.h"

#include "ErrProcess.h"
#include "TransType.h"

#include "JetConnection.h"
#include "JetDate.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

void copyWritable(const QString &From, const QString &To)
{
    if (!QFile::copy(From, To) || !QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(From, To).toStdString());
}

} // namespace

BenchBook::BenchBook(const QString &Name, Origin From)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    file = m_dir.filePath(Name);
    if (From == FromTemplate)
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), file);
}

BenchBook::~BenchBook()
{
    if (CurrentConnection == &connection)
        CurrentConnection = nullptr;
    connection.Close();
}

QString BenchBook::copyData(const QString &Name)
{
    const QString copy = m_dir.filePath(Name);
    copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/") + Name, copy);
    return copy;
}

void BenchBook::open()
{
    QFile marker(m_dir.filePath(QStringLiteral("ls.mdw")));
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the installation marker");
    marker.close();
    TErrProcess::SetLogFolder(m_dir.path());
    SetDBProgramPath(m_dir.path());
    connection.SetDatabase(file);
    connection.Open();
    CurrentConnection = &connection;
}

int benchSize(const char *Name, int Default)
{
    if (const char *n = std::getenv(Name))
        return std::max(1, std::atoi(n));
    return Default;
}

double median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

qint64 FillGeneratedBook(const QString &File, int Transactions)
{
    qint64 count = 0;
    const QString &file = File;
    jet::Connection db;
    db.open(file);
    jet::Transaction unit(db);
    jet::Statement acct = db.prepare(
        QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (?1, ?2, ?3, ?4)"));
    for (int a = 1; a <= GeneratedAccounts; ++a) {
        acct.bindInt(1, a);
        acct.bindText(2, QStringLiteral("账户%1").arg(a));
        acct.bindInt(3, a > 25 ? 8 : 2);
        acct.bindInt(4, a % 5 == 0 && a <= 25 ? 2 : 1);
        acct.run();
        acct.reset();
    }
    jet::Statement object = db.prepare(
        QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 3, ?2)"));
    for (int i = 0; i < GeneratedSecurities; ++i) {
        object.bindInt(1, GeneratedFirstSecurity + i);
        object.bindText(2, QStringLiteral("证券%1").arg(i) + QChar(4) + QString::number(600000 + i));
        object.run();
        object.reset();
    }
    jet::Statement header = db.prepare(QStringLiteral(
        "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1) VALUES (?1, ?2, ?3, ?4, ?5)"));
    jet::Statement line = db.prepare(
        QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, "
                       "TransDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double cost,
                       double date) {
        line.bindInt(1, id);
        line.bindInt(2, acctID);
        line.bindInt(3, category);
        line.bindInt(4, objectID);
        line.bindDouble(5, amount);
        line.bindDouble(6, cost);
        line.bindDouble(7, date);
        line.run();
        line.reset();
        ++count;
    };
    const int transactions = Transactions;
    const double today = jetdate::today();
    for (int t = 1; t <= transactions; ++t) {
        const double date = today - 3650 + double(t) * 3680 / transactions;
        const int a = 1 + t * 7 % GeneratedAccounts;
        const double amount = double(t * 7919 % 1000000) / 100.0;
        const bool deal = a > 25;
        const int currency = a % 5 == 0 && !deal ? 2 : 1;
        header.bindInt(1, deal ? TTT_StockBuy : (t % 3 ? TTT_Exp : TTT_Inc));
        header.bindDouble(2, date);
        header.bindInt(3, deal ? 20 : 100 + t % 50);
        header.bindInt(4, a);
        header.bindDouble(5, amount);
        header.run();
        header.reset();
        const qint64 id = db.lastInsertRowId();
        if (deal) {
            const double quantity = (t % 2 ? 100 : -100);
            addLine(id, a, 20, GeneratedFirstSecurity + t / GeneratedAccounts % GeneratedSecurities, quantity, quantity > 0 ? amount : -amount / 2, date);
            addLine(id, a, 20, 1, quantity > 0 ? -amount : amount, 0, date);
            addLine(id, -1, 25, 1, 5, 0, date);
        } else {
            const double sign = t % 3 ? -1 : 1;
            addLine(id, a, 100 + t % 50, currency, sign * amount, 0, date);
            addLine(id, -1, 100 + t % 50, currency, -sign * amount * 0.75, 0, date);
            addLine(id, -a, 100 + t % 50, currency, -sign * amount * 0.25, 0, date);
        }
    }
    unit.commit();

    return count;
}
