#include "WebService.h"

#include "SettingUT.h"

#include "tvUtils.h"

#include <QRegularExpression>

#include <cmath>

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

QString ServiceRoot()
{
    QString base = Settings ? Settings->ServiceURL() : DefaultServiceURL();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl root(base, QUrl::StrictMode);
    if (!IsAllowedAddress(root) || !root.path().isEmpty() || root.hasQuery() || root.hasFragment())
        return {};
    return base;
}

QString ServiceAddress(TServiceRequest Request, TDateTime Day)
{
    const QString base = ServiceRoot();
    if (base.isEmpty())
        return {};
    const QString address = base + ServicePath(Request, Day);
    return IsAllowedAddress(QUrl(address, QUrl::StrictMode)) ? address : QString();
}

bool IsServiceAddress(const QUrl &Url)
{
    const QUrl root(ServiceRoot(), QUrl::StrictMode);
    if (!root.isValid() || root.host().isEmpty() || !IsAllowedAddress(Url))
        return false;
    return Url.scheme().compare(root.scheme(), Qt::CaseInsensitive) == 0
           && Url.host().compare(root.host(), Qt::CaseInsensitive) == 0 && Url.port(-1) == root.port(-1);
}

bool IsPlausibleReplyDate(TDateTime Day)
{
    return IsValidDate(Day) && std::trunc(Day) <= std::trunc(jetdate::today()) + 1;
}

bool IsPlausibleReplyDateText(const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression timePart(QStringLiteral("[ T]"));
    const qsizetype cut = text.indexOf(timePart);
    TDateTime date = 0;
    if (!jetdate::parseDate(text, date) && !jetdate::parseDate(cut < 0 ? text : text.left(cut), date))
        return true;
    return IsPlausibleReplyDate(date);
}

} // namespace market
