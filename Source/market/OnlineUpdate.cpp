/*
 * Runs the online update dialog, whose first tab performs the security price, fund price and rate
 * updates in one go and whose other three tabs each hold one update frame for separate use. The
 * frames are embedded and share the dialog's progress bar and its Update and Abort buttons, while
 * their log target follows the current tab. A click on Update goes to the current tab's frame, or
 * to the one-step run on tab 0, which calls the same frames in sequence. The enabled state of the
 * Abort button doubles as the sign of a run: it locks the tabs and blocks closing.
 */
#include "OnlineUpdate.h"

#include "UpdateFundPrice.h"
#include "UpdateRate.h"
#include "UpdateSecuPrice.h"

#include "ChildFormUnt.h"
#include "PageHost.h"
#include "UserMessages.h"

#include "BusinessUT.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace market {

TOnlineUpdateFm::TOnlineUpdateFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("OnlineUpdateFm"));
    setWindowTitle(QStringLiteral("联网更新公共数据"));
    QWidget *panel = ClientPanel();
    panel->setFixedSize(560, 430);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);

    RzPageControl = new QTabWidget(panel);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    const auto tab = [this](const char *Name, const QString &Caption) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(Name));
        RzPageControl->addTab(sheet, Caption);
        return sheet;
    };
    TabSheet1 = tab("TabSheet1", QStringLiteral("一步更新"));
    TabSheet2 = tab("TabSheet2", QStringLiteral("股票收盘价"));
    TabSheet3 = tab("TabSheet3", QStringLiteral("基金净值"));
    TabSheet4 = tab("TabSheet4", QStringLiteral("其它更新"));
    layout->addWidget(RzPageControl, 1);

    auto *sheet1 = new QVBoxLayout(TabSheet1);
    auto *info = new QGroupBox(QStringLiteral(" 信息 "), TabSheet1);
    auto *infoLayout = new QVBoxLayout(info);
    RzMemo = new QPlainTextEdit(info);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setReadOnly(true);
    infoLayout->addWidget(RzMemo);
    sheet1->addWidget(info, 1);
    auto *desc = new QGroupBox(QStringLiteral(" 说明 "), TabSheet1);
    auto *descLayout = new QVBoxLayout(desc);
    RzLabelDesc = new QLabel(QStringLiteral("　　一步更新将会自动联网更新公共数据，包括最新的持仓证券收盘价，最新的基金净值，"
                                            "以及最新的存款利率等信息。"),
                             desc);
    RzLabelDesc->setObjectName(QStringLiteral("RzLabelDesc"));
    RzLabelDesc->setTextFormat(Qt::PlainText);
    RzLabelDesc->setWordWrap(true);
    descLayout->addWidget(RzLabelDesc);
    sheet1->addWidget(desc);

    RzProgressBar = new QProgressBar(panel);
    RzProgressBar->setObjectName(QStringLiteral("RzProgressBar"));
    RzProgressBar->setRange(0, 100);
    RzProgressBar->setValue(0);
    RzProgressBar->hide(); // shown while a step fetches or works through many records
    layout->addWidget(RzProgressBar);
    auto *buttons = new QHBoxLayout;
    const auto button = [panel, buttons](const char *Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, panel);
        b->setObjectName(QString::fromLatin1(Name));
        buttons->addWidget(b);
        return b;
    };
    RzButtonHelp = button("RzButtonHelp", QStringLiteral("帮助"));
    buttons->addStretch(1);
    RzButtonUpdate = button("RzButtonUpdate", QStringLiteral("更新"));
    RzButtonAbort = button("RzButtonAbort", QStringLiteral("中止"));
    RzButtonQuit = button("RzButtonQuit", QStringLiteral("关闭"));
    // Disabled means idle. Running() and RzPageControlChanging() both read this state, so it has
    // to be off before the first run.
    RzButtonAbort->setEnabled(false);
    layout->addLayout(buttons);

    // Created without a parent; Embed() puts each under its tab, which then owns it. The progress
    // bar and buttons must exist by now because Embed() hands their pointers on.
    SecuFrame = new TUpdateSecuPriceFm;
    FundFrame = new TUpdateFundPriceFm;
    RateFrame = new TUpdateRateFm;
    Embed(SecuFrame, TabSheet2);
    Embed(FundFrame, TabSheet3);
    Embed(RateFrame, TabSheet4);
    m_aborted = false;

    // Lets eventFilter() see each enabled change of the button, whoever causes it, and lock or
    // free the tabs.
    RzButtonAbort->installEventFilter(this);
    // Ticking a rate option can change whether an update is possible there, so the shared Update
    // button is worked out again on each toggle.
    for (QCheckBox *option : RateFrame->findChildren<QCheckBox *>())
        connect(option, &QCheckBox::toggled, this, &TOnlineUpdateFm::RzPageControlChange);
    connect(RzPageControl, &QTabWidget::currentChanged, this, &TOnlineUpdateFm::RzPageControlChange);
    connect(RzButtonUpdate, &QPushButton::clicked, this, &TOnlineUpdateFm::UpdateClicked);
    connect(RzButtonAbort, &QPushButton::clicked, this, &TOnlineUpdateFm::AbortClicked);
    connect(RzButtonQuit, &QPushButton::clicked, this, &TOnlineUpdateFm::RzButtonQuitClick);
    connect(RzButtonHelp, &QPushButton::clicked, this, &TOnlineUpdateFm::HelpClicked);
    RzPageControlChange();
}

