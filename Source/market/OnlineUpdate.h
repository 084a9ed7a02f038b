#pragma once
// "联网更新公共数据": the one dialog from which the public data and the book's exchange rates are
// brought up to date from the web service. Four tabs: "一步更新" (all of it in one run), and the
// closing price, fund net value and rates frames.
#include "DialogFormUnt.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace market {

class TUpdateFundPriceFm;
class TUpdateRateFm;
class TUpdateSecuPriceFm;
class TUpdateFrameFm;

class TOnlineUpdateFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TOnlineUpdateFm(QWidget *parent = nullptr);
    ~TOnlineUpdateFm() override;

    // The one-step run.
    void RzButtonUpdateClick();
    void RzButtonAbortClick();
    void RzButtonQuitClick();
    void RzPageControlChange();
    // False while a run is in progress: the tab may not change.
    bool RzPageControlChanging() const;
    // Shows only the tab of Page (0 to 3) when OnlyThisPage, makes it the active one.
    void ShowPage(int Page, bool OnlyThisPage);

    bool Busy() const { return m_busy; }
    int Step() const { return m_step; }
    // The sum of the frames' counts.
    int Result() const;

    QTabWidget *RzPageControl = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QPlainTextEdit *RzMemo = nullptr;
    QLabel *RzLabelDesc = nullptr;
    QProgressBar *RzProgressBar = nullptr;
    QPushButton *RzButtonHelp = nullptr;
    QPushButton *RzButtonUpdate = nullptr;
    QPushButton *RzButtonAbort = nullptr;
    QPushButton *RzButtonQuit = nullptr;

    TUpdateSecuPriceFm *SecuFrame = nullptr;
    TUpdateFundPriceFm *FundFrame = nullptr;
    TUpdateRateFm *RateFrame = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void Embed(TUpdateFrameFm *Frame, QWidget *Tab);
    TUpdateFrameFm *FrameOfTab(int Index) const;
    void UpdateClicked();
    void AbortClicked();
    void HelpClicked();
    bool Running() const;

    bool m_aborted = false;
    bool m_busy = false;
    int m_step = 0;
};

// The entry point: Page 0 one-step, 1 security prices, 2 fund values, 3 rates and other data (any
// other value is 0). The sum of the counts of deposit, exchange and fee records stored and of
// securities and funds added.
int ShowOnlineUpdate(int Page, bool OnlyThisPage);

} // namespace market
