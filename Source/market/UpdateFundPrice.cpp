/*
 * Fits the price frame to fund net values by supplying its texts, request kinds and the functions
 * that count, read and apply fund records. The base class holds the run; the overrides here only
 * forward to the fund functions or log their outcome.
 */
#include "UpdateFundPrice.h"

namespace market {

TUpdateFundPriceFm::TUpdateFundPriceFm(QWidget *parent) : TPriceFrameFm(parent)
{
    setObjectName(QStringLiteral("UpdateFundPriceFm"));
    setWindowTitle(QStringLiteral("获取基金净值"));
    // The order of these calls sets the option indexes, so the latest values are index 0, selected
    // below.
    AddOption(QStringLiteral("自动获取最新净值"));
    AddOption(QStringLiteral("自动获取某天的净值"));
    AddOption(QStringLiteral("自动获取一段时间的净值"));
    SetItemIndex(0);
}

TUpdateFundPriceFm::~TUpdateFundPriceFm() = default;

const TPriceFrameFm::TKindTexts &TUpdateFundPriceFm::Texts() const
{
    // Built once and shared by all instances, which lets the method return a reference.
    static const TKindTexts texts{QStringLiteral("mf"),
                                  QStringLiteral("直接读取已下载的%1的基金净值"),
                                  QStringLiteral("开始下载%1的基金净值"),
                                  QStringLiteral("开始下载最新基金净值"),
                                  TServiceRequest::OpenFundNetValue,
                                  TServiceRequest::LatestOpenFundNetValue,
                                  2048,
                                  QStringLiteral("FundPrice")};
    return texts;
}

int TUpdateFundPriceFm::RecordCount(const TReplyDocument &Document) const { return FundRecordCount(Document); }

bool TUpdateFundPriceFm::ReadReply(const TReplyDocument &Document, TPriceLines &Lines) const
{
    return ReadFundValueReply(Document, Lines);
}

TApplyResult TUpdateFundPriceFm::Apply(const TPriceLines &Lines, TDateTime Day)
{
    return ApplyFundValues(Lines, Day, Context());
}

void TUpdateFundPriceFm::LogResult(const TApplyResult &Result)
{
    // New funds are mentioned only when there are some; the line on saved values always follows.
    if (Result.Added > 0)
        LogLine(QStringLiteral("成功地添加了%1条基金记录").arg(Result.Added));
    LogLine(Result.Saved == 0 ? QStringLiteral("没有基金净值记录被更新")
                              : QStringLiteral("成功地更新了%1条基金净值记录").arg(Result.Saved));
}

} // namespace market