TOnlineUpdateFm::~TOnlineUpdateFm() = default;

void TOnlineUpdateFm::Embed(TUpdateFrameFm *Frame, QWidget *Tab)
{
    // A new parent hides the widget, hence the show() further down. Qt::Widget makes it a plain
    // child instead of a window.
    Frame->setParent(Tab, Qt::Widget);
    Frame->HideFrame();
    Frame->NotifyOnClose = false;
    auto *layout = new QVBoxLayout(Tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame);
    Frame->show();
    Frame->ProgressBar = RzProgressBar;
    Frame->UpdateButton = RzButtonUpdate;
    Frame->AbortButton = RzButtonAbort;
    // The dialog's own buttons stand in for these. The hidden Update button still matters for the
    // rate frame: RzPageControlChange() reads its enabled state.
    const QList<QWidget *> own{Frame->RzButtonHelp, Frame->RzButtonUpdate, Frame->RzButtonAbort, Frame->RzButtonQuit,
                               Frame->RzStatusBar};
    for (QWidget *w : own)
        w->hide();
}

// Null stands for the one-step tab (index 0), and callers then use the dialog's own handler.
TUpdateFrameFm *TOnlineUpdateFm::FrameOfTab(int Index) const
{
    switch (Index) {
    case 1: return SecuFrame;
    case 2: return FundFrame;
    case 3: return RateFrame;
    default: return nullptr;
    }
}

// m_busy covers the one-step run including the gaps between its steps; the other terms cover a run
// started from a single tab and one that is still unwinding after an abort.
bool TOnlineUpdateFm::Running() const
{
    return m_busy || RzButtonAbort->isEnabled() || SecuFrame->Running() || FundFrame->Running() || RateFrame->Running();
}

bool TOnlineUpdateFm::RzPageControlChanging() const { return !RzButtonAbort->isEnabled(); }

void TOnlineUpdateFm::RzPageControlChange()
{
    if (!SecuFrame || !FundFrame || !RateFrame)
        return;
    const int index = RzPageControl->currentIndex();
    // Left alone during a run. Otherwise Update is enabled on tabs 0 to 2, and on tab 3 it mirrors
    // the rate frame's hidden button.
    if (!Running())
        RzButtonUpdate->setEnabled(index != 3 || RateFrame->RzButtonUpdate->isEnabled());
    // On the one-step tab all three frames write to the common log; on any other tab each writes
    // to its own.
    for (TUpdateFrameFm *frame : {static_cast<TUpdateFrameFm *>(SecuFrame), static_cast<TUpdateFrameFm *>(FundFrame),
                                  static_cast<TUpdateFrameFm *>(RateFrame)})
        frame->LogMemo = index == 0 ? RzMemo : frame->RzMemo;
}

void TOnlineUpdateFm::ShowPage(int Page, bool OnlyThisPage)
{
    if (Page < 0 || Page > 3)
        Page = 0;
    for (int i = 0; i < RzPageControl->count(); ++i)
        RzPageControl->setTabVisible(i, !OnlyThisPage || i == Page);
    RzPageControl->setCurrentIndex(Page);
    // Called directly because currentChanged is not emitted when Page is already the current tab.
    RzPageControlChange();
}

void TOnlineUpdateFm::UpdateClicked()
{
    // An aborted run may still be unwinding: no second run starts inside it.
    if (m_busy || SecuFrame->Running() || FundFrame->Running() || RateFrame->Running())
        return;
    const int index = RzPageControl->currentIndex();
    if (TUpdateFrameFm *frame = FrameOfTab(index))
        frame->RzButtonUpdateClick(RzButtonUpdate);
    else
        RzButtonUpdateClick();
}

void TOnlineUpdateFm::AbortClicked()
{
    // "中止" ends the run that is going on, whatever tab shows.
    if (m_busy) {
        RzButtonAbortClick();
        return;
    }
    for (TUpdateFrameFm *frame : {static_cast<TUpdateFrameFm *>(SecuFrame), static_cast<TUpdateFrameFm *>(FundFrame),
                                  static_cast<TUpdateFrameFm *>(RateFrame)})
        if (frame->Running()) {
            frame->RzButtonAbortClick(RzButtonAbort);
            return;
        }
}

void TOnlineUpdateFm::HelpClicked()
{
    if (TUpdateFrameFm *frame = FrameOfTab(RzPageControl->currentIndex()))
        frame->ShowHelp();
    else
        ShowHelp();
}

