#include "ClosingPrices.h"

#include "BookUnit.h"
#include "ReplyNumbers.h"

#include "DBAccess.h"
#include "DicList.h"
#include "ErrProcess.h"
#include "Price.h"
#include "PriceMemory.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include <memory>

namespace market {

namespace {

bool startsAtSecond(const QString &Code, const QString &Part) { return Code.indexOf(Part) == 1; }

QString plainDecimalOrEmpty(const QString &Text) { return Text.trimmed(); }

bool priceTextOk(const QString &Text) { return Text.trimmed().isEmpty() || IsPlainDecimal(Text); }

struct TBookEntry
{
    int ID = 0;
    QString Name;
    int Type = 0;
    bool Matched = false;
};

// The price as ten-thousandths (0 when empty).
qint64 priceOf(const QString &Text)
{
    qint64 v = 0;
    return ReadTenThousandths(Text, v) ? v : 0;
}

// The stored prices of a day: code (lower case) to ten-thousandths.
QHash<QString, qint64> storedPrices(TDateTime Day, int ObjType)
{
    QHash<QString, qint64> prices;
    TLsQuery q;
    q.SetConnection(CurrentConnection);
    if (!q.OpenSQL(QStringLiteral("select SecuCode,Price from TBSecuPrice where PriceDate=#%1# and ObjType=%2")
                       .arg(jetdate::formatDate(Day))
                       .arg(ObjType)))
        return prices;
    for (; !q.Eof(); q.Next()) {
        const Currency price = q.FieldByName("Price")->AsCurrency();
        prices.insert(q.FieldByName("SecuCode")->AsString().trimmed().toLower(), price.raw);
    }
    q.Close();
    return prices;
}

std::unique_ptr<TPrice> priceOfType(int SecuType)
{
    if (SecuType == 3 || SecuType == 4)
        return std::make_unique<TBondprice>();
    if (SecuType == 7 || SecuType == 9)
        return std::make_unique<TSecuritiesPrice_SB>();
    if (SecuType == 8 || SecuType == 10)
        return std::make_unique<TSecuritiesPrice_HB>();
    return std::make_unique<TPrice>();
}

// A name compared as the object stores it: cut to its limit.
bool sameStoredName(const QString &Stored, const QString &Name, int Limit)
{
    return Stored.trimmed().compare(SafeCopy(Name.trimmed(), 1, Limit), Qt::CaseInsensitive) == 0;
}

TApplyResult failed()
{
    TApplyResult r;
    r.Failed = true;
    return r;
}

} // namespace

int SecuTypeOfKinds(bool Shenzhen, const QString &LB1, const QString &LB2)
{
    const auto pick = [Shenzhen](int Sz, int Sh) { return Shenzhen ? Sz : Sh; };
    if (LB1 == QLatin1String("1"))
        return pick(5, 6);
    if (LB1 == QLatin1String("2"))
        return pick(3, 4);
    if (LB1 == QLatin1String("3")) {
        if (LB2 == QLatin1String("1"))
            return pick(1, 2);
        if (LB2 == QLatin1String("2"))
            return pick(7, 8);
        if (LB2 == QLatin1String("11"))
            return pick(5, 6);
        return -1;
    }
    return 0;
}

int SecuTypeOfCode(const QString &Code)
{
    if (Code.startsWith(QLatin1Char('8'))) {
        if (Code == QLatin1String("8399001"))
            return 0;
        for (const char *p : {"184", "174"})
            if (startsAtSecond(Code, QString::fromLatin1(p)))
                return 5;
        for (const char *p : {"10", "11", "12", "13"})
            if (startsAtSecond(Code, QString::fromLatin1(p)))
                return 3;
        for (const char *p : {"200", "280"})
            if (startsAtSecond(Code, QString::fromLatin1(p)))
                return 7;
        return 1;
    }
    if (Code == QLatin1String("7000001"))
        return 0;
    for (const char *p : {"500", "5505"})
        if (startsAtSecond(Code, QString::fromLatin1(p)))
            return 6;
    if (startsAtSecond(Code, QStringLiteral("900")))
        return 8;
    for (const char *p : {"01", "00", "100", "11", "12"})
        if (startsAtSecond(Code, QString::fromLatin1(p)))
            return 4;
    return 2;
}

int SecuRecordCount(const TReplyDocument &Document) { return Document.Count(QStringLiteral("SPJ")); }
int FundRecordCount(const TReplyDocument &Document) { return Document.Count(QStringLiteral("TBOPENFUNDNETVALUE")); }

bool ReadSecuPriceReply(const TReplyDocument &Document, TPriceLines &Lines)
{
    Lines = TPriceLines();
    bool severalDays = false;
    Lines.DayText = Document.PathText({QStringLiteral("string"), QStringLiteral("PRICE"), QStringLiteral("TBDATE"),
                                       QStringLiteral("DATE")},
                                      &severalDays);
    if (severalDays)
        return false;
    for (const TReplyRecord &r : Document.Records(QStringLiteral("SPJ"))) {
        const QString code = r.Field(QStringLiteral("DM"));
        const QString price = plainDecimalOrEmpty(r.Field(QStringLiteral("JG")));
        if (!IsAsciiCode(code, 6, 6) || !priceTextOk(price))
            return Lines = TPriceLines(), false;
        const bool shenzhen = r.Field(QStringLiteral("CS")) == QLatin1String("1");
        TPriceLine line;
        line.Code = (shenzhen ? QStringLiteral("8") : QStringLiteral("7")) + code;
        line.Name = r.Field(QStringLiteral("JC"));
        line.Price = price;
        line.Type = SecuTypeOfKinds(shenzhen, r.Field(QStringLiteral("LB1")), r.Field(QStringLiteral("LB2")));
        line.HasType = true;
        Lines.Lines.append(line);
    }
    return true;
}

bool ReadFundValueReply(const TReplyDocument &Document, TPriceLines &Lines)
{
    Lines = TPriceLines();
    bool severalDays = false;
    Lines.DayText = Document.PathText({QStringLiteral("string"), QStringLiteral("OPENFUNDNETVALUE"),
                                       QStringLiteral("TBDATE"), QStringLiteral("DATE")},
                                      &severalDays);
    if (severalDays)
        return false;
    for (const TReplyRecord &r : Document.Records(QStringLiteral("TBOPENFUNDNETVALUE"))) {
        const QString code = r.Field(QStringLiteral("CoDe"));
        const QString value = plainDecimalOrEmpty(r.Field(QStringLiteral("FUNDPERNETVALUE")));
        if ((!code.isEmpty() && !IsAsciiCode(code, 1, 10)) || !priceTextOk(value))
            return Lines = TPriceLines(), false;
        TPriceLine line;
        line.Code = code;
        line.Name = r.Field(QStringLiteral("SHORTNAME"));
        line.Price = value;
        Lines.Lines.append(line);
    }
    return true;
}

bool ReadPriceFileText(const QString &Text, TPriceLines &Lines)
{
    Lines = TPriceLines();
    QStringList rows = Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (rows.isEmpty())
        return false;
    QStringList header;
    SplitText(QStringLiteral(","), rows.takeFirst(), header);
    if (header.isEmpty() || header.first().trimmed().toLower() != QLatin1String("date"))
        return false;
    Lines.DayText = header.value(1).trimmed();
    for (const QString &row : rows) {
        QStringList fields;
        SplitText(QStringLiteral(","), row, fields);
        for (QString &f : fields)
            f = f.trimmed();
        if (fields.size() != 3 && fields.size() != 4)
            continue;
        TPriceLine line;
        line.Code = fields.at(0);
        line.Name = fields.at(1);
        line.Price = fields.at(2);
        if (line.Code.size() != 7 || line.Name.isEmpty())
            continue;
        if (!(line.Code.startsWith(QLatin1Char('7')) || line.Code.startsWith(QLatin1Char('8')))
            || !IsAsciiCode(line.Code, 7, 7) || !priceTextOk(line.Price))
            return Lines = TPriceLines(), false;
        if (fields.size() == 4) {
            int type = 1;
            if (!ReadWholeNumber(fields.at(3), type))
                type = 1;
            line.Type = type >= 0 && type <= 11 ? type : -1;
            line.HasType = true;
        }
        Lines.Lines.append(line);
    }
    return true;
}

TDateTime PriceDay(const TPriceLines &Lines, TDateTime Day)
{
    if (Day > 0)
        return std::trunc(Day);
    const TDateTime sent = ParseLeadingDate(Lines.DayText);
    return IsValidDate(sent) ? std::trunc(sent) : std::trunc(jetdate::today());
}

TApplyResult ApplySecuPrices(const TPriceLines &Lines, TDateTime Day, bool OnlyHeld, const TRunContext &Context)
{
    TApplyResult result;
    if (Context.Aborted())
        return result;
    const int count = int(Lines.Lines.size());
    Context.ShowProgress(true);
    Context.Progress(0, count);
    Context.Log(QStringLiteral("开始更新证券价格(共%1条记录)").arg(count));

    QHash<QString, TBookEntry> book;
    int unmatched = 0;
    {
        TDicList list;
        const bool opened = OnlyHeld ? list.OpenHeldSecurities() : list.OpenObjectMaster(3, 0);
        if (opened)
            for (; !list.Query->Eof(); list.Query->Next()) {
                TBookEntry e{list.Query->FieldByName("TransObjID")->AsInteger(),
                             list.Query->FieldByName("SecuName")->AsString(),
                             list.Query->FieldByName("SecuType")->AsInteger(), false};
                const QString key = list.Query->FieldByName("SecuCode")->AsString().trimmed().toLower();
                if (!book.contains(key))
                    book.insert(key, e);
            }
        list.Query->Close();
        if (OnlyHeld && list.Query->OpenSQL(QStringLiteral(
                            "select TransObjID,SecuCode,SecuName,SecuType from TBSecurities where SecuCode in (\"399001\",\"1A0001\")"))) {
            for (; !list.Query->Eof(); list.Query->Next()) {
                const QString key = list.Query->FieldByName("SecuCode")->AsString().trimmed().toLower();
                if (!book.contains(key))
                    book.insert(key, {list.Query->FieldByName("TransObjID")->AsInteger(),
                                      list.Query->FieldByName("SecuName")->AsString(),
                                      list.Query->FieldByName("SecuType")->AsInteger(), false});
            }
            list.Query->Close();
        }
        unmatched = int(book.size());
    }
    const TDateTime day = PriceDay(Lines, Day);
    QHash<QString, qint64> stored = storedPrices(day, 3);

    QSet<QString> seen;
    TApplyUnit unit;
    if (!unit.Started())
        return failed();
    for (int i = 0; i < count; ++i) {
        if (OnlyHeld && unmatched == 0)
            break;
        Context.Progress(i, count);
        if (Context.Aborted()) {
            unit.Rollback();
            return TApplyResult();
        }
        const TPriceLine &line = Lines.Lines.at(i);
        const QString code7 = line.Code.trimmed();
        const QString name = line.Name.trimmed();
        if (code7.size() != 7 || name.isEmpty())
            continue;
        bool numeric = false;
        const int value = code7.toInt(&numeric);
        if (numeric && value > 7000000 && value < 7000014)
            continue;
        const QString code = code7.mid(1);
        const QString key = code.toLower();
        // Of two lines for one code the first holds: a later one neither renames nor reprices.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        auto found = book.find(key);
        if (found == book.end() && OnlyHeld)
            continue;
        try {
            if (found != book.end()) {
                if (!found->Matched) {
                    found->Matched = true;
                    --unmatched;
                }
                TSecuritiesObj probe;
                if (!sameStoredName(found->Name, name, probe.NameLimit)) {
                    TSecuritiesObj security;
                    if (!security.Load(found->ID))
                        return unit.Rollback(), failed();
                    security.SecuName = name;
                    if (!security.Save())
                        return unit.Rollback(), failed();
                    found->Name = security.SecuName;
                }
            } else {
                const int type = line.HasType ? line.Type : SecuTypeOfCode(code7);
                if (type < 0)
                    continue;
                Context.Log(QStringLiteral("添加新证券：%1 %2").arg(code, name));
                TSecuritiesObj security;
                security.SecuName = name;
                security.SecuCode = code;
                security.SecuType = type;
                if (!security.Save())
                    return unit.Rollback(), failed();
                ++result.Added;
                found = book.insert(key, {security.ID, security.SecuName, type, true});
            }
            const qint64 price = priceOf(line.Price);
            const auto old = stored.constFind(key);
            if (price > 0 && (old == stored.constEnd() || *old != price)) {
                std::unique_ptr<TPrice> p = priceOfType(found->Type);
                p->PriceDate = day;
                p->ObjectID = found->ID;
                p->MessureQuant = Currency::fromRaw(price);
                if (!p->SaveSecuPrice(3, code, old == stored.constEnd()))
                    return unit.Rollback(), failed();
                stored.insert(key, price);
                ++result.Saved;
            }
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("market.ApplySecuPrices"));
            unit.Rollback();
            return failed();
        }
    }
    if (Context.Aborted()) {
        unit.Rollback();
        return TApplyResult();
    }
    if (!unit.Commit())
        return failed();
    if ((result.Saved > 0 || result.Added > 0) && PriceMemory)
        PriceMemory->Load();
    return result;
}

