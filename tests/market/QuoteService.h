#pragma once
// Quote configurations, quote pages and chart pictures as a local stand-in of the web service and
// the quote sites serves them.
#include "Gbk.h"
#include "LocalWebServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quotetest {

inline const QByteArray StockConfigPath = "/webservice/caculator/getstockquota.aspx";
inline const QByteArray FundConfigPath = "/webservice/caculator/GetFundQuota.aspx";

// A quote page in the shape the patterns below read.
inline QString stockPage(const QString &Open, const QString &Close, const QString &Price, const QString &High,
                         const QString &Low)
{
    return QStringLiteral("<html><body>开盘:%1;昨收:%2;现价:%3;最高:%4;最低:%5;</body></html>")
        .arg(Open, Close, Price, High, Low);
}

inline const QString StockPattern = QStringLiteral(
    "开盘:(?<openingprice>[0-9.]*);昨收:(?<closingprice>[0-9.]*);现价:(?<price>[0-9.]*);最高:(?<max>[0-9.]*);"
    "最低:(?<min>[0-9.]*);");

inline const QString FundPattern =
    QStringLiteral("日期:(?<date>[^;]*);净值:(?<networth>[0-9.]*);累计:(?<accumulationnetworth>[0-9.]*);");

inline QString fundPage(const QString &Date, const QString &Net, const QString &Accum)
{
    return QStringLiteral("<p>日期:%1;净值:%2;累计:%3;</p>").arg(Date, Net, Accum);
}

// One picture element.
inline QString pictureUrl(const QString &Address, const QString &Attributes = QString())
{
    return QStringLiteral("<url %1>%2</url>").arg(Attributes, Address.toHtmlEscaped());
}

// A chart element with its pictures and, when Hide is not null, a hide child.
inline QString chart(const QString &Name, const QString &Urls, const QString &Hide = QString())
{
    const QString hide = Hide.isNull() ? QString() : QStringLiteral("<hide>%1</hide>").arg(Hide);
    return QStringLiteral("<%1>%2%3</%1>").arg(Name, Urls, hide);
}

inline QString mask(const QString &Name, int X, int Y, int W, int H)
{
    return QStringLiteral("<%1><x>%2</x><y>%3</y><width>%4</width><height>%5</height></%1>")
        .arg(Name)
        .arg(X)
        .arg(Y)
        .arg(W)
        .arg(H);
}

// A security configuration: the five charts with Charts given by name (the rest empty), Hides
// inside ROOT/image/hides (no hides element when Hides is null).
inline QString stockConfig(const QString &Url, const QString &Pattern, const QMap<QString, QString> &Charts = {},
                           const QString &Hides = QStringLiteral(""), const QString &Types = QString())
{
    QString image;
    for (const char *name : {"time", "m1", "m3", "m6", "y1"}) {
        const QString n = QString::fromLatin1(name);
        image += Charts.contains(n) ? Charts.value(n) : chart(n, QString());
    }
    if (!Hides.isNull())
        image += QStringLiteral("<hides>%1</hides>").arg(Hides);
    const QString types = Types.isNull() ? QStringLiteral("<t1>sz</t1><t2>sh</t2><t6>sh</t6>") : Types;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?><ROOT><secutype>%1</secutype>"
                          "<data><url>%2</url><regexpr>%3</regexpr></data><image>%4</image></ROOT>")
        .arg(types, Url.toHtmlEscaped(), Pattern.toHtmlEscaped(), image);
}

inline QString fundConfig(const QString &Url, const QString &Pattern, const QString &DefaultChart = QString(),
                          const QString &Hides = QStringLiteral(""))
{
    const QString chartText = DefaultChart.isNull() ? chart(QStringLiteral("default"), QString()) : DefaultChart;
    const QString hides = Hides.isNull() ? QString() : QStringLiteral("<hides>%1</hides>").arg(Hides);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?><ROOT><data><url>%1</url><regexpr>%2</regexpr>"
                          "</data><image>%3%4</image></ROOT>")
        .arg(Url.toHtmlEscaped(), Pattern.toHtmlEscaped(), chartText, hides);
}

// A PNG picture of the given size.
inline QByteArray png(int Width, int Height, const QColor &Colour = Qt::blue)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves Text as GBK bytes (the way the quote sites and the service answer).
inline void serveGbk(testenv::LocalWebServer &Server, const QByteArray &Path, const QString &Text)
{
    testenv::LocalWebServer::Page page{200, "OK", gbk::encode(Text), {}};
    page.contentType = "text/html; charset=gb2312";
    Server.pages.insert(Path, page);
}

inline void serveBytes(testenv::LocalWebServer &Server, const QByteArray &Path, const QByteArray &Bytes,
                       const QByteArray &Type = "image/png")
{
    testenv::LocalWebServer::Page page{200, "OK", Bytes, {}};
    page.contentType = Type;
    Server.pages.insert(Path, page);
}

// The paths of the requests the server saw, in order (without the query).
inline QStringList requestPaths(const testenv::LocalWebServer &Server)
{
    QStringList paths;
    for (const QByteArray &r : Server.requests)
        paths << QString::fromUtf8(r.split(' ').value(1).split('?').value(0));
    return paths;
}

// The whole targets (with the query) of the requests.
inline QStringList requestTargets(const testenv::LocalWebServer &Server)
{
    QStringList targets;
    for (const QByteArray &r : Server.requests)
        targets << QString::fromUtf8(r.split(' ').value(1));
    return targets;
}

} // namespace quotetest
