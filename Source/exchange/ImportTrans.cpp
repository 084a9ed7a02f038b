// The TRANSLIST section: each record becomes a new transaction of its kind's class.
#include "ImportUt.h"

#include "AssetTrans.h"
#include "BalaAdjust.h"
#include "DebtTrans.h"
#include "Deposit.h"
#include "FundSplit.h"
#include "IncExp.h"
#include "InsureTrans.h"
#include "PracTrans.h"
#include "StdTransaction.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "Transfer.h"
#include "WarrantTrans.h"

#include "Category.h"
#include "DBAccess.h"
#include "JetConnection.h"
#include "Price.h"

#include <cmath>

namespace {

Currency absMoney(Currency V) { return V < Currency() ? -V : V; }

constexpr int WealthProductAcctKind = 15;

int AcctKindOf(int AcctID)
{
    jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT AcctType FROM TBStdAcct WHERE ID = ?1"));
    st.bindInt(1, AcctID);
    return st.step() ? int(st.columnInt(0)) : 0;
}

} // namespace

void TImport::ImportTransList()
{
    // The rows saved from here on are the document's (the balance day of an account looks at them).
    {
        jet::Statement last = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT coalesce(max(ID), 0) FROM TBTransaction"));
        m_lastIdBeforeRows = last.step() ? last.columnInt(0) : 0;
    }
    // The section's records were not kept when the document was read: they come one at a time from
    // a second reading of the file.
    if (!GetSection(QStringLiteral("TRANSLIST"), false) || !m_reader)
        return;
    ProgressMax(int(qMin<qint64>(m_transCount, INT_MAX)));
    struct CacheGuard
    {
        std::map<int, std::unique_ptr<TStdTransaction>> &cache;
        ~CacheGuard() { cache.clear(); }
    } guard{m_kindCache};
    // The import is one unit, rolled back whole when any save fails: the saves need none of their own.
    const TSavesInCallersUnit oneUnit;
    StreamTransList([this](const TXmlNode &Record) {
        ProgressStep();
        const std::optional<QString> kindText = Record.Attr(QStringLiteral("TRANSTYPE"));
        if (!kindText)
            return;
        qint64 kind = 0;
        if (!xmlvalue::ReadInt(kindText->trimmed(), kind))
            throw EImportValue("TRANSTYPE is no number");
        if (kind < 0 || kind > 69 || kind == 62 || kind == 63 || kind == 66 || kind == 67 || kind == 68)
            return;
        if (ImportTransaction(&Record, int(kind)))
            ++m_used;
        else
            ++Skipped;
    });
}

void TImport::StreamTransList(const std::function<void(const TXmlNode &)> &OnRecord)
{
    if (!m_reader->ReadStreamed(QStringLiteral("TRANSLIST"), OnRecord)) {
        if (m_reader->Failure == TXmlReadError::Aborted)
            throw EExchangeAborted();
        throw std::runtime_error("transaction list not read again: " + m_reader->Error.toStdString());
    }
}

