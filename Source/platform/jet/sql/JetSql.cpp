// Placeholder until the translator lands: passes the text through.
#include "JetSql.h"

namespace jet {

Translation translate(const QString &jetSql, const SchemaInfo *, const TranslateOptions &)
{
    Translation t;
    t.sql = jetSql;
    t.isSelect = jetSql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    return t;
}

bool registerFunctions(sqlite3 *) { return true; }

} // namespace jet
