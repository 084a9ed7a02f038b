/*
 * Keeps a base pacing and an effective one, which is the base with the values of the settings file
 * laid over it. Each call of Pacing looks at the file's path, presence, time and size, and builds
 * the effective pacing again only when one of them differs from the last build. SetPacing changes
 * the base alone and marks the last build as stale.
 */
#include "Pacing.h"
#include "PluginSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

namespace plugpace {
namespace {

TPacing g_base;
TPacing g_effective;

// What the effective pacing was made from; a change of any part makes it again.
struct TSource
{
    // False until the first build and after SetPacing. Pacing always compares against a source
    // with true here, so false forces a new build even if the file is unchanged.
    bool Valid = false;
    QString Path;
    bool Exists = false;
    QDateTime Modified;
    qint64 Size = 0;
    bool operator==(const TSource &) const = default;
};
TSource g_source;

constexpr int MaxInterval = 86400000; // a day: a damaged value never stops a download for good
constexpr int MaxTries = 100000;

struct TField
{
    const char *Key;
    int TPacing::*Member;
    bool Count;
};

constexpr TField Fields[] = {
    {"CheckInterval", &TPacing::CheckInterval, false}, {"CheckTries", &TPacing::CheckTries, true},
    {"PageInterval", &TPacing::PageInterval, false},   {"KeyPause", &TPacing::KeyPause, false},
    {"LockPoll", &TPacing::LockPoll, false},           {"ScriptTimeout", &TPacing::ScriptTimeout, false},
    {"NextPageTries", &TPacing::NextPageTries, true},  {"RequestPause", &TPacing::RequestPause, false},
    {"AccountPause", &TPacing::AccountPause, false},   {"StatementPause", &TPacing::StatementPause, false},
    {"PageWaitLimit", &TPacing::PageWaitLimit, false}, {"RequestDeadline", &TPacing::RequestDeadline, false},
};

void applyFile(const QString &Path, TPacing &P)
{
    QSettings s(Path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Pacing"));
    for (const TField &f : Fields) {
        bool ok = false;
        const int value = s.value(QLatin1String(f.Key)).toString().trimmed().toInt(&ok);
        // A count starts at 1, an interval at 0: "0" is taken for KeyPause but leaves CheckTries
        // as it was. A missing key gives an empty text, which fails toInt and changes nothing
        // either.
        if (ok && value >= (f.Count ? 1 : 0) && value <= (f.Count ? MaxTries : MaxInterval))
            P.*f.Member = value;
    }
}

} // namespace

QString PacingFile()
{
    return plugset::SettingsPath(QStringLiteral("PluginPacing.ini"));
}

const TPacing &Pacing()
{
    TSource now;
    now.Valid = true;
    now.Path = PacingFile();
    const QFileInfo info(now.Path);
    now.Exists = info.isFile();
    if (now.Exists) {
        now.Modified = info.lastModified();
        now.Size = info.size();
    }
    if (!(now == g_source)) {
        // Starting from the base drops earlier overrides, so a key removed from the file, or the
        // whole file deleted, brings the base value back.
        g_effective = g_base;
        if (now.Exists)
            applyFile(now.Path, g_effective);
        g_source = now;
    }
    return g_effective;
}

void SetPacing(const TPacing &Pacing)
{
    g_base = Pacing;
    g_source.Valid = false;
}

} // namespace plugpace
