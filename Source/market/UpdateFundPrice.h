#pragma once
// "获取基金净值": net values of open-end funds of the latest day, one day or a range of days, into
// the shared price table and the book. Embedded on the "基金净值" tab of the online update dialog.
#include "PriceFrame.h"

namespace market {

class TUpdateFundPriceFm : public TPriceFrameFm
{
    Q_OBJECT
public:
    explicit TUpdateFundPriceFm(QWidget *parent = nullptr);
    ~TUpdateFundPriceFm() override;

protected:
    const TKindTexts &Texts() const override;
    int RecordCount(const TReplyDocument &Document) const override;
    bool ReadReply(const TReplyDocument &Document, TPriceLines &Lines) const override;
    TApplyResult Apply(const TPriceLines &Lines, TDateTime Day) override;
    void LogResult(const TApplyResult &Result) override;
};

} // namespace market
