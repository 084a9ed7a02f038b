// Broken and hostile texts: the translator must neither crash nor hang, and whatever it accepts must
// come out as one SQLite statement without comments (nothing after a "--" or "/*" can be hidden).
#include "Corpus.h"
#include "FixedSchema.h"
#include "JetSql.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Where SQLite would see a comment or a second statement outside literals and bracketed names.
QString commentOrSecondStatement(const QString &sql)
{
    // Walks the text once, jumping over literals and bracketed names, and returns a description of
    // the first problem. An empty result means none was found.
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') {
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == u'\'') {
                    // A doubled quote is an escaped quote inside the literal: in 'it''s' the scan
                    // steps over both and goes on. A single one ends the literal, and the outer
                    // loop continues behind it.
                    if (i + 1 < sql.size() && sql[i + 1] == u'\'') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'[') {
            // A bracketed name has no escape and ends at the first closing bracket, so a -- or ;
            // inside it is part of the name.
            while (i < sql.size() && sql[i] != u']')
                ++i;
            continue;
        }
        // Only single quotes and brackets count as quoting in the output. Another quote character
        // would open a region this scan doesn't skip, so it is reported at once.
        if (c == u'"' || c == u'`')
            return QStringLiteral("stray quote at %1").arg(i);
        // Even a semicolon at the very end is reported.
        if (c == u';')
            return QStringLiteral("';' at %1").arg(i);
        if (i + 1 < sql.size() && ((c == u'-' && sql[i + 1] == u'-') || (c == u'/' && sql[i + 1] == u'*')))
            return QStringLiteral("comment at %1").arg(i);
        // SQLite stops reading at a NUL, so whatever follows would be silently dropped.
        if (c.unicode() == 0)
            return QStringLiteral("NUL at %1").arg(i);
    }
    return QString();
}

// A translation gives either an error and no SQL, or SQL without an error. The ASSERTs leave only
// this function, so callers have to ask HasFatalFailure to stop their own loop.
void check(const QString &jetSql, const jet::SchemaInfo *schema, int &accepted)
{
    const jet::Translation t = jet::translate(jetSql, schema);
    if (!t.error.isEmpty()) {
        ASSERT_TRUE(t.sql.isEmpty());
        return;
    }
    ++accepted;
    ASSERT_FALSE(t.sql.isEmpty()) << jetSql.toStdString();
    const QString problem = commentOrSecondStatement(t.sql);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString() << "\n jet: " << jetSql.toStdString()
                                   << "\n sql: " << t.sql.toStdString();
}

