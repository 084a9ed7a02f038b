/*
 * Fits the price frame to securities prices and adds a fourth source, files picked by the user.
 * For downloads the base class runs the steps and calls the overrides that count, read and apply
 * records. With the file option, RunOtherOption hands each chosen file to ReadPriceFile, which
 * tells XML from comma-separated text by the first line and passes the parsed lines to the same
 * apply step. The holdings-only box is read when prices are applied, so it governs both ways.
 */
#include "UpdateSecuPrice.h"

#include "MarketFolders.h"
#include "ReplyDocument.h"
#include "WebService.h"

#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace market {

namespace {

const QString UpdateSecuPriceSection = QStringLiteral("TUpdateSecuPriceFm");
constexpr qint64 MaxPriceFileBytes = 64 * 1024 * 1024;

} // namespace

TUpdateSecuPriceFm::TUpdateSecuPriceFm(QWidget *parent) : TPriceFrameFm(parent)
{
    setObjectName(QStringLiteral("UpdateSecuPriceFm"));
    setWindowTitle(QStringLiteral("获取证券价格"));
    AddOption(QStringLiteral("自动获取最新价格"));
    AddOption(QStringLiteral("自动获取某天的价格"));
    AddOption(QStringLiteral("自动获取一段时间的价格"));
    AddOption(QStringLiteral("从指定文件中读入价格"));
    // The line of the fourth option, so that option must have been added before this.
    QHBoxLayout *files = OptionLine(3);
    RzEFile = new QLineEdit(OptionsBox());
    RzEFile->setObjectName(QStringLiteral("RzEFile"));
    RzEFile->setReadOnly(true);
    // Position 1 keeps the line's first item in front, and the stretch of 1 gives the file names
    // the spare width.
    files->insertWidget(1, RzEFile, 1);
    RzBBBrowseFile = new QPushButton(QStringLiteral("浏览"), OptionsBox());
    RzBBBrowseFile->setObjectName(QStringLiteral("RzBBBrowseFile"));
    files->insertWidget(2, RzBBBrowseFile);
    RzCBOnlyHave = new QCheckBox(QStringLiteral("仅获取持仓证券价格"), OptionsBox());
    RzCBOnlyHave->setObjectName(QStringLiteral("RzCBOnlyHave"));
    OptionsBox()->layout()->addWidget(RzCBOnlyHave);
    // Without a stored value or without Settings the box starts ticked.
    RzCBOnlyHave->setChecked(Settings ? Settings->IniFile()->ReadBool(UpdateSecuPriceSection, QStringLiteral("Option"), true) : true);
    connect(RzBBBrowseFile, &QPushButton::clicked, this, &TUpdateSecuPriceFm::RzBBBrowseFileClick);
    SetItemIndex(0);
    // Brings the browse button, made after the options, in line with the selected index 0, which
    // disables it.
    RzRadioGroupClick();
}

TUpdateSecuPriceFm::~TUpdateSecuPriceFm() = default;

const TPriceFrameFm::TKindTexts &TUpdateSecuPriceFm::Texts() const
{
    static const TKindTexts texts{QString(),
                                  QStringLiteral("直接读取已下载的%1的证券价格"),
                                  QStringLiteral("开始下载%1的证券价格"),
                                  QStringLiteral("开始下载最新证券价格"),
                                  TServiceRequest::SecuritiesPrices,
                                  TServiceRequest::LatestSecuritiesPrices,
                                  8192,
                                  QStringLiteral("SecuPrice")};
    return texts;
}

int TUpdateSecuPriceFm::RecordCount(const TReplyDocument &Document) const { return SecuRecordCount(Document); }

bool TUpdateSecuPriceFm::ReadReply(const TReplyDocument &Document, TPriceLines &Lines) const
{
    return ReadSecuPriceReply(Document, Lines);
}

TApplyResult TUpdateSecuPriceFm::Apply(const TPriceLines &Lines, TDateTime Day)
{
    // The box is read at each call, not remembered from the start of the run.
    return ApplySecuPrices(Lines, Day, RzCBOnlyHave->isChecked(), Context());
}

