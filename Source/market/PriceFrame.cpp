#include "PriceFrame.h"

#include "BookUnit.h"
#include "MarketFolders.h"
#include "ReplyDocument.h"

#include "IniUnt.h"
#include "SettingUT.h"
#include "tvDatetimePicker.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace market {

namespace {

constexpr qint64 MaxCacheBytes = 64 * 1024 * 1024;

QString dayText(TDateTime Day) { return jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd")); }

// The reply as it is kept: UTF-8 under a declaration that says so.
QByteArray cacheBytes(const QString &Text)
{
    QString body = Text.trimmed();
    if (body.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        const qsizetype end = body.indexOf(QLatin1String("?>"));
        body = end < 0 ? QString() : body.mid(end + 2);
    }
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + body.toUtf8();
}

} // namespace

TPriceFrameFm::TPriceFrameFm(QWidget *parent) : TUpdateFrameFm(parent)
{
    QGroupBox *group = OptionsBox();
    group->setObjectName(QStringLiteral("RzRadioGroup"));
    new QVBoxLayout(group);
    RzDTESomeDay = new TLsDatetimePicker(group);
    RzDTESomeDay->setObjectName(QStringLiteral("RzDTESomeDay"));
    RzDTEBeginDay = new TLsDatetimePicker(group);
    RzDTEBeginDay->setObjectName(QStringLiteral("RzDTEBeginDay"));
    RzDTEEndDay = new TLsDatetimePicker(group);
    RzDTEEndDay->setObjectName(QStringLiteral("RzDTEEndDay"));
    for (TLsDatetimePicker *picker : {RzDTESomeDay, RzDTEBeginDay, RzDTEEndDay}) {
        picker->SetDate(std::trunc(jetdate::today()));
        picker->setFixedWidth(120);
    }
}

TPriceFrameFm::~TPriceFrameFm() = default;

QRadioButton *TPriceFrameFm::AddOption(const QString &Caption)
{
    auto *rows = static_cast<QVBoxLayout *>(OptionsBox()->layout());
    auto *line = new QHBoxLayout;
    auto *option = new QRadioButton(Caption, OptionsBox());
    option->setObjectName(QStringLiteral("RzRadioGroupItem%1").arg(m_options.size()));
    const int row = int(m_options.size());
    line->addWidget(option);
    if (row == 1)
        line->addWidget(RzDTESomeDay);
    if (row == 2) {
        line->addWidget(new QLabel(QStringLiteral("从"), OptionsBox()));
        line->addWidget(RzDTEBeginDay);
        line->addWidget(new QLabel(QStringLiteral("到"), OptionsBox()));
        line->addWidget(RzDTEEndDay);
    }
    line->addStretch(1);
    rows->addLayout(line);
    m_rows.append(line);
    m_options.append(option);
    connect(option, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            RzRadioGroupClick();
    });
    if (row == 0)
        option->setChecked(true);
    return option;
}

int TPriceFrameFm::ItemIndex() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i)
        if (m_options.at(i)->isChecked())
            return int(i);
    return -1;
}

void TPriceFrameFm::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < m_options.size())
        m_options.at(Index)->setChecked(true);
    RzRadioGroupClick();
}

void TPriceFrameFm::RzRadioGroupClick()
{
    const int index = ItemIndex();
    RzDTESomeDay->setEnabled(index == 1);
    RzDTEBeginDay->setEnabled(index == 2);
    RzDTEEndDay->setEnabled(index == 2);
}

void TPriceFrameFm::SetOptionsEnabled(bool Enabled)
{
    OptionsBox()->setEnabled(Enabled);
    if (Enabled)
        RzRadioGroupClick();
}

QString TPriceFrameFm::CacheFile(TDateTime Day) const
{
    return StockCacheFolder() + QLatin1Char('/') + Texts().CachePrefix
           + jetdate::toDate(Day).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xml");
}

bool TPriceFrameFm::Accept(const QString &Address, const QString &Text)
{
    return Address.contains(QLatin1String(".asmx"), Qt::CaseInsensitive) && Text.size() > Texts().MinChars
           && Text.contains(QLatin1String("xml "), Qt::CaseInsensitive);
}

bool TPriceFrameFm::CanStart()
{
    const int option = ItemIndex();
    const auto refuse = [](TLsDatetimePicker *Picker, const QString &Text) {
        ShowMsgBox(Text);
        Picker->setFocus();
        return false;
    };
    if (option == 1 && RzDTESomeDay->Date() <= 0)
        return refuse(RzDTESomeDay, QStringLiteral("请输入日期！"));
    if (option == 2) {
        const TDateTime begin = RzDTEBeginDay->Date(), end = RzDTEEndDay->Date();
        if (begin <= 0)
            return refuse(RzDTEBeginDay, QStringLiteral("请输入开始日期！"));
        if (end <= 0)
            return refuse(RzDTEEndDay, QStringLiteral("请输入结束日期！"));
        if (std::trunc(begin) > std::trunc(end))
            return refuse(RzDTEBeginDay, QStringLiteral("开始日期不能大于结束日期，请重新输入！"));
        if (std::trunc(end) - std::trunc(begin) > 30)
            RzDTEBeginDay->SetDate(std::trunc(end) - 30);
    }
    return true;
}