bool TImport::ImportTransaction(const TXmlNode *Record, int Kind)
{
    static const std::map<int, const char *> elements = {
        {0, "CASHADJUST"}, {1, "INCEXP"}, {2, "INCEXP"}, {3, "SPLIT"}, {4, "CASHXFER"}, {5, "CURREXCHANGE"},
        {6, "CURRCHGXFER"}, {7, "RECONCILE"}, {8, "LZCASHDEP"}, {9, "CASHWITHDRAW"}, {10, "FIXDEPMATURE"},
        {11, "STOCKIN"}, {12, "STOCKOUT"}, {13, "STOCKBUY"}, {14, "STOCKSELL"}, {15, "STOCKDIVID"},
        {16, "STOCKQUOTA"}, {17, "STOCKBUYNEW"}, {18, "STOCKINTEREST"}, {19, "STOCKBONDMATURE"},
        {20, "NMARKETBONDIN"}, {21, "NMARKETBONDOUT"}, {22, "NMARKETBONDBUY"}, {23, "NMARKETBONDSELL"},
        {24, "NMARKETBONDMATURE"}, {25, "NMARKETBONDCASHAHEAD"}, {26, "NMARKETBONDINTEREST"}, {27, "FUNDIN"},
        {28, "FUNDOUT"}, {29, "FUNDBUY"}, {30, "FUNDSELL"}, {31, "FUNDINTEREST"}, {32, "FUNDREINVEST"},
        {33, "DEBTLEND"}, {34, "DEBTLEND"}, {35, "DEBTWITHDRAW"}, {36, "DEBTWITHDRAW"}, {37, "DEBTWITHDRAW"},
        {38, "DEBTWITHDRAW"}, {39, "PRACASSETBUY"}, {40, "PRACASSETSELL"}, {41, "PRACCHECK"}, {42, "ASSETINVEST"},
        {43, "ASSETINVEST"}, {44, "ASSETINCDEC"}, {45, "ASSETINCDEC"}, {46, "INSUREPAYFEE"}, {47, "INSUREOVER"},
        {48, "INSUREGETFEE"}, {49, "INSUREBALAIN"}, {50, "INSUREBALAOUT"}, {51, "DEBTADJUST"}, {52, "INVESTFEE"},
        {53, "GOIDIN"}, {54, "GOIDOUT"}, {55, "GOLDBUY"}, {56, "GOLDSELL"}, {57, "PRACINC"}, {58, "MONEYWITHDRAW"},
        {59, "MONEYMATURE"}, {60, "FUNDOrderBUY"}, {61, "STOCKOrderBUY"}, {64, "ExertionRight"},
        {65, "ExertionRightNo"}, {69, "FUNSPLIT"}};
    const auto el = elements.find(Kind);
    if (el == elements.end())
        return false;
    const TXmlNode *n = Record->FirstChild(QString::fromLatin1(el->second));
    if (!n)
        return false;
    // A transaction needs its day, as a typed one does. A plug-in's row on a day the book cannot hold
    // is passed over and counted: the rest of its statement comes.
    TDateTime day = 0;
    try {
        day = ReadDate(Record, "TRANSDATE");
    } catch (const EImportValue &) {
        if (!PluginResult)
            throw;
    }
    if (day <= 0)
        return false;
    const auto text = [n](const char *A) { return ReadText(n, A); };
    const auto blank = [&](const char *A) { return text(A).trimmed().isEmpty(); };
    const auto money = [n](const char *A) { return ReadMoney(n, A); };
    const auto real = [n](const char *A) { return ReadFloat(n, A, 0); };
    // A slot naming an account the import left out passes the whole record over, even a slot that may
    // stay empty: stored without that side, a transfer would bring money from nowhere.
    bool namesLeftOut = false;
    const auto acct = [&](const char *A) {
        const QString name = text(A);
        if (IsLeftOutAccount(name)) {
            namesLeftOut = true;
            return 0;
        }
        return AccountIdOf(name);
    };
    const auto currency = [&](const char *NameAttr, const char *TypeAttr) {
        return CurrencyIdOf(text(NameAttr), ReadInt(n, TypeAttr));
    };

    std::unique_ptr<TStdTransaction> &slot = m_kindCache[Kind == 2 ? 1 : Kind];
    const auto make = [&](auto *Proto) -> decltype(Proto) {
        using T = std::remove_pointer_t<decltype(Proto)>;
        if (!slot || !dynamic_cast<T *>(slot.get()))
            slot = std::make_unique<T>(TransTableRecorded);
        slot->Clear();
        return static_cast<T *>(slot.get());
    };
    // Stock-like deals: the holdings account, the money account and the object.
    const auto stock = [&](auto *Proto, const char *AcctAttr, int Object) -> decltype(Proto) {
        const int secu = acct(AcctAttr);
        if (secu == 0 || Object == 0)
            return nullptr;
        auto *t = make(Proto);
        t->SetSecuAcct(secu);
        t->CashAcct = acct("FUNDACCTNAME");
        t->ObjectID = Object;
        return t;
    };

    TStdTransaction *t = nullptr;
    switch (Kind) {
    case 0:
    case 51: {
        if (blank("ACCTNAME"))
            return false;
        const int a = acct("ACCTNAME");
        if (a == 0)
            return false;
        const int c = currency("CURRNAME", "CURRTYPE");
        if (c == 0)
            return false;
        TCashAdjust *x = Kind == 0 ? make(static_cast<TCashAdjust *>(nullptr)) : make(static_cast<TDebtAdjust *>(nullptr));
        x->ObjectID = c;
        x->SetAcct(a);
        x->SetQuantity(money("QUANTITY"));
        x->SetDirection(ReadInt(n, "INCDEC") == 1 ? 1 : -1);
        t = x;
        break;
    }
    case 1:
    case 2: {
        if (blank("ACCTNAME") || blank("CATEGORY"))
            return false;
        const int a = acct("ACCTNAME");
        const int c = a ? CategoryIdOf(text("CATEGORY")) : 0;
        if (a == 0 || c == 0)
            return false;
        auto *x = make(static_cast<TIncExp *>(nullptr));
        x->SetAcctID(a);
        x->SetCategory(c);
        // The category's type as the transaction read it.
        const bool same = x->GetCategoryID() == c && x->Category.TransType == Kind;
        x->SetSum(same ? money("AMOUNT") : -money("AMOUNT"));
        t = x;
        break;
    }
    case 3: {
        const int a = blank("ACCT") ? 0 : acct("ACCT");
        if (a == 0)
            return false;
        auto *x = make(static_cast<TSplit *>(nullptr));
        x->SetAcctID(a);
        for (const auto &line : n->Children()) {
            const int c = CategoryIdOf(ReadText(line.get(), "CATEGORY"));
            if (c == 0)
                continue;
            TIncExpItem item;
            item.CategoryID = c;
            item.Amount = ReadMoney(line.get(), "AMOUNT");
            item.Description = ReadText(line.get(), "DESCRIPTION");
            x->Items.push_back(item);
        }
        t = x;
        break;
    }
    case 4:
    case 8: {
        const bool lz = Kind == 8;
        const int out = acct(lz ? "OUTACCTNAME" : "OUTACCT");
        const int in = acct(lz ? "INACCTNAME" : "INACCT");
        if (lz && (in == 0 || blank("CURRNAME") || ReadInt(n, "CURRTYPE") == -1))
            return false;
        if (out == 0 && in == 0)
            return false;
        // The currency is a reference that must resolve, as typed input must name one.
        const int c = currency("CURRNAME", "CURRTYPE");
        if (c == 0)
            return false;
        TXfer *x = lz ? static_cast<TXfer *>(make(static_cast<TFixedLZDeposit *>(nullptr)))
                      : static_cast<TXfer *>(make(static_cast<TCashXfer *>(nullptr)));
        x->SetFromAcct(out);
        x->SetToAcct(in);
        x->SetObject(c);
        x->SetAmount(money("AMOUNT"));
        t = x;
        break;
    }
    case 5: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        const int paid = currency("OUTCURRNAME", "OUTCURRTYPE");
        const int received = currency("INCURRNAME", "INCURRTYPE");
        if (paid == 0 || received == 0)
            return false;
        auto *x = make(static_cast<TCurrExchange *>(nullptr));
        x->SetAcct(a);
        x->FromObject = paid;
        x->ToObject = received;
        x->Price = real("PRICE");
        x->SetOutAmount(money("OUTQUAN"));
        x->InAmount = money("INQUAN");
        t = x;
        break;
    }
    case 6: {
        if (blank("OUTACCT") || blank("INACCT"))
            return false;
        const int out = acct("OUTACCT"), in = acct("INACCT");
        if (out == 0 || in == 0)
            return false;
        auto *x = make(static_cast<TCurrChgXfer *>(nullptr));
        x->SetFromAcct(out);
        x->SetToAcct(in);
        x->Price = real("PRICE");
        x->SetOutAmount(money("OUTAMOUNT"));
        x->InAmount = money("INAMOUNT");
        t = x;
        break;
    }
    case 7: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        const int c = currency("CURRNAME", "CURRTYPE");
        if (c == 0)
            return false;
        auto *x = make(static_cast<TReconcile *>(nullptr));
        x->AcctID = a;
        x->SetTransDate(ReadDate(Record, "TRANSDATE"));
        x->ObjectID = c;
        if (n->HasAttr(QStringLiteral("NEWBALA")))
            x->SetNewBalance(money("NEWBALA"));
        if (!text("QUANTITY").isEmpty())
            x->Adjustment = money("QUANTITY");
        t = x;
        break;
    }
    case 9:
    case 10: {
        if (blank("FIXEDACCTNAME"))
            return false;
        if (Kind == 9 && (blank("CURRNAME") || ReadInt(n, "CURRTYPE") == -1))
            return false;
        const int a = acct("FIXEDACCTNAME");
        if (a == 0)
            return false;
        const int c = currency("CURRNAME", "CURRTYPE");
        if (c == 0)
            return false;
        TCashwithdraw *x = Kind == 9 ? make(static_cast<TCashwithdraw *>(nullptr))
                                     : make(static_cast<TFixedDepositMature *>(nullptr));
        x->FromAcct = a;
        x->ToAcct = acct("CASHINACCTNAME");
        x->CurrType = c;
        x->Principal = money("AMOUNT");
        x->Interest = money("INTEREST");
        if (auto *m = dynamic_cast<TFixedDepositMature *>(x))
            m->RollOver = ReadBool(n, "CONTINUE");
        t = x;
        break;
    }
    case 11:
    case 12:
    case 20:
    case 21:
    case 27:
    case 28:
    case 53:
    case 54: {
        const bool gold = Kind == 53 || Kind == 54;
        if (blank("ACCTNAME") || (!gold && blank("BONDNAME")))
            return false;
        const int a = acct("ACCTNAME");
        if (a == 0)
            return false;
        int object = 0;
        if (!gold) {
            object = Kind <= 12 ? SecurityIdOf(text("BONDNAME")) : Kind <= 21 ? BondObjectIdOf(text("BONDNAME"))
                                                                               : FundIdOf(text("BONDNAME"));
            if (object == 0)
                return false;
        }
        std::unique_ptr<TStdTransaction> fresh = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        if (!slot || slot->Category.TransType != Kind)
            slot = std::move(fresh);
        slot->Clear();
        auto *x = dynamic_cast<TAcctBalaAdjust *>(slot.get());
        if (!x)
            return false;
        x->SetAcct(a);
        if (!gold)
            x->ObjectID = object;
        x->SetQuantity(money(gold ? "WEIGHT" : "QUANTITY"));
        if (Kind == 11 || Kind == 20 || Kind == 27 || Kind == 53)
            x->SetCost(money("COST"));
        t = x;
        break;
    }
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 31:
    case 32:
    case 55:
    case 56: {
        const bool gold = Kind == 55 || Kind == 56;
        const char *acctAttr = Kind == 15 ? "ACCTNAME" : "INVESTACCTNAME";
        if (blank(acctAttr) || (!gold && blank("BONDNAME")))
            return false;
        int object = -1;
        if (!gold)
            object = Kind <= 19 ? SecurityIdOf(text("BONDNAME")) : Kind <= 26 ? BondObjectIdOf(text("BONDNAME"))
                                                                               : FundIdOf(text("BONDNAME"));
        std::unique_ptr<TStdTransaction> fresh = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        if (!fresh)
            return false;
        if (!slot || slot->Category.TransType != Kind)
            slot = std::move(fresh);
        auto *x = dynamic_cast<TStockTrans *>(slot.get());
        if (!x)
            return false;
        x = stock(x, acctAttr, object);
        if (!x)
            return false;
        if (gold)
            x->ObjectID = StandardGoldObjectID();
        x->Price = real("PRICE");
        if (Kind == 18 || Kind == 26 || Kind == 31) {
            x->SetAmount(money("INTERSUM"));
        } else {
            x->SetQuantity(money("QUANTITY"));
            if (Kind != 15)
                x->SetAmount(money("CASHSUM"));
        }
        x->Commission = money("COMMISSION");
        x->TotalFee = money("TOTALFEE");
        x->FiscalFee = money("FisFee");
        x->TransFee = money("TranFee");
        x->TackFee = money("TackFee");
        if (Kind == 29 || Kind == 30)
            x->ChargeMode = qMax(0, ReadInt(n, "ChargeMode"));
        if (Kind == 30)
            x->Commission2 = money("commission2");
        if (auto *i = dynamic_cast<TStockInterest *>(x))
            i->ReduceCost = ReadBool(n, "IsCost");
        if (auto *r = dynamic_cast<TFundReInvest *>(x))
            r->ReduceCost = n->HasAttr(QStringLiteral("ISCOST")) ? ReadBool(n, "ISCOST") : true;
        t = x;
        break;
    }
    case 33:
    case 34: {
        const int d = blank("DEBTACCT") ? 0 : acct("DEBTACCT");
        if (d == 0)
            return false;
        TDebtLend *x = Kind == 33 ? make(static_cast<TDebtLend *>(nullptr)) : make(static_cast<TDebtBorrow *>(nullptr));
        x->DebtAcct = d;
        x->CashAcct = acct("FUNDACCT");
        x->SetAmount(absMoney(money("AMOUNT")));
        t = x;
        break;
    }
    case 35:
    case 36:
    case 37:
    case 38: {
        const int d = blank("DEBTACCT") ? 0 : acct("DEBTACCT");
        if (d == 0)
            return false;
        std::unique_ptr<TStdTransaction> fresh = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        if (!slot || slot->Category.TransType != Kind)
            slot = std::move(fresh);
        slot->Clear();
        auto *x = dynamic_cast<TDebtwithdrawal *>(slot.get());
        if (!x)
            return false;
        x->DebtAcct = d;
        x->CashAcct = acct("FUNDACCT");
        x->SetPrincipal(absMoney(money("CORPUS")));
        x->SetInterest(absMoney(money("INTEREST")));
        t = x;
        break;
    }
    case 39:
    case 40: {
        const int g = blank("PRACACCTNAME") ? 0 : acct("PRACACCTNAME");
        if (g == 0)
            return false;
        TPracAssetBuy *x = Kind == 39 ? make(static_cast<TPracAssetBuy *>(nullptr))
                                      : make(static_cast<TPracAssetSell *>(nullptr));
        x->GoodsAcct = g;
        x->CashAcct = acct("CASHACCTNAME");
        const int obj = GoodIdOf(text("PRACOBJNAME"));
        x->GoodsObj = obj ? obj : -1;
        x->SetQuantity(money("QUANTITY"));
        x->Price = real("PRICE");
        x->SetAmount(money("CASHSUM"));
        t = x;
        break;
    }
    case 41: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        auto *x = make(static_cast<TPracInOut *>(nullptr));
        x->SetAcct(a);
        const int obj = GoodIdOf(text("PRACOBJNAME"));
        x->ObjectID = obj ? obj : -1;
        // The quantity counted, as the export writes it: the change follows from what the account
        // holds before the day, so the day comes first.
        x->SetTransDate(ReadDate(Record, "TRANSDATE"));
        if (!text("QUANTITY").isEmpty())
            x->SetQuantity(money("QUANTITY"));
        else if (!text("FQUANTITY").isEmpty())
            x->SetQuantity(money("FQUANTITY"));
        t = x;
        break;
    }
    case 42:
    case 43: {
        const int a = blank("ASSETACCT") ? 0 : acct("ASSETACCT");
        if (a == 0)
            return false;
        TAssetInvest *x = Kind == 42 ? make(static_cast<TAssetInvest *>(nullptr))
                                     : make(static_cast<TAssetEncash *>(nullptr));
        x->AssetAcct = a;
        x->CashAcct = acct("CASHACCT");
        x->SetCashSum(absMoney(money("CASHSUM")));
        x->SetAssetSum(absMoney(money("ASSETVALUE")));
        t = x;
        break;
    }
    case 44:
    case 45:
    case 49:
    case 50: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        std::unique_ptr<TStdTransaction> fresh = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        if (!slot || slot->Category.TransType != Kind)
            slot = std::move(fresh);
        slot->Clear();
        auto *x = dynamic_cast<TAcctBalaAdjust *>(slot.get());
        if (!x)
            return false;
        const bool asset = Kind == 44 || Kind == 45;
        x->SetQuantity(asset ? absMoney(money("VALUE")) : money("INCDECVALUE"));
        x->SetAcct(a);
        t = x;
        break;
    }
    case 46:
    case 47:
    case 48: {
        const int a = blank("INSUREACCTNAME") ? 0 : acct("INSUREACCTNAME");
        if (a == 0)
            return false;
        std::unique_ptr<TStdTransaction> fresh = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        if (!slot || slot->Category.TransType != Kind)
            slot = std::move(fresh);
        slot->Clear();
        auto *x = dynamic_cast<TInsurePayFee *>(slot.get());
        if (!x)
            return false;
        x->InsureAcct = a;
        x->CashAcct = acct("FUNDACCTNAME");
        if (Kind == 48)
            x->NoValueChange = ReadBool(n, "NOTAFFECTBALA");
        x->SetAmount(money("AMOUNT"));
        t = x;
        break;
    }
    case 52: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        auto *x = make(static_cast<TInvestFee *>(nullptr));
        x->SetAcctID(a);
        x->SetIsFee(ReadBool(n, "ISFEE"));
        x->SetSum(money("AMOUNT"));
        t = x;
        break;
    }
    case 57: {
        const int a = blank("ACCTNAME") ? 0 : acct("ACCTNAME");
        if (a == 0)
            return false;
        auto *x = make(static_cast<TPracInc *>(nullptr));
        x->SetAcctID(a);
        x->RelatedAcctID = acct("PRACACCTNAME");
        x->SetSum(money("AMOUNT"));
        t = x;
        break;
    }
    case 58:
    case 59: {
        const int a = blank("INVESTACCTNAME") ? 0 : acct("INVESTACCTNAME");
        if (a == 0)
            return false;
        TCashwithdraw *x = Kind == 58 ? static_cast<TCashwithdraw *>(make(static_cast<TMoneywithdraw *>(nullptr)))
                                      : static_cast<TCashwithdraw *>(make(static_cast<TMoneyMature *>(nullptr)));
        x->FromAcct = a;
        x->ToAcct = acct("FUNDACCTNAME");
        if (Kind == 58) {
            x->Principal = Currency::fromDouble(real("AMOUNT"));
            x->Interest = Currency::fromDouble(real("PROLOSS"));
        } else {
            x->Interest = Currency::fromDouble(real("PROFIT"));
            x->Principal = Currency::fromDouble(real("FACTCASHSUM")) - x->Interest;
        }
        x->CurrType = qMax(0, ReadInt(n, "CURRTYPE"));
        // The id is taken as the book's own: a record naming no currency of the book, or another
        // kind of account than a wealth product, cannot be this transaction and is passed over.
        if (!IsCurrencyID(x->CurrType) || AcctKindOf(a) != WealthProductAcctKind)
            return false;
        t = x;
        break;
    }
    case 60:
    case 61: {
        if (blank("INVESTACCTNAME") || blank("BONDNAME"))
            return false;
        const int secu = acct("INVESTACCTNAME");
        const int obj = Kind == 60 ? FundIdOf(text("BONDNAME")) : SecurityIdOf(text("BONDNAME"));
        if (secu == 0 || obj == 0)
            return false;
        TFinanceOrderBuy *x = Kind == 60 ? static_cast<TFinanceOrderBuy *>(make(static_cast<TFundOrderBuy *>(nullptr)))
                                         : static_cast<TFinanceOrderBuy *>(make(static_cast<TStockOrderBuy *>(nullptr)));
        x->SecuAcct = secu;
        x->CashAcct = acct("FUNDACCTNAME");
        x->ObjectID = obj;
        x->Price = real("PRICE");
        x->Quantity = money("QUANTITY");
        x->Commission = money("COMMISSION");
        x->TotalFee = money("TOTALFEE");
        x->SetAmount(money("CASHSUM"));
        t = x;
        break;
    }
    case 64: {
        if (blank("InvestAcctName") || blank("ExerRightName") || blank("ExerRightObjName"))
            return false;
        const int secu = acct("InvestAcctName");
        const int w = SecurityIdOf(text("ExerRightName"));
        const int u = SecurityIdOf(text("ExerRightObjName"));
        if (secu == 0 || w == 0 || u == 0)
            return false;
        auto *x = make(static_cast<TExertionRight *>(nullptr));
        x->SecuAcct = secu;
        x->CashAcct = acct("CAcctName");
        x->WarrantID = w;
        x->TargetID = u;
        x->TargetHeld = money("StockQuanT");
        x->TargetCost = money("StockCostT");
        x->WarrantCost = money("WRCostT");
        x->Quantity = money("Quantity");
        x->ExercisePrice = money("Price");
        x->Fee = money("ExerFee");
        x->Ratio = money("ExerPercent");
        x->FiscalFee = money("FisFee");
        x->TransFee = money("TranFee");
        x->TackFee = money("TackFee");
        x->Mode = ReadInt(n, "Flag");
        t = x;
        break;
    }
    case 65: {
        if (blank("InvestAcctName") || blank("ExerRightName"))
            return false;
        const int secu = acct("InvestAcctName");
        const int w = SecurityIdOf(text("ExerRightName"));
        if (secu == 0 || w == 0)
            return false;
        auto *x = make(static_cast<TQuitExerRight *>(nullptr));
        x->SecuAcct = secu;
        x->WarrantID = w;
        x->UnitCost = money("WRCostT");
        x->Quantity = money("Quantity");
        t = x;
        break;
    }
    case 69: {
        if (blank("ACCTNAME") || blank("FUNDNAME"))
            return false;
        const int a = acct("ACCTNAME");
        const int f = FundIdOf(text("FUNDNAME"));
        if (a == 0 || f == 0)
            return false;
        auto *x = make(static_cast<TFundSplit *>(nullptr));
        x->AcctNo1 = a;
        x->AssetID1 = f;
        x->Ratio = real("PROPORTION");
        x->TransFee = money("BEFOREAMOUNT");
        x->TackFee = money("AFTERAMOUNT");
        t = x;
        break;
    }
    default:
        return false;
    }
    if (!t || namesLeftOut)
        return false;
    if ((Kind == 60 || Kind == 61) && AllotmentNamesLeftOut(n, Kind))
        return false;
    t->PersonID = PersonIdOf(ReadText(Record, "PERSON"));
    t->Description = ReadText(Record, "DESCRIPTION");
    t->FIID = ReadText(Record, "FIID");
    t->SetTransDate(ReadDate(Record, "TRANSDATE"));
    // Written now: the time the import began, read once.
    t->KeepUpdateTime = true;
    t->UpdateTime = m_importTime;
    MustSave(*t, "transaction");

    // The stored gold price follows the deal: the cost per unit moved in, or the deal's price.
    if (Kind == 53 || Kind == 55 || Kind == 56) {
        double price = 0;
        if (Kind == 53) {
            const double weight = money("WEIGHT").toDouble();
            if (weight > 0)
                price = std::round(money("COST").toDouble() / weight * 10000) / 10000;
        } else {
            price = real("PRICE");
        }
        if (price > 0) {
            TGoldPrice gold;
            gold.Clear();
            gold.MessureQuant = Currency::fromDouble(price);
            gold.PriceDate = t->TDate;
            MustSave(gold, "gold price");
        }
    }
    if ((Kind == 60 || Kind == 61) && n->ChildCount() > 0)
        ImportAllotment(n, *t, Kind);
    return true;
}