TEST(Fuzz, CutsAndMutationsOfTheCorpus)
{
    const FixedSchema schema(testColumns());
    const QList<CorpusEntry> entries = loadCorpus(QStringLiteral(LARKSPEND_TEST_DATA "/corpus/statements.sql"));
    // Guards against a corpus that failed to load, with which the loop below would check next to
    // nothing.
    ASSERT_GT(entries.size(), 800);
    // The fixed seed makes each run draw the same variants, so a failure can be repeated.
    QRandomGenerator rng(20240115);
    static const QString specials = QStringLiteral("\"'[]#().,*%;-/\\&?!`") + QChar(0) + QStringLiteral("中");
    int accepted = 0, total = 0;
    for (const CorpusEntry &e : entries) {
        if (e.text.isEmpty())
            continue;
        const QString text = e.text;
        const int n = int(text.size());
        for (int k = 0; k < 12; ++k) {
            // Both positions run from 0 to n inclusive, so a variant can also be empty or the
            // whole text.
            const int a = int(rng.bounded(n + 1));
            const int b = int(rng.bounded(n + 1));
            QString variant;
            // Twelve rounds over four kinds give each statement three variants of each kind.
            switch (k % 4) {
            case 0: variant = text.left(a); break;                          // cut
            case 1: variant = text.mid(qMin(a, b), qAbs(a - b)); break;     // a piece
            // For "abc" and a = 1 this joins "a" and "c". At a = n the qMin keeps the start within
            // the text, and nothing is dropped.
            case 2: variant = text.left(a) + text.mid(qMin(n, a + 1)); break; // a character dropped
            default:                                                        // a special character put in
                variant = text.left(a) + specials[int(rng.bounded(int(specials.size())))] + text.mid(a);
            }
            check(variant, &schema, accepted);
            ++total;
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // the mutations leave a good share valid, so the check above saw real output
    EXPECT_GT(accepted, total / 10);
}

TEST(Fuzz, PathologicalTexts)
{
    const FixedSchema schema(testColumns());
    int accepted = 0;
    QStringList texts;
    // Long runs of brackets, operators and joins strain recursion and running time; the rest are
    // statements broken off early, stray quotes and control characters. QStringLiteral takes its
    // length from the literal itself, so the text behind an embedded \0 is kept.
    texts << QString(100000, QLatin1Char('(')) << QStringLiteral("select ") + QString(5000, QLatin1Char('('))
          << QStringLiteral("select 1") + QStringLiteral("+1").repeated(50000)
          << QStringLiteral("select ") + QStringLiteral("not ").repeated(20000) + QStringLiteral("1")
          << QStringLiteral("select ") + QStringLiteral("-").repeated(20000) + QStringLiteral("1")
          << QStringLiteral("select * from T") + QStringLiteral(" inner join T on 1=1").repeated(5000)
          << QStringLiteral("select ") + QString(100000, QLatin1Char('a')) + QStringLiteral(" from T")
          << QStringLiteral("select \"") + QString(100000, QLatin1Char('"')) << QStringLiteral("select #") + QString(50, QLatin1Char('1'))
          << QStringLiteral("select [select [select [select 1]. ]. ]. ")
          << QStringLiteral("select * from ") + QStringLiteral("[select * from ").repeated(100) + QStringLiteral("T")
          << QStringLiteral("select * from ") + QStringLiteral("((").repeated(150) + QStringLiteral("select 1")
          << QString(QChar(0)) << QStringLiteral("select 1\0; drop table T") << QStringLiteral("select '\x01\x02' ; ")
          << QStringLiteral("select \"a\" \"b\"") << QStringLiteral("select iif(") << QStringLiteral("select ()")
          << QStringLiteral("update set") << QStringLiteral("delete * from") << QStringLiteral("insert into T values (")
          << QStringLiteral("create table (") << QStringLiteral("alter table T alter column") << QStringLiteral("drop index i on")
          << QStringLiteral("select * from T where Name like \"") + QStringLiteral("[").repeated(1000) + QStringLiteral("\"");
    // an alias reused twice by each next item doubles the text: refused before it grows unbounded
    QString chain = QStringLiteral("select 1 as a0");
    // With aliases replaced by their expressions, a1 holds two copies of a0, a2 four, and a39
    // would hold 2^39.
    for (int k = 1; k < 40; ++k)
        chain += QStringLiteral(", a%1+a%1 as a%2").arg(k - 1).arg(k);
    texts << chain;
    for (const QString &t : texts) {
        check(t, &schema, accepted);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // check takes either outcome, so the refusal of the chain has to be confirmed here by its
    // message.
    EXPECT_TRUE(jet::translate(chain, &schema).error.contains(QLatin1String("too complex")));
}

TEST(Fuzz, AcceptedMutationsPrepareOrFailCleanly)
{
    // Translations of mutated statements go to SQLite: prepare fails or succeeds, never anything else.
    TestDb db;
    // The tables have to exist, or each accepted statement would fail on the missing table before
    // anything else was tested.
    ASSERT_EQ(db.exec(QString::fromLatin1(testTablesSql())), QString());
    const FixedSchema schema(testColumns());
    QRandomGenerator rng(7);
    const QString base = QStringLiteral(
        "select Name + \"x\" as a, iif(a=\"y\",Qty,0) as b from T where TDate>=#2024-01-01# and Name like \"*k?\" order by 1");
    for (int k = 0; k < 300; ++k) {
        QString v = base;
        // Takes out one to three characters, cut short at the end of the text. Each round starts
        // again from base, so the damage doesn't add up.
        v.remove(int(rng.bounded(int(v.size()))), 1 + int(rng.bounded(3)));
        const jet::Translation t = jet::translate(v, &schema);
        if (!t.error.isEmpty())
            continue;
        QString error;
        db.rows(t.sql, &error);
        // Other SQLite errors are fine, since a mutated name may well match no column. Only a
        // translation that SQLite would see as several statements fails the test.
        EXPECT_FALSE(error.contains(QLatin1String("more than one statement"))) << v.toStdString();
    }
}

} // namespace
