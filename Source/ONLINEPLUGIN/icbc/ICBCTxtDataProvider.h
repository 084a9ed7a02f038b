#pragma once
// The bank's caret-separated statement text: a preamble, one header line of column names and data
// lines with as many fields as the header; totals and notes (other field counts) are passed over.
#include "HtmlParseUtils.h"

#include <QStringList>

#include <memory>

class TICBCTxtDataProvider : public TCommonExchangeFileParserBase
{
public:
    // Reads the file (GBK); raises EHtmlParseException when it is missing, unreadable or too large.
    explicit TICBCTxtDataProvider(const QString &FileName);

    bool ContainsText(const QString &Text) override;
    bool LocateHeader(const QStringList &Names) override;
    bool Next() override;
    bool Eof() const override { return CurRow > LastRow; }
    QString GetField(const QString &Name) override;
    QString GetFieldDef(const QString &Name, const QString &Default) override;
    QString GetFieldHtmlDef(const QString &Name, const QString &Default) override { return GetFieldDef(Name, Default); }

    // Fields of a line: cut at every caret, each piece trimmed; an empty piece before a caret adds no
    // field, the piece after the last caret always does.
    static QStringList SplitLine(const QString &Line);

    QStringList Columns;
    QStringList Lines;
    int CurRow = 0;
    int LastRow = -1;

private:
    const QStringList &cells();
    QString m_text;
    std::unique_ptr<QStringList> m_cells;
};

namespace icbc {

// The largest statement file the driver reads.
constexpr qint64 MaxStatementFileSize = 8 * 1024 * 1024;
// The whole text of a statement file (GBK), raising EHtmlParseException as the reader does.
QString ReadStatementText(const QString &FileName);
// The reader for the file's extension (".txt" or ".csv"); null for any other.
std::unique_ptr<TCommonExchangeFileParserBase> OpenStatementReader(const QString &FileName);

} // namespace icbc
