#pragma once
// "获取理财信息": deposit rates, exchange rates, trading fees and the weekly information package,
// with the web service's date stamping the last updates. Embedded on the "其它更新" tab of the online
// update dialog. Dates a reply gives after tomorrow are not taken (the server's date gives way to
// the machine's, a package so dated is refused), and the package is downloaded only from the
// service's own host.
#include "UpdateFrame.h"

#include "JetDate.h"

class QCheckBox;

namespace market {

class TUpdateRateFm : public TUpdateFrameFm
{
    Q_OBJECT
public:
    explicit TUpdateRateFm(QWidget *parent = nullptr);
    ~TUpdateRateFm() override;

    // The four options in order: deposit rates, exchange rates, trading fees, weekly package.
    QCheckBox *Option(int Index) const { return m_items[Index]; }
    // Enables the update buttons exactly when an option is ticked.
    void RzCheckGroupChange();
    // The web service's date, asked once per frame; today when it cannot be had.
    TDateTime ServerDate();

protected:
    void RunSteps() override;
    void SetOptionsEnabled(bool Enabled) override;
    bool Accept(const QString &Address, const QString &Text) override;

private:
    int UpdateDepositRates();
    int UpdateExchangeRates();
    int UpdateFees();
    void UpdateInfoPackage();
    // Writes the server's date into [OnlineUpdate] Key.
    void StampUpdate(const QString &Key);

    QCheckBox *m_items[4] = {};
    TDateTime m_serverDate = 0;
};

} // namespace market
