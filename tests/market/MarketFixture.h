#pragma once
// The online update on an installation of its own (BookFixture) with writable settings whose service
// address is a local web server on 127.0.0.1, and the book "Home.ls4" open. Helpers write the
// service's replies and read the book and the shared price table.
#include "../model/BookFixture.h"

#include "ClosingPrices.h"
#include "Gbk.h"
#include "IniUnt.h"
#include "LocalWebServer.h"
#include "ReplyDocument.h"
#include "UpdateFrame.h"
#include "WebService.h"
#include "ReplyNumbers.h"

#include "EventWait.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace markettest {

inline const QString Asmx = QStringLiteral("/webservice/caculator/getcaculatorparam.asmx/");

// A reply document: the declaration, the `string` root and Inner.
inline QString stringDoc(const QString &Inner, const QString &Encoding = QStringLiteral("utf-8"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<string xmlns=\"http://tempuri.org/\">").arg(Encoding)
           + Inner + QStringLiteral("</string>");
}

inline QString element(const QString &Name, const QString &Text)
{
    return QStringLiteral("<%1>%2</%1>").arg(Name, Text);
}

// One closing price record.
inline QString spj(const QString &Code, const QString &Name, const QString &Price, const QString &Market = QStringLiteral("1"),
                   const QString &LB1 = QStringLiteral("3"), const QString &LB2 = QStringLiteral("1"))
{
    return element(QStringLiteral("SPJ"), element(QStringLiteral("DM"), Code) + element(QStringLiteral("JC"), Name)
                                              + element(QStringLiteral("CS"), Market) + element(QStringLiteral("LB1"), LB1)
                                              + element(QStringLiteral("LB2"), LB2) + element(QStringLiteral("JG"), Price));
}

inline QString priceDoc(const QString &Day, const QString &Records)
{
    const QString date = Day.isEmpty() ? QString()
                                       : element(QStringLiteral("PRICE"),
                                                 element(QStringLiteral("TBDATE"), element(QStringLiteral("DATE"), Day)));
    return stringDoc(date + Records);
}

inline QString fundRecord(const QString &Code, const QString &Name, const QString &Value)
{
    return element(QStringLiteral("TBOPENFUNDNETVALUE"),
                   element(QStringLiteral("CoDe"), Code) + element(QStringLiteral("SHORTNAME"), Name)
                       + element(QStringLiteral("MARKETPLACE"), QStringLiteral("1"))
                       + element(QStringLiteral("FUNDPERNETVALUE"), Value));
}

inline QString fundDoc(const QString &Day, const QString &Records)
{
    const QString date = Day.isEmpty() ? QString()
                                       : element(QStringLiteral("OPENFUNDNETVALUE"),
                                                 element(QStringLiteral("TBDATE"), element(QStringLiteral("DATE"), Day)));
    return stringDoc(date + Records);
}

// Text padded with blanks before the closing tag to exactly Size characters (at least its own size).
inline QString padded(const QString &Text, int Size)
{
    const qsizetype at = Text.lastIndexOf(QLatin1String("</string>"));
    return Text.left(at) + QString(qMax<qsizetype>(0, Size - Text.size()), QLatin1Char(' ')) + Text.mid(at);
}

class MarketFixture : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        book.reset();
        settings.reset();
        setServiceUrl(server.url(QString()));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(checkAndOpen(home), 0);
    }
    void TearDown() override
    {
        if (book && book->IsOpen())
            book->CloseBook();
        BookFixture::TearDown();
    }

    // New writable settings whose service address is Url (the book must be closed meanwhile).
    void setServiceUrl(const QString &Url)
    {
        const bool open = book && book->IsOpen();
        if (open)
            book->CloseBook();
        book.reset();
        settings.reset();
        TLsIniFile ini;
        ini.FileName = install + QStringLiteral("/Program/Larkspend.ini");
        ini.WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), Url);
        settings = std::make_unique<TSettings>(false, install);
        boxes.clear();
        book = std::make_unique<TBook>(settings->DBConnect());
        if (open) {
            ASSERT_EQ(checkAndOpen(home), 0);
        }
    }

    // Serves Text at the path below the public-data service (or Path itself when it starts with '/').
    void serve(const QString &Path, const QString &Text, const QByteArray &Charset = "utf-8", bool DeclareGbk = false)
    {
        Q_UNUSED(DeclareGbk);
        const QString path = Path.startsWith(QLatin1Char('/')) ? Path : Asmx + Path;
        const QByteArray body = Charset == "gbk" ? gbk::encode(Text) : Text.toUtf8();
        testenv::LocalWebServer::Page page{200, "OK", body, {}};
        page.contentType = Charset.isEmpty() ? QByteArray("text/xml") : "text/xml; charset=" + Charset;
        server.pages.insert(path.toUtf8(), page);
    }

    // Serves Bytes as they are at Path below the public-data service (or Path itself), with the
    // Content-Type ContentType.
    void serveRaw(const QString &Path, const QByteArray &Bytes, const QByteArray &ContentType = "text/xml")
    {
        const QString path = Path.startsWith(QLatin1Char('/')) ? Path : Asmx + Path;
        testenv::LocalWebServer::Page page{200, "OK", Bytes, {}};
        page.contentType = ContentType;
        server.pages.insert(path.toUtf8(), page);
    }

    // The request lines the server saw ("GET /path?query"), in order.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const QByteArray &r : server.requests) {
            const QList<QByteArray> parts = r.left(r.indexOf("\r\n")).split(' ');
            lines << QString::fromUtf8(parts.value(0) + ' ' + parts.value(1));
        }
        return lines;
    }

    // Rows of a select in SQLite's own SQL, one line each.
    QString rows(const QString &Sql) { return testenv::rowsText(*settings->DBConnect()->GetConnection(), Sql); }
    int count(const QString &FromWhere)
    {
        return rows(QStringLiteral("SELECT count(*) ") + FromWhere).trimmed().toInt();
    }
    void native(const QString &Sql) { settings->DBConnect()->GetConnection()->executeNative(Sql); }

    static QString logOf(market::TUpdateFrameFm &Frame) { return Frame.LogMemo->toPlainText(); }
    // Runs the frame as its own "更新" button does.
    static void run(market::TUpdateFrameFm &Frame) { Frame.RzButtonUpdateClick(Frame.RzButtonUpdate); }

    TLsIniFile &ini() { return *settings->IniFile(); }

    testenv::LocalWebServer server;
};

} // namespace markettest
