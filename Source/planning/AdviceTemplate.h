#pragma once
// The advice reports are made from templates: a text file (GBK) in which every "$" is the place of
// the next value and "^" stands for a literal "$". The values come from the questionnaire the user
// filled in, so they go into the page as text: escaped for HTML, never read for "$" or "^". Only the
// few values the program builds as markup itself (table cells, list items) go in as they are.
#include <QString>
#include <QStringList>

#include <vector>

struct TAdviceValue
{
    QString Text;
    bool Html = false; // markup built by the program, written as it is
};
using TAdviceValues = std::vector<TAdviceValue>;

namespace advice {

// A value that is plain text (escaped when filled in).
inline TAdviceValue Text(const QString &Value) { return {Value, false}; }
// A value that is the program's own markup.
inline TAdviceValue Html(const QString &Value) { return {Value, true}; }

// Text as HTML text: the HTML specials escaped, and characters that GBK cannot hold written as
// character references so that the GBK report keeps them.
QString EscapeHtml(const QString &Value);

// Fills Template in one pass: the k-th "$" becomes the k-th value, every "^" of the template a "$".
// False, with Result empty, when the template has more places than values.
bool FillPlaceholders(const QString &Template, const TAdviceValues &Values, QString &Result);
// The number of places ("$") of a template.
int CountPlaceholders(const QString &Template);

// Reads the GBK template File into Text; false when it cannot be read.
bool ReadTemplate(const QString &File, QString &Text);

// The folder of a kind of advice under the installation's html\Plan ("car", "man", "exchange",
// "house"), with a trailing '/'.
QString InstallFolder(const QString &Kind);
// The same folder under the user's data folder, used when the installation cannot be written.
QString UserFolder(const QString &Kind);

// Writes Text as GBK into FileName in the kind's folder of the installation, or, when that cannot be
// written, of the user's data folder; the full path written, empty when neither took it. An earlier
// report is replaced only once the new one is complete.
QString WriteReport(const QString &Kind, const QString &FileName, const QString &Text);

} // namespace advice