void TOnlineUpdateFm::RzButtonUpdateClick()
{
    RzMemo->clear();
    m_aborted = false;
    m_busy = true;
    m_step = 1;
    // The user's ticks on the rate tab. They are put back only once they have been read; after an
    // abort in step 1 or 2 the array is still all false and restoring it would clear the options.
    bool ticks[4] = {};
    bool remembered = false;
    const auto restore = [&] {
        if (remembered)
            for (int i = 0; i < 4; ++i)
                RateFrame->Option(i)->setChecked(ticks[i]);
    };
    try {
        SecuFrame->SetItemIndex(0);
        SecuFrame->RzButtonUpdateClick(nullptr);
        if (!m_aborted) {
            m_step = 2;
            FundFrame->SetItemIndex(0);
            FundFrame->RzButtonUpdateClick(nullptr);
        }
        if (!m_aborted) {
            for (int i = 0; i < 4; ++i)
                ticks[i] = RateFrame->Option(i)->isChecked();
            remembered = true;
            // Trading fees are never part of the one-step update.
            RateFrame->Option(2)->setChecked(false);
            const struct
            {
                int Option;
                int Step;
            } steps[] = {{0, 3}, {1, 4}, {3, 5}};
            // Runs each ticked option alone so that m_step tells which one is active. With options
            // 0, 2 and 3 ticked, option 0 runs as step 3, option 1 is skipped, option 3 runs as
            // step 5, and restore() then ticks 0, 2 and 3 again.
            for (const auto &s : steps) {
                if (m_aborted || !ticks[s.Option])
                    continue;
                m_step = s.Step;
                for (int i : {0, 1, 3})
                    RateFrame->Option(i)->setChecked(i == s.Option);
                RateFrame->RzButtonUpdateClick(nullptr);
            }
        }
        // Past the last step, so no branch of RzButtonAbortClick() matches a frame any more.
        if (!m_aborted)
            m_step = 6;
    } catch (...) {
    }
    // Also reached after an exception. Without an abort m_busy is still set here, so the toggles
    // leave the Update button untouched.
    restore();
    m_busy = false;
}

void TOnlineUpdateFm::RzButtonAbortClick()
{
    // Keeps RzButtonUpdateClick() from starting another step once the current frame call returns;
    // m_step selects the frame to stop now.
    m_aborted = true;
    m_busy = false;
    RzButtonAbort->setEnabled(false);
    RzButtonUpdate->setEnabled(true);
    if (m_step == 1)
        SecuFrame->RzButtonAbortClick(nullptr);
    else if (m_step == 2)
        FundFrame->RzButtonAbortClick(nullptr);
    else if (m_step >= 3 && m_step <= 5)
        RateFrame->RzButtonAbortClick(nullptr);
}

void TOnlineUpdateFm::RzButtonQuitClick() { close(); }

// Sum of the frames' Tag values, which ShowOnlineUpdate() returns to its caller.
int TOnlineUpdateFm::Result() const { return SecuFrame->Tag + FundFrame->Tag + RateFrame->Tag; }

bool TOnlineUpdateFm::eventFilter(QObject *watched, QEvent *event)
{
    // While a run is in progress the tabs stay where they are: the other tabs are locked too, so
    // that no key (Ctrl+Tab from the log) reaches them.
    if (watched == RzButtonAbort && event->type() == QEvent::EnabledChange) {
        const bool free = RzPageControlChanging();
        RzPageControl->tabBar()->setEnabled(free);
        // The current tab stays enabled because disabling a tab also disables its page. With a run
        // on tab 1, tabs 0, 2 and 3 are locked until Abort is disabled again.
        for (int i = 0; i < RzPageControl->count(); ++i)
            RzPageControl->setTabEnabled(i, free || i == RzPageControl->currentIndex());
    }
    return TDialogForm::eventFilter(watched, event);
}

void TOnlineUpdateFm::closeEvent(QCloseEvent *event)
{
    if (Running()) {
        event->ignore();
        return;
    }
    TDialogForm::closeEvent(event);
}

// Refuses to end the dialog during a run. Escape reaches a QDialog through reject() and done(), so
// the check in closeEvent() alone would not cover it.
void TOnlineUpdateFm::done(int result)
{
    if (Running())
        return;
    TDialogForm::done(result);
}

int ShowOnlineUpdate(int Page, bool OnlyThisPage)
{
    // Normalised here as well as in ShowPage() since Page is compared again below; 7, for example,
    // becomes 0.
    if (Page < 0 || Page > 3)
        Page = 0;
    TOnlineUpdateFm dialog(QApplication::activeWindow());
    dialog.ShowPage(Page, OnlyThisPage);
    dialog.exec();
    const int result = dialog.Result();
    // Only a dialog opened on the rate tab notifies the current page, and only if that page is no
    // report and its stamp differs from the current change count.
    if (dialog.RateFrame->Tag > 0 && Page == 3) {
        TChildForm *page = GetCurrentPage();
        if (page && !page->ReportPage && page->DataStamp != DataChangeCount)
            win::PostMessageToWindow(page, UM_DATACHANGED);
    }
    return result;
}

} // namespace market
