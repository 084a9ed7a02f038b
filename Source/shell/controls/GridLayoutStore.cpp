#include "GridLayoutStore.h"

#include "PrivateProfile.h"

#include <QFileInfo>
#include <QHeaderView>

namespace shell {

bool TGridLayoutStore::Restore(QHeaderView *Header, const QString &Key) const
{
    if (!Header || !Active() || !QFileInfo::exists(IniFileName))
        return false;
    const QString text = win::getPrivateProfileString(IniSectionName, Key, QString(), IniFileName, 8192);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool numeric = false;
    if (colon < 0 || text.left(colon).toInt(&numeric) != Header->count() || !numeric)
        return false;
    return Header->restoreState(QByteArray::fromBase64(text.mid(colon + 1).toLatin1()));
}

bool TGridLayoutStore::Save(const QHeaderView *Header, const QString &Key) const
{
    if (!Header || !Active() || Header->count() == 0)
        return false;
    const QString text = QString::number(Header->count()) + QLatin1Char(':') + QString::fromLatin1(Header->saveState().toBase64());
    return win::writePrivateProfileString(IniSectionName, Key, text, IniFileName);
}

} // namespace shell
