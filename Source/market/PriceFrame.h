#pragma once
// The common part of the closing-price and net-value frames: the options of the latest day, one
// day or a range of days, the day caches, and fetching, parsing and applying one day. A day's reply
// goes into its cache only after it was applied whole, and a reply dated after tomorrow (or outside
// the book's dates) is refused.
#include "ClosingPrices.h"
#include "UpdateFrame.h"

#include "JetDate.h"

class QHBoxLayout;
class QRadioButton;
class TLsDatetimePicker;

namespace market {

class TPriceFrameFm : public TUpdateFrameFm
{
    Q_OBJECT
public:
    explicit TPriceFrameFm(QWidget *parent = nullptr);
    ~TPriceFrameFm() override;

    int ItemIndex() const;
    void SetItemIndex(int Index);
    // Enables the controls of the chosen option.
    virtual void RzRadioGroupClick();
    // The cache file of a day.
    QString CacheFile(TDateTime Day) const;

    TLsDatetimePicker *RzDTESomeDay = nullptr;
    TLsDatetimePicker *RzDTEBeginDay = nullptr;
    TLsDatetimePicker *RzDTEEndDay = nullptr;

protected:
    // What differs between securities and funds.
    struct TKindTexts
    {
        QString CachePrefix; // "" or "mf"
        QString Cached;      // "直接读取已下载的%1的证券价格"
        QString DayStart;    // "开始下载%1的证券价格"
        QString LatestStart; // "开始下载最新证券价格"
        TServiceRequest DayRequest;
        TServiceRequest LatestRequest;
        int MinChars;        // a reply must be longer
        QString LastDayKey;  // [OnlineUpdate] key of the newest day stored
    };
    virtual const TKindTexts &Texts() const = 0;
    virtual int RecordCount(const TReplyDocument &Document) const = 0;
    virtual bool ReadReply(const TReplyDocument &Document, TPriceLines &Lines) const = 0;
    virtual TApplyResult Apply(const TPriceLines &Lines, TDateTime Day) = 0;
    virtual void LogResult(const TApplyResult &Result) = 0;
    // Options beyond the first three (the price files).
    virtual void RunOtherOption(int Index) { Q_UNUSED(Index); }

    bool CanStart() override;
    void RunSteps() override;
    void SetOptionsEnabled(bool Enabled) override;
    bool Accept(const QString &Address, const QString &Text) override;

    // Fetches (or reads from the cache) and parses one day, or the latest (Day 0). Error: a failure
    // that ends a range. Fresh: the reply's text when it came from the service (for the cache).
    TFetched::Kind FetchDay(TDateTime Day, TPriceLines &Lines, QString &Fresh);
    // Parses a reply's text; false (logged) when it is refused.
    bool ParseText(const QString &Text, TDateTime FallbackDay, TPriceLines &Lines);
    // Applies, logs the result, stamps the newest day and counts what was added. True when the
    // lines were applied whole; a reply whose day is out of range is refused.
    bool ApplyAndLog(const TPriceLines &Lines, TDateTime Day);
    // Keeps a day's reply (applied whole) in its cache file.
    void SaveCache(TDateTime Day, const QString &Text);

    // A new option on a line of its own; widgets that belong to it go on that line (OptionLine).
    QRadioButton *AddOption(const QString &Caption);
    QHBoxLayout *OptionLine(int Index) const { return m_rows.value(Index); }
    QList<QRadioButton *> m_options;
    QList<QHBoxLayout *> m_rows;
};

} // namespace market