void TPriceFrameFm::RunSteps()
{
    const int option = ItemIndex();
    TPriceLines lines;
    QString fresh;
    const auto applyDay = [&](TDateTime Day) {
        if (ApplyAndLog(lines, Day) && Day > 0 && !fresh.isEmpty())
            SaveCache(Day, fresh);
    };
    if (option == 1) {
        const TDateTime day = std::trunc(RzDTESomeDay->Date());
        if (FetchDay(day, lines, fresh) == TFetched::Text)
            applyDay(day);
    } else if (option == 2) {
        const TDateTime begin = std::trunc(RzDTEBeginDay->Date());
        for (TDateTime day = std::trunc(RzDTEEndDay->Date()); day >= begin && !PumpAborted(); day -= 1) {
            const TFetched::Kind kind = FetchDay(day, lines, fresh);
            if (kind == TFetched::Error)
                break;
            if (kind == TFetched::Text)
                applyDay(day);
        }
    } else if (option == 0) {
        if (FetchDay(0, lines, fresh) == TFetched::Text)
            applyDay(0);
    } else
        RunOtherOption(option);
}

TFetched::Kind TPriceFrameFm::FetchDay(TDateTime Day, TPriceLines &Lines, QString &Fresh)
{
    const TKindTexts &texts = Texts();
    Fresh.clear();
    LogLine(DashLine());
    if (Day > 0) {
        const QString cache = CacheFile(Day);
        QFile file(cache);
        QString text;
        if (QFileInfo(cache).isFile() && file.size() <= MaxCacheBytes && file.open(QIODevice::ReadOnly)
            && DecodeReply(file.readAll(), QString(), text)) {
            LogLine(texts.Cached.arg(DateToChineseText(Day)));
            if (ParseText(text, Day, Lines))
                return TFetched::Text;
            // A cache that no longer parses is asked again.
        }
        LogLine(texts.DayStart.arg(DateToChineseText(Day)));
    } else
        LogLine(texts.LatestStart);
    LogLine(QStringLiteral("与服务器通讯中，请耐心等待"));
    SetProgress(0);
    ShowProgress(true);
    const TFetched fetched = Fetch(ServiceAddress(Day > 0 ? texts.DayRequest : texts.LatestRequest, Day));
    ShowProgress(false);
    if (!fetched.HasText())
        return fetched.Result;
    if (!ParseText(fetched.Body, Day, Lines))
        return TFetched::Empty;
    // Kept in the day's cache only once it was applied whole.
    Fresh = fetched.Body;
    return TFetched::Text;
}

void TPriceFrameFm::SaveCache(TDateTime Day, const QString &Text)
{
    const QString cache = CacheFile(Day);
    LogLine(QStringLiteral("自动保存数据 - %1").arg(QDir::toNativeSeparators(cache)));
    QDir().mkpath(QFileInfo(cache).absolutePath());
    TWholeFile file(cache);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(cacheBytes(Text));
        file.commit();
    }
}

bool TPriceFrameFm::ParseText(const QString &Text, TDateTime FallbackDay, TPriceLines &Lines)
{
    TReplyDocument document;
    if (!document.Load(Text) || RecordCount(document) == 0) {
        LogLine(QStringLiteral("解析失败"));
        return false;
    }
    const int records = RecordCount(document);
    LogLine(QStringLiteral("开始解析数据(共%1条记录)").arg(records));
    ShowProgress(records > 100);
    if (!ReadReply(document, Lines)) {
        ShowProgress(false);
        LogLine(QStringLiteral("解析失败"));
        return false;
    }
    if (Lines.DayText.isEmpty() && FallbackDay > 0)
        Lines.DayText = dayText(FallbackDay);
    ShowProgress(false);
    if (PumpAborted())
        return false;
    LogLine(QStringLiteral("解析数据完成"));
    return true;
}

bool TPriceFrameFm::ApplyAndLog(const TPriceLines &Lines, TDateTime Day)
{
    if (PumpAborted())
        return false;
    // A day the reply names must be one the book may hold, and not after tomorrow.
    if (!IsPlausibleReplyDateText(Lines.DayText)) {
        LogLine(DateRefusedLine(Lines.DayText));
        return false;
    }
    const TApplyResult result = Apply(Lines, Day);
    ShowProgress(false);
    if (result.Failed) {
        LogLine(SaveFailedLine());
        return false;
    }
    if (PumpAborted())
        return false;
    Tag += result.Added;
    LogResult(result);
    const TDateTime day = PriceDay(Lines, Day);
    if (result.Saved > 0 && Settings) {
        TLsIniFile *ini = Settings->IniFile();
        // A stamp from the future (an earlier reply's) does not hold later days back.
        TDateTime last = ini->ReadDate(QStringLiteral("OnlineUpdate"), Texts().LastDayKey, 0);
        if (!IsPlausibleReplyDate(last))
            last = 0;
        if (day > last)
            ini->WriteDateTime(QStringLiteral("OnlineUpdate"), Texts().LastDayKey, day);
    }
    return true;
}

} // namespace market