const TXmlNode *TImport::AllotmentOf(const TXmlNode *Order, int Kind)
{
    return Order->ChildCount() > 0
               ? Order->FirstChild(Kind == 60 ? QStringLiteral("FundMarkBuyOperat") : QStringLiteral("StockMarkBuyOperat"))
               : nullptr;
}

bool TImport::AllotmentNamesLeftOut(const TXmlNode *Order, int Kind) const
{
    const TXmlNode *e = AllotmentOf(Order, Kind);
    return e && (IsLeftOutAccount(ReadText(e, "SAcctName")) || IsLeftOutAccount(ReadText(e, "CAcctName")));
}

void TImport::ImportAllotment(const TXmlNode *Order, TStdTransaction &OrderTrans, int Kind)
{
    const bool fund = Kind == 60;
    const TXmlNode *e = AllotmentOf(Order, Kind);
    if (!e)
        return;
    if (ReadText(e, "SAcctName").trimmed().isEmpty() || ReadText(e, "OrderBuyBondName").trimmed().isEmpty())
        return;
    const int secu = AccountIdOf(ReadText(e, "SAcctName"));
    if (secu == 0)
        return;
    const auto object = [&](const char *Attr) {
        return fund ? FundIdOf(ReadText(e, Attr)) : SecurityIdOf(ReadText(e, Attr));
    };
    std::unique_ptr<TFinanceMarkBuyOperat> a;
    if (fund)
        a = std::make_unique<TFundMarkBuyOperat>(TransTableRecorded);
    else
        a = std::make_unique<TStockMarkBuyOperat>(TransTableRecorded);
    a->Clear();
    if (!a->Load(OrderTrans.ID))
        throw std::runtime_error("subscription not read back");
    a->SecuAcct = secu;
    a->CashAcct = AccountIdOf(ReadText(e, "CAcctName"));
    a->AllotObjectID = object("BondName");
    a->ObjectID = object("OrderBuyBondName");
    if (auto *f = dynamic_cast<TFundMarkBuyOperat *>(a.get())) {
        f->InterestRate = ReadMoney(e, "SavingRate");
        f->InterestAmount = ReadMoney(e, "Interest");
    }
    a->OrderAmount = ReadMoney(Order, "CASHSUM");
    a->AllotPrice = ReadMoney(e, "SignPrice");
    a->AllotQuantity = ReadMoney(e, "SignQuantity");
    a->AllotFee = ReadMoney(e, "SignFee");
    a->AllotAmount = ReadMoney(e, "SignBuyTotal");
    a->RefundAmount = ReadMoney(e, "ReturnCash");
    a->PersonID = PersonIdOf(ReadText(e, "PERSON"));
    a->Description = ReadText(e, "DESCRIPTION");
    a->FIID = ReadText(e, "FIID");
    a->SetTransDate(ReadDate(e, "TRANSDATE"));
    // An allotment with nothing allotted or refunded has nothing to store.
    if (a->AllotAmount > Currency() || a->RefundAmount > Currency())
        MustSave(*a, "allotment");
}