TApplyResult ApplyFundValues(const TPriceLines &Lines, TDateTime Day, const TRunContext &Context)
{
    TApplyResult result;
    if (Context.Aborted())
        return result;
    const int count = int(Lines.Lines.size());
    Context.ShowProgress(count > 10);
    Context.Log(QStringLiteral("开始更新基金净值(共%1条记录)").arg(count));

    QHash<QString, TBookEntry> book;
    {
        TDicList list;
        if (list.OpenObjectMaster(4, 0))
            for (; !list.Query->Eof(); list.Query->Next()) {
                const QString key = list.Query->FieldByName("Code")->AsString().trimmed().toLower();
                if (!book.contains(key))
                    book.insert(key, {list.Query->FieldByName("TransObjID")->AsInteger(),
                                      list.Query->FieldByName("ShortName")->AsString(), 0, false});
            }
        list.Query->Close();
    }
    const TDateTime day = PriceDay(Lines, Day);
    QHash<QString, qint64> stored = storedPrices(day, 4);

    QSet<QString> seen;
    TApplyUnit unit;
    if (!unit.Started())
        return failed();
    for (int i = 0; i < count; ++i) {
        Context.Progress(i, count);
        if (Context.Aborted()) {
            unit.Rollback();
            return TApplyResult();
        }
        const TPriceLine &line = Lines.Lines.at(i);
        const QString code = line.Code.trimmed();
        const QString name = line.Name.trimmed();
        if (code.isEmpty() || name.isEmpty() || line.Price.trimmed().isEmpty())
            continue;
        const QString key = code.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        auto found = book.find(key);
        try {
            if (found == book.end()) {
                Context.Log(QStringLiteral("添加新基金：%1 %2").arg(code, name));
                TOpenFundObj fund;
                fund.Code = code;
                fund.ShortName = name;
                fund.FullName = name;
                if (!fund.Save())
                    return unit.Rollback(), failed();
                ++result.Added;
                found = book.insert(key, {fund.ID, fund.ShortName, 0, true});
            } else {
                TOpenFundObj probe;
                if (!sameStoredName(found->Name, name, probe.ShortNameLimit)) {
                    TOpenFundObj fund;
                    if (!fund.Load(found->ID))
                        return unit.Rollback(), failed();
                    fund.ShortName = name;
                    if (!fund.Save())
                        return unit.Rollback(), failed();
                    found->Name = fund.ShortName;
                }
            }
            const qint64 value = priceOf(line.Price);
            const auto old = stored.constFind(key);
            if (value > 0 && (old == stored.constEnd() || *old != value)) {
                TPrice p;
                p.PriceDate = day;
                p.ObjectID = found->ID;
                p.MessureQuant = Currency::fromRaw(value);
                if (!p.SaveSecuPrice(4, code, old == stored.constEnd()))
                    return unit.Rollback(), failed();
                stored.insert(key, value);
                ++result.Saved;
            }
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("market.ApplyFundValues"));
            unit.Rollback();
            return failed();
        }
    }
    if (Context.Aborted()) {
        unit.Rollback();
        return TApplyResult();
    }
    if (!unit.Commit())
        return failed();
    if (result.Saved > 0 && PriceMemory)
        PriceMemory->Load();
    return result;
}

} // namespace market
