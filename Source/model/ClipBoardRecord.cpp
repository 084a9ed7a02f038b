#include "ClipBoardRecord.h"

#include "AssetTrans.h"
#include "Book.h"
#include "DebtTrans.h"
#include "InsureTrans.h"
#include "PracTrans.h"
#include "StockTrans.h"
#include "TransKinds.h"

namespace {

std::unique_ptr<TClipBoardRecord> &clipBoard()
{
    static std::unique_ptr<TClipBoardRecord> instance;
    return instance;
}

bool isTransfer(int Kind) { return Kind == TTT_CashXfer || Kind == TTT_CurrChgXfer || Kind == TTT_LZCashDeposit; }

bool isMoneyAcctType(int AcctType) { return AcctType >= 1 && AcctType <= 3; }

template <class T> T *as(TStdTransaction *Trans) { return dynamic_cast<T *>(Trans); }

} // namespace

TClipBoardRecord::TClipBoardRecord() = default;

TClipBoardRecord::~TClipBoardRecord() { Clear(); }

void TClipBoardRecord::Clear()
{
    m_trans.reset();
    m_acctType = 0;
    m_currType = 0;
    m_blank = TBlankSide::None;
}

bool TClipBoardRecord::Copy(int AcctType, int AcctID, int TransID, int CurrType, int TransType)
{
    Q_UNUSED(TransType);
    Clear();
    if (TransID <= 0)
        return false;
    std::unique_ptr<TStdTransaction> trans;
    try {
        // Made and loaded here rather than through LoadByID, which hands out a transaction whose
        // load failed.
        QString typeText;
        {
            TLsQuery query;
            query.GetSQLValue(SqlFormat("select TransType from TBTransaction where ID=%d", TransID),
                              QStringLiteral("TransType"), typeText);
        }
        int kind = -1;
        if (typeText.isEmpty() || !TextToInt(typeText, kind))
            return false;
        trans = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        if (!trans || !trans->Load(TransID) || trans->ID != TransID)
            return false;
        // The kind stored in the header decides, whatever the class's load made of it.
        trans->Category.TransType = quint8(kind);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TClipBoardRecord.Copy"));
        return false;
    }

    if (isTransfer(trans->Category.TransType)) {
        if (auto *xfer = as<TXfer>(trans.get())) {
            // Set directly: a currency transfer's setter ignores an account that is not in the book.
            if (xfer->GetFromAcct() == AcctID) {
                xfer->FromAcct = -1;
                m_blank = TBlankSide::From;
            } else if (xfer->GetToAcct() == AcctID) {
                xfer->ToAcct = -1;
                m_blank = TBlankSide::To;
            }
        }
    }
    m_trans = std::move(trans);
    m_acctType = quint8(AcctType);
    m_currType = CurrType;
    return true;
}

bool TClipBoardRecord::CanPaste(int AcctType, int CurrType) const
{
    if (!m_trans)
        return false;
    if (CurrType != m_currType)
        return m_acctType == 12 && AcctType == 12;
    return AcctType == int(m_acctType) || (isMoneyAcctType(m_acctType) && isMoneyAcctType(AcctType));
}

