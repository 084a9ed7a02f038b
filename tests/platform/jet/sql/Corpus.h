#pragma once
// The statement corpus fixture (corpus/statements.sql) and the filling of its Format placeholders.
#include <QList>
#include <QString>
#include <QStringList>

class BookSchema;

struct CorpusEntry
{
    int number = 0;     // "#NNN" of the fixture
    QString label;      // the routine it comes from
    QStringList notes;  // further comment lines (how the text is built)
    QString text;       // the statement with its placeholders; empty when the entry gives none
};

QList<CorpusEntry> loadCorpus(const QString &fileName);

// Fills %d %D %f %g %s %S %% as Format would with sample values:
//   %d -> 1, %f -> 1.00, %g -> 1, %% -> %;
//   %s between # signs -> a date; between quotes -> a date when the quoted text is compared with or
//   stored into a date column, else a sample text (quotes doubled, as the program escapes them);
//   unquoted %s -> a table name after FROM/INTO/UPDATE/TABLE/JOIN, "=0" after "hideflag", "1" after
//   = < > , (, else nothing (an optional clause left out).
// fills, when given, replace the %s/%S values in order (the others keep their defaults).
QString fillPlaceholders(const QString &text, const BookSchema &schema, const QStringList &fills = {});

// Sample values used by the filling.
inline const char *sampleDate() { return "2024-01-15"; }
QString sampleText(); // the text as it is stored: 样本"文本
