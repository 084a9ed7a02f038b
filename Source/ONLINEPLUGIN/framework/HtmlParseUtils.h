#pragma once
// Table readers for the bank pages: find a table or a header row by the header texts a driver expects,
// then walk the data rows and ask for a cell by column name. They read through IHtmlDom, so the same
// code serves the live page and a page parsed from text. TCSVGridParser reads a comma-separated
// statement file the same way. Column and row names are compared as labels: ignoring letter case, with
// runs of white space taken as one blank and none at either end, the way a browser shows a cell's text
// (the source of a page may hold several blanks where its reader sees one).
#include "Currency.h"
#include "HtmlDom.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class EHtmlParseException : public std::runtime_error
{
public:
    explicit EHtmlParseException(const QString &Message)
        : std::runtime_error(Message.toStdString()), m_message(Message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Reads the current row by column name.
class IFieldReader
{
public:
    virtual QString GetField(const QString &Name) = 0;
    virtual QString GetFieldDef(const QString &Name, const QString &Default) = 0;
    virtual QString GetFieldHtmlDef(const QString &Name, const QString &Default) = 0;

protected:
    ~IFieldReader() = default;
};

// Text as a label is compared: white space collapsed, lower case.
QString LabelKey(const QString &Text);
bool SameLabel(const QString &A, const QString &B);
// The index of the first entry of List that is the same label as Label; -1 when none is.
int IndexOfLabel(const QStringList &List, const QString &Label);

// The innermost table among Elements (and the tables inside it) whose "td" cells hold every text of Names.
THtmlNode FindTableByHeaders(IHtmlDom &Dom, const QList<THtmlNode> &Elements, const QStringList &Names);
THtmlNode FindTableInDocument(IHtmlDom &Dom, THtmlNode Doc, const QStringList &Names);
bool TableHasAllTexts(IHtmlDom &Dom, THtmlNode Element, const QStringList &Names);
// Text without "￥", "＄" and "," as money; Default when it is none.
Currency ParseMoney(const QString &Text, Currency Default = Currency());

class TSimpleTableParser : public IFieldReader
{
public:
    TSimpleTableParser(IHtmlDom &Dom, THtmlNode Table);
    virtual ~TSimpleTableParser() = default;

    void ReadHeader();
    void LocateHeader(const QStringList &Names);
    void SeekFirstDataRow();
    bool Eof() const { return CurRow >= int(m_rows.size()); }
    bool Next();
    QString GetText(const QString &Name);
    QString GetTextDef(const QString &Name, const QString &Default);
    QString GetHtmlDef(const QString &Name, const QString &Default);
    THtmlNode GetCell(const QString &Name);

    QString GetField(const QString &Name) override { return GetText(Name); }
    QString GetFieldDef(const QString &Name, const QString &Default) override { return GetTextDef(Name, Default); }
    QString GetFieldHtmlDef(const QString &Name, const QString &Default) override { return GetHtmlDef(Name, Default); }

    QStringList Columns;
    int CurRow = 0;

private:
    const QList<THtmlNode> &cells(int Row);
    QStringList texts(int Row);
    int cellCount(int Row) { return int(cells(Row).size()); }
    THtmlNode currentCell(const QString &Name);

    IHtmlDom &m_dom;
    THtmlNode m_table;
    QList<THtmlNode> m_rows;
    QList<std::optional<QList<THtmlNode>>> m_cells;
};

class THorizTableParser : public IFieldReader
{
public:
    THorizTableParser(IHtmlDom &Dom, THtmlNode Table);
    virtual ~THorizTableParser() = default;

    QString GetValue(const QString &Name);
    QString GetValueDef(const QString &Name, const QString &Default);

    QString GetField(const QString &Name) override { return GetValue(Name); }
    QString GetFieldDef(const QString &Name, const QString &Default) override { return GetValueDef(Name, Default); }
    QString GetFieldHtmlDef(const QString &, const QString &) override { return QString(); }

    QStringList Cells;
};

class TCrossTableParser
{
public:
    TCrossTableParser(IHtmlDom &Dom, THtmlNode Table) : m_dom(Dom), m_table(Table) {}
    bool LocateHeaders(const QStringList &Names);
    QString GetCell(const QString &ColName, const QString &RowName, const QString &Default);

    QStringList ColNames;
    QStringList RowNames;

private:
    IHtmlDom &m_dom;
    THtmlNode m_table;
    QList<QStringList> m_rowTexts;
};

class TCommonExchangeFileParserBase : public IFieldReader
{
public:
    virtual ~TCommonExchangeFileParserBase() = default;
    virtual bool ContainsText(const QString &Text) = 0;
    virtual bool LocateHeader(const QStringList &Names) = 0;
    virtual bool Next() = 0;
    virtual bool Eof() const = 0;
};

class TCSVGridParser : public TCommonExchangeFileParserBase
{
public:
    // Reads the file (GBK text); raises when it does not exist.
    explicit TCSVGridParser(const QString &FileName);

    bool ContainsText(const QString &Text) override;
    bool LocateHeader(const QStringList &Names) override;
    bool Eof() const override { return LastRow < CurRow; }
    bool Next() override;
    QString GetField(const QString &Name) override;
    QString GetFieldDef(const QString &Name, const QString &Default) override;
    QString GetFieldHtmlDef(const QString &Name, const QString &Default) override { return GetFieldDef(Name, Default); }

    // Splits a line the way a string list reads its comma text.
    static QStringList SplitCommaText(const QString &Line);
    static QString Unquote(const QString &Value);

    QStringList Lines;
    QStringList Columns;
    int CurRow = 0;
    int LastRow = -1;

private:
    const QStringList &rowFields();
    QString m_text;
    int m_fieldsRow = -1;
    QStringList m_fields;
};