void TUpdateSecuPriceFm::LogResult(const TApplyResult &Result)
{
    if (Result.Added > 0)
        LogLine(QStringLiteral("成功地添加了%1条证券记录").arg(Result.Added));
    LogLine(Result.Saved == 0 ? QStringLiteral("没有证券价格记录被更新")
                              : QStringLiteral("成功地更新了%1条证券价格记录").arg(Result.Saved));
}

void TUpdateSecuPriceFm::RzRadioGroupClick()
{
    TPriceFrameFm::RzRadioGroupClick();
    if (RzBBBrowseFile) // not yet made while the options are added
        RzBBBrowseFile->setEnabled(ItemIndex() == 3);
}

void TUpdateSecuPriceFm::SetOptionsEnabled(bool Enabled)
{
    TPriceFrameFm::SetOptionsEnabled(Enabled);
    // Enabled alone is not enough: after a run the button comes back only if the file option is
    // the one selected.
    RzBBBrowseFile->setEnabled(Enabled && ItemIndex() == 3);
}

bool TUpdateSecuPriceFm::CanStart()
{
    if (!TPriceFrameFm::CanStart())
        return false;
    // Written only once the base class has agreed to start, so a refused start leaves the stored
    // choice as it was.
    if (Settings)
        Settings->IniFile()->WriteBool(UpdateSecuPriceSection, QStringLiteral("Option"), RzCBOnlyHave->isChecked());
    return true;
}

void TUpdateSecuPriceFm::SetFiles(const QStringList &Files)
{
    // The list itself drives the reading; the joined text is only for display and is never split
    // again.
    m_files = Files;
    RzEFile->setText(Files.join(QLatin1Char(';')));
}

void TUpdateSecuPriceFm::RzBBBrowseFileClick()
{
    const QString folder = StockCacheFolder();
    // Opens in the cache folder if it exists. Cancelling returns an empty list, which leaves the
    // earlier selection in place.
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("选择价格文件"),
                                                            QFileInfo(folder).isDir() ? folder : QString(),
                                                            QStringLiteral("价格文件(*.xml *.txt)"));
    if (!files.isEmpty())
        SetFiles(files);
}

void TUpdateSecuPriceFm::RunOtherOption(int Index)
{
    if (Index != 3)
        return;
    for (const QString &file : m_files) {
        // An abort takes effect between files; one that cannot be read does not stop those after
        // it.
        if (PumpAborted())
            break;
        ReadPriceFile(file);
    }
}

void TUpdateSecuPriceFm::ReadPriceFile(const QString &FileName)
{
    LogLine(DashLine());
    LogLine(QStringLiteral("读取指定证券价格文件：%1").arg(FileName));
    const QString unreadable = QStringLiteral("操作终止：文件") + FileName + QStringLiteral("不可识别");
    QFile file(FileName);
    // The size is checked before the file is opened, as readAll below takes the whole content into
    // memory. A file of exactly 67108864 bytes still passes.
    if (!QFileInfo(FileName).isFile() || file.size() > MaxPriceFileBytes || !file.open(QIODevice::ReadOnly)) {
        LogLine(unreadable);
        return;
    }
    QString text;
    if (!DecodeReply(file.readAll(), QString(), text)) {
        LogLine(unreadable);
        return;
    }
    // "\r\n" comes first in the pattern so that it counts as one break; the other two cover files
    // with a single end-of-line character.
    const QString first = text.section(QRegularExpression(QStringLiteral("\r\n|\r|\n")), 0, 0);
    TPriceLines lines;
    if (first.contains(QLatin1String("<?xml"))) {
        // The XML branch hands today's date, without a time of day, to the parser.
        if (ParseText(text, std::trunc(jetdate::today()), lines))
            ApplyAndLog(lines, 0);
    } else if (first.trimmed().toLower().startsWith(QLatin1String("date,"))) {
        // Reached when the first line, trimmed and in lower case, starts with "date,": "
        // Date,Code" qualifies, "Code,Date" does not.
        if (ReadPriceFileText(text, lines))
            ApplyAndLog(lines, 0);
        else
            LogLine(unreadable);
    } else
        LogLine(unreadable);
}

} // namespace market