bool TClipBoardRecord::SetKindAcct(int AcctID)
{
    TStdTransaction *t = m_trans.get();
    switch (t->Category.TransType) {
    case TTT_Inc:
    case TTT_Exp:
        if (auto *incExp = as<TIncExp>(t)) {
            incExp->SetAcctID(AcctID);
            return incExp->AcctID == AcctID; // an account missing from the book is not taken
        }
        return false;
    case TTT_CashXfer:
    case TTT_CurrChgXfer:
    case TTT_LZCashDeposit:
        if (auto *xfer = as<TXfer>(t)) {
            if (m_blank == TBlankSide::From) {
                xfer->SetFromAcct(AcctID);
                return xfer->GetFromAcct() == AcctID;
            }
            if (m_blank == TBlankSide::To) {
                xfer->SetToAcct(AcctID);
                return xfer->GetToAcct() == AcctID;
            }
            return true; // copied from neither side: saved again as it is
        }
        return false;
    case TTT_CurrExchange:
        if (auto *exchange = as<TCurrExchange>(t)) {
            exchange->SetAcct(AcctID);
            return true;
        }
        return false;
    case TTT_StockBuy:
    case TTT_StockSell:
    case TTT_StockDivid:
    case TTT_StockQuota:
    case TTT_StockBuyNew:
    case TTT_StockInterest:
    case TTT_StockBondMature:
    case TTT_NMarketBondBuy:
    case TTT_NMarketBondSell:
    case TTT_NMarketBondMature:
    case TTT_NMarketBondCashAhead:
    case TTT_NMarketInterest:
    case TTT_FundBuy:
    case TTT_FundSell:
    case TTT_FundInterest:
    case TTT_FundReInvest:
        if (auto *deal = as<TStockTrans>(t)) {
            deal->SetSecuAcct(AcctID);
            return true;
        }
        return false;
    case TTT_CashAdjust:
    case TTT_StockIn:
    case TTT_StockOut:
    case TTT_NMarketBondIn:
    case TTT_NMarketBondOut:
    case TTT_FundIn:
    case TTT_FundOut:
    case TTT_PracInOut:
    case TTT_AssetIncrement:
    case TTT_AssetDevaluate:
    case TTT_InsureBalaIn:
    case TTT_InsureBalaOut:
        if (auto *adjust = as<TAcctBalaAdjust>(t)) {
            adjust->SetAcct(AcctID);
            return true;
        }
        return false;
    case TTT_Reconcile:
        if (auto *reconcile = as<TReconcile>(t)) {
            reconcile->AcctID = AcctID;
            return true;
        }
        return false;
    case TTT_Cashwithdraw:
    case TTT_FixedDepositMature:
        if (auto *withdraw = as<TCashwithdraw>(t)) {
            withdraw->FromAcct = AcctID;
            return true;
        }
        return false;
    case TTT_DebtLend:
    case TTT_DebtBorrow:
        if (auto *lend = as<TDebtLend>(t)) {
            lend->DebtAcct = AcctID;
            return true;
        }
        return false;
    case TTT_DebtPay:
    case TTT_Debtwithdrawal:
    case TTT_DebtStagePay:
    case TTT_DebtStageWithdrawal:
        if (auto *repay = as<TDebtwithdrawal>(t)) {
            repay->DebtAcct = AcctID;
            return true;
        }
        return false;
    case TTT_PracAssetBuy:
    case TTT_PracAssetSell:
        if (auto *goods = as<TPracAssetBuy>(t)) {
            goods->GoodsAcct = AcctID;
            return true;
        }
        return false;
    case TTT_AssetInvest:
    case TTT_AssetEncash:
        if (auto *asset = as<TAssetInvest>(t)) {
            asset->AssetAcct = AcctID;
            return true;
        }
        return false;
    case TTT_InsurePayFee:
    case TTT_InsureOver:
    case TTT_InsureGetFee:
        if (auto *policy = as<TInsurePayFee>(t)) {
            policy->InsureAcct = AcctID;
            return true;
        }
        return false;
    default:
        return true; // splits and the remaining kinds keep the accounts they name
    }
}

bool TClipBoardRecord::Paste(int AcctType, int AcctID, int CurrType)
{
    if (AcctID <= 0 || !CanPaste(AcctType, CurrType))
        return false;
    bool saved = false;
    try {
        if (SetKindAcct(AcctID)) {
            m_trans->ID = 0;
            saved = m_trans->Save();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TClipBoardRecord.Paste"));
        saved = false;
    }
    // The blank side goes back whatever happened, so that the next paste fills it again.
    if (auto *xfer = as<TXfer>(m_trans.get())) {
        if (m_blank == TBlankSide::From)
            xfer->FromAcct = -1;
        else if (m_blank == TBlankSide::To)
            xfer->ToAcct = -1;
    }
    return saved;
}

TClipBoardRecord *BookClipBoard()
{
    std::unique_ptr<TClipBoardRecord> &instance = clipBoard();
    if (!instance)
        instance = std::make_unique<TClipBoardRecord>();
    return instance.get();
}

void FreeBookClipBoard() { clipBoard().reset(); }

void InstallClipBoardLinks()
{
    TBookHooks &hooks = TBook::Hooks();
    if (!hooks.ClearClipBoard)
        hooks.ClearClipBoard = [] {
            if (TClipBoardRecord *clip = clipBoard().get())
                clip->Clear();
        };
}
