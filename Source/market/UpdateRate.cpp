/*
 * Downloads up to four kinds of data, one after another, as the ticked boxes ask. RunSteps calls
 * one method per box; the three rate methods each fetch, parse, apply and then stamp the date of
 * the update, returning how many records changed, which adds to Tag. A step that fails returns 0
 * and the next one still runs, while an abort stops the rest. The weekly package goes its own way:
 * a descriptor is fetched first, and its date decides whether the package itself is downloaded and
 * installed. The stamps share one server date, kept in m_serverDate once it has been read.
 */
#include "UpdateRate.h"

#include "BookUnit.h"
#include "InfoPackage.h"
#include "MarketFolders.h"
#include "PublicRates.h"
#include "ReplyDocument.h"

#include "Book.h"
#include "BondCalc.h"
#include "IniUnt.h"
#include "MainCtrl.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "UserFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTemporaryFile>

#include <cmath>
#include <memory>

namespace market {

namespace {

const QString UpdateRateSection = QStringLiteral("TUpdateRateFm");
const QString UpdateSection = QStringLiteral("OnlineUpdate");

// Null without Settings, so callers test the result before they read or write.
TLsIniFile *ini() { return Settings ? Settings->IniFile() : nullptr; }

} // namespace

TUpdateRateFm::TUpdateRateFm(QWidget *parent) : TUpdateFrameFm(parent)
{
    setObjectName(QStringLiteral("UpdateRateFm"));
    setWindowTitle(QStringLiteral("获取理财信息"));
    QGroupBox *group = OptionsBox();
    group->setObjectName(QStringLiteral("RzCheckGroup"));
    auto *grid = new QGridLayout(group);
    const char *names[] = {"RzCheckGroupSavingRate", "RzCheckGroupExchangeRate", "RzCheckGroupTransFee",
                           "RzCheckGroupInfoMagazine"};
    const QString captions[] = {QStringLiteral("获取存款利率"), QStringLiteral("获取外汇牌价"),
                                QStringLiteral("获取证券交易费率"), QStringLiteral("下载Tovrin周刊")};
    // Two boxes to a row: index 2 goes to row 1, column 0 and index 3 to row 1, column 1.
    for (int i = 0; i < 4; ++i) {
        m_items[i] = new QCheckBox(captions[i], group);
        m_items[i]->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(m_items[i], i / 2, i % 2);
        connect(m_items[i], &QCheckBox::toggled, this, &TUpdateRateFm::RzCheckGroupChange);
    }
    // The remembered ticks: 1 deposit rates, 2 exchange rates, 8 weekly package; the fees start off.
    const int option = ini() ? ini()->ReadInteger(UpdateRateSection, QStringLiteral("Option"), 11) : 11;
    m_items[0]->setChecked(option & 1);
    m_items[1]->setChecked(option & 2);
    m_items[2]->setChecked(false);
    m_items[3]->setChecked(option & 8);
    // Needed when nothing is ticked: setting an unticked box to false emits no toggled signal, and
    // the update button would stay enabled.
    RzCheckGroupChange();
}

TUpdateRateFm::~TUpdateRateFm() = default;

void TUpdateRateFm::RzCheckGroupChange()
{
    bool any = false;
    for (QCheckBox *item : m_items)
        any = any || (item && item->isChecked());
    // During a run the buttons are left alone, since RzButtonUpdateClick holds them disabled until
    // it ends.
    for (QPushButton *b : {RzButtonUpdate, UpdateButton})
        if (b && !Running())
            b->setEnabled(any);
}

void TUpdateRateFm::SetOptionsEnabled(bool Enabled) { OptionsBox()->setEnabled(Enabled); }

bool TUpdateRateFm::Accept(const QString &Address, const QString &Text)
{
    // A web service reply must look like XML, for which "xml " as in "<?xml version" is enough. Of
    // the other addresses only the descriptor's is accepted, whatever its text says.
    if (Address.contains(QLatin1String(".asmx"), Qt::CaseInsensitive))
        return Text.contains(QLatin1String("xml "), Qt::CaseInsensitive);
    return Address.contains(QLatin1String("configure_ls5"), Qt::CaseInsensitive);
}

void TUpdateRateFm::RunSteps()
{
    // Saved before the first step, so the choice is kept even if the run is aborted. Deposit rates
    // and package ticked give 1 | 8 = 9; the fee box is left out because it starts unticked each
    // time.
    if (TLsIniFile *file = ini())
        file->WriteInteger(UpdateRateSection, QStringLiteral("Option"),
                           (m_items[0]->isChecked() ? 1 : 0) | (m_items[1]->isChecked() ? 2 : 0)
                               | (m_items[3]->isChecked() ? 8 : 0));
    if (m_items[0]->isChecked())
        Tag += UpdateDepositRates();
    // Asked between steps, so an abort during one step keeps the following ones from starting.
    if (!PumpAborted() && m_items[1]->isChecked())
        Tag += UpdateExchangeRates();
    if (!PumpAborted() && m_items[2]->isChecked())
        Tag += UpdateFees();
    if (!PumpAborted() && m_items[3]->isChecked())
        UpdateInfoPackage();
}

TDateTime TUpdateRateFm::ServerDate()
{
    if (m_serverDate > 0)
        return m_serverDate;
    ShowProgress(false);
    // Quiet, because this request is made in the middle of another step's log.
    const TFetched fetched = Fetch(ServiceAddress(TServiceRequest::ServerTime), true);
    if (fetched.HasText()) {
        TReplyDocument document;
        if (document.Load(fetched.Body)) {
            bool several = false;
            const QString time = document.PathText(
                {QStringLiteral("string"), QStringLiteral("TBSERVERTIME"), QStringLiteral("TBTIME"), QStringLiteral("TIME")},
                &several);
            if (several)
                LogLine(QStringLiteral("服务器返回了不止一个日期，改用本机日期"));
            const TDateTime day = ParseLeadingDate(time);
            if (IsPlausibleReplyDate(day)) {
                // Drops the time of day, so 45000.75 is kept as 45000. Only a plausible server
                // date is stored.
                m_serverDate = std::trunc(day);
                return m_serverDate;
            }
            if (!time.isEmpty())
                LogLine(QStringLiteral("服务器返回的日期（%1）不正确，改用本机日期").arg(time));
        }
    }
    // Not stored in m_serverDate, so the next call asks the server again.
    return std::trunc(jetdate::today());
}

void TUpdateRateFm::StampUpdate(const QString &Key)
{
    // May send a request and log lines of its own, so a step calls this only after it has changed
    // something.
    const TDateTime day = ServerDate();
    if (TLsIniFile *file = ini())
        file->WriteDateTime(UpdateSection, Key, day);
}

namespace {

// Loads Text as a reply document, logging "解析失败" when it is none or holds no records.
bool loadReply(TReplyDocument &Document, const QString &Text, const std::function<int(const TReplyDocument &)> &Count,
               const TRunContext &Context)
{
    // The order matters: Count is asked only of a document that loaded.
    if (!Document.Load(Text) || Count(Document) == 0) {
        Context.Log(QStringLiteral("解析失败"));
        return false;
    }
    return true;
}

} // namespace

int TUpdateRateFm::UpdateDepositRates()
{
    LogFetchStart(QStringLiteral("开始下载存款利率"));
    QStringList texts;
    // All three replies are collected before anything is parsed, so one missing reply leaves the
    // stored rates untouched.
    for (TServiceRequest request :
         {TServiceRequest::RMBSaveRate, TServiceRequest::ForeignSaveRate, TServiceRequest::OtherSaveRate}) {
        const TFetched fetched = Fetch(ServiceAddress(request));
        if (!fetched.HasText())
            return 0;
        texts << fetched.Body;
    }
    const TRunContext context = Context();
    QList<TDepositRateLine> lines;
    int records = 0;
    for (const QString &text : texts) {
        TReplyDocument document;
        // One reply that cannot be parsed drops the other two as well, still before anything is
        // applied.
        if (!document.Load(text)) {
            LogLine(QStringLiteral("解析失败"));
            return 0;
        }
        records += DepositRecordCount(document);
        lines += ReadDepositRates(document);
    }
    // The sum over the three replies counts, so a single empty one is accepted: 5 + 0 + 7 records
    // go on as 12.
    if (records == 0) {
        LogLine(QStringLiteral("解析失败"));
        return 0;
    }
    LogLine(QStringLiteral("开始解析数据(共%1条记录)").arg(records));
    if (PumpAborted())
        return 0;
    LogLine(QStringLiteral("解析数据完成"));
    // The bar appears from 11 lines on; 10 or fewer run without it.
    ShowProgress(lines.size() > 10);
    LogLine(QStringLiteral("开始更新存款利率(共%1条记录)").arg(lines.size()));
    bool failed = false;
    const int count = ApplyDepositRates(lines, context, failed);
    ShowProgress(false);
    if (failed)
        LogLine(SaveFailedLine());
    // After an abort the step reports 0 and does not stamp the date, whatever count came back.
    if (PumpAborted())
        return 0;
    if (count == 0)
        LogLine(QStringLiteral("没有存款利率记录被更新"));
    else {
        // Stamped only when at least one record changed, so a run without changes keeps the
        // earlier date.
        StampUpdate(QStringLiteral("SavingRate"));
        LogLine(QStringLiteral("成功地更新了%1条存款利率记录").arg(count));
    }
    return count;
}

int TUpdateRateFm::UpdateExchangeRates()
{
    LogFetchStart(QStringLiteral("开始下载外汇汇率"));
    const TFetched fetched = Fetch(ServiceAddress(TServiceRequest::ExchangeRate));
    if (!fetched.HasText())
        return 0;
    const TRunContext context = Context();
    TReplyDocument document;
    // The reply counts as parsed only if it holds at least one INFOQUOTEPRICE record; loadReply
    // has logged the failure otherwise.
    if (!loadReply(document, fetched.Body, [](const TReplyDocument &d) { return d.Count(QStringLiteral("INFOQUOTEPRICE")); },
                   context))
        return 0;
    const QList<TExchangeRateLine> lines = ReadExchangeRates(document);
    LogLine(QStringLiteral("开始解析数据(共%1条记录)").arg(lines.size()));
    if (PumpAborted())
        return 0;
    LogLine(QStringLiteral("解析数据完成"));
    ShowProgress(lines.size() > 10);
    LogLine(QStringLiteral("开始更新外汇汇率(共%1条记录)").arg(lines.size()));
    bool failed = false;
    const int count = ApplyExchangeRates(lines, context, failed);
    ShowProgress(false);
    if (failed)
        LogLine(SaveFailedLine());
    if (PumpAborted())
        return 0;
    if (count == 0)
        LogLine(QStringLiteral("没有外汇汇率记录被更新"));
    else {
        StampUpdate(QStringLiteral("ExchangeRate"));
        LogLine(QStringLiteral("成功地更新了%1条外汇汇率记录").arg(count));
    }
    return count;
}

int TUpdateRateFm::UpdateFees()
{
    LogFetchStart(QStringLiteral("开始下载证券交易费率"));
    const TFetched fetched = Fetch(ServiceAddress(TServiceRequest::StockDealFee));
    if (!fetched.HasText())
        return 0;
    const TRunContext context = Context();
    TReplyDocument document;
    if (!loadReply(document, fetched.Body, [](const TReplyDocument &d) { return d.Count(QStringLiteral("InfoDealFee")); },
                   context))
        return 0;
    const QList<TFeeLine> lines = ReadFees(document);
    LogLine(QStringLiteral("开始解析数据(共%1条记录)").arg(lines.size()));
    if (PumpAborted())
        return 0;
    LogLine(QStringLiteral("解析数据完成"));
    ShowProgress(lines.size() > 10);
    LogLine(QStringLiteral("开始更新证券交易费率(共%1条记录)").arg(lines.size()));
    // The open book's calculator, so that what it holds follows; else one of our own.
    std::unique_ptr<TBondCalc> own;
    // Borrowed from the book, which keeps ownership; a calculator made here belongs to own and
    // lives until this method returns.
    TBondCalc *calc = MainCtrl && MainCtrl->Book() ? MainCtrl->Book()->BondCalc.get() : nullptr;
    if (!calc) {
        own = std::make_unique<TBondCalc>();
        calc = own.get();
    }
    bool failed = false;
    const int count = ApplyFees(lines, *calc, context, failed);
    ShowProgress(false);
    if (failed)
        LogLine(SaveFailedLine());
    if (PumpAborted())
        return 0;
    if (count == 0)
        LogLine(QStringLiteral("没有证券交易费率记录被更新"));
    else {
        StampUpdate(QStringLiteral("TransFee"));
        LogLine(QStringLiteral("成功地更新了%1条证券交易费率记录").arg(count));
    }
    return count;
}

void TUpdateRateFm::UpdateInfoPackage()
{
    LogLine(DashLine());
    LogLine(QStringLiteral("开始下载Tovrin周刊"));
    // The bar is reset before it is shown, so it does not open with the value of an earlier step.
    SetProgress(0);
    ShowProgress(true);
    const TFetched fetched = Fetch(ServiceAddress(TServiceRequest::InfoConfigure));
    ShowProgress(false);
    const QString folder = InfoFolder();
    win::MakeOwnFolder(folder);
    // A date from the future (an earlier descriptor's) holds no later package back.
    TDateTime stored = ini() ? ini()->ReadDate(UpdateSection, QStringLiteral("InfoMagazine"), 0) : 0;
    // With 0 as the stored date, any descriptor with a positive date counts as newer.
    if (!IsPlausibleReplyDate(stored))
        stored = 0;
    // A descriptor that did not come has said what failed already.
    if (!fetched.HasText())
        return;
    TPackageDescriptor descriptor;
    bool success = false;
    if (fetched.Body.size() >= 2) {
        descriptor = ReadDescriptor(fetched.Body);
        // A descriptor without a date, at 0, is not refused here; it simply fails the comparison
        // with the stored date below.
        if (descriptor.ModiDate > 0 && !IsPlausibleReplyDate(descriptor.ModiDate)) {
            LogLine(DateRefusedLine(descriptor.ModiText));
            return;
        }
        // The package comes from the service's own host only.
        const QUrl address(descriptor.InfoURL, QUrl::StrictMode);
        // With 45000 stored, a descriptor dated 45007 is downloaded and one dated 45000 is not.
        // StrictMode makes a malformed address invalid instead of repairing it.
        if (descriptor.ModiDate > stored && !descriptor.InfoURL.isEmpty() && IsServiceAddress(address)) {
            // The XXXXXX becomes a unique part of the name, and the file is deleted when this
            // object goes out of scope, installed or not.
            QTemporaryFile download(GetTempDir() + QStringLiteral("LsInfo-XXXXXX.zip"));
            if (download.open()) {
                // Opening created the file and fixed its name; it is closed so that DownloadToFile
                // can write to it by that name.
                download.close();
                THttpControl control;
                // The frame's own abort object, so the abort button stops this download just as it
                // stops a Fetch.
                control.Abort = &HttpAbort();
                control.HandleUserInput = true;
                control.MaxBytes = MaxPackageBytes;
                if (DownloadToFile(descriptor.InfoURL, download.fileName(), control)
                    && InstallInfoPackage(download.fileName(), folder)) {
                    success = true;
                    // The date is written only after the installation succeeded, so a failed
                    // attempt is tried again in the next run.
                    if (TLsIniFile *file = ini())
                        file->WriteDateTime(UpdateSection, QStringLiteral("InfoMagazine"), descriptor.ModiDate);
                    LogLine(QStringLiteral("下载完毕"));
                }
            }
        }
    }
    // A newer date without success means the download or installation did not happen; otherwise
    // there was nothing newer. An abort is left to RzButtonUpdateClick to report.
    if (!success && !PumpAborted())
        LogLine(descriptor.ModiDate > stored ? QStringLiteral("操作终止：下载失败")
                                             : QStringLiteral("操作终止：周刊已经是最新版本"));
}

} // namespace market
