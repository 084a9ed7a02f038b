#include "WebService.h"

#include "SettingUT.h"

#include "Gbk.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace market {

namespace {

const QString PublicData = QStringLiteral("/webservice/caculator/getcaculatorparam.asmx/");

QString method(TServiceRequest Request)
{
    switch (Request) {
    case TServiceRequest::RMBSaveRate: return QStringLiteral("RMBSaveRate");
    case TServiceRequest::ForeignSaveRate: return QStringLiteral("ForeignSaveRate");
    case TServiceRequest::OtherSaveRate: return QStringLiteral("OtherSaveRate");
    case TServiceRequest::ExchangeRate: return QStringLiteral("ExchangeRate");
    case TServiceRequest::StockDealFee: return QStringLiteral("GetStockDealFee");
    case TServiceRequest::ServerTime: return QStringLiteral("ServerTime");
    case TServiceRequest::SecuritiesPrices: return QStringLiteral("SecuritiesPrices");
    case TServiceRequest::LatestSecuritiesPrices: return QStringLiteral("LatestSecuritiesPrices");
    case TServiceRequest::OpenFundNetValue: return QStringLiteral("OpenFundNetValue");
    case TServiceRequest::LatestOpenFundNetValue: return QStringLiteral("LatestOpenFundNetValue");
    case TServiceRequest::InfoConfigure:
    case TServiceRequest::StockQuotaConfig:
    case TServiceRequest::FundQuotaConfig: break;
    }
    return {};
}

// A charset name as we read it: "utf-8", "gbk" (GB2312 and GBK are read as GBK, which holds both) or
// empty when it names nothing we know.
QString knownCharset(QString Name)
{
    Name = Name.trimmed().toLower();
    if (Name == QLatin1String("utf-8") || Name == QLatin1String("utf8"))
        return QStringLiteral("utf-8");
    if (Name == QLatin1String("gbk") || Name == QLatin1String("gb2312") || Name == QLatin1String("gb18030")
        || Name == QLatin1String("cp936") || Name == QLatin1String("x-gbk"))
        return QStringLiteral("gbk");
    if (Name == QLatin1String("utf-16") || Name == QLatin1String("unicode"))
        return QStringLiteral("utf-16");
    return {};
}

// The encoding named by an XML declaration at the start of Bytes; empty when there is none.
QString declaredEncoding(const QByteArray &Bytes)
{
    const QByteArray head = Bytes.left(200);
    if (!head.trimmed().startsWith("<?xml"))
        return {};
    static const QRegularExpression encoding(QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)[\"']"));
    const auto match = encoding.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString ServicePath(TServiceRequest Request, TDateTime Day)
{
    if (Request == TServiceRequest::InfoConfigure)
        return QStringLiteral("/download/configure/configure_LS5");
    if (Request == TServiceRequest::StockQuotaConfig)
        return QStringLiteral("/webservice/caculator/getstockquota.aspx");
    if (Request == TServiceRequest::FundQuotaConfig)
        return QStringLiteral("/webservice/caculator/GetFundQuota.aspx");
    QString path = PublicData + method(Request) + QLatin1Char('?');
    if (Request == TServiceRequest::SecuritiesPrices || Request == TServiceRequest::OpenFundNetValue)
        path += QStringLiteral("ModifyDate=") + jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd"));
    return path;
}

bool IsAllowedAddress(const QUrl &Url)
{
    if (!Url.isValid() || Url.host().isEmpty() || !Url.userInfo().isEmpty())
        return false;
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && Url.host() == QLatin1String("127.0.0.1");
}

QString ServiceAddress(TServiceRequest Request, TDateTime Day)
{
    QString base = Settings ? Settings->ServiceURL() : DefaultServiceURL();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl root(base, QUrl::StrictMode);
    if (!IsAllowedAddress(root) || (!root.path().isEmpty() && root.path() != QLatin1String("/")) || root.hasQuery()
        || root.hasFragment())
        return {};
    const QString address = base + ServicePath(Request, Day);
    return IsAllowedAddress(QUrl(address, QUrl::StrictMode)) ? address : QString();
}

QString DecodeReply(const QByteArray &Bytes, const QString &Charset)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.mid(3));
    QString charset = knownCharset(Charset);
    if (charset.isEmpty())
        charset = knownCharset(declaredEncoding(Bytes));
    if (charset == QLatin1String("utf-8"))
        return QString::fromUtf8(Bytes);
    if (charset == QLatin1String("utf-16")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder(Bytes);
    }
    return gbk::decode(Bytes);
}

} // namespace market
