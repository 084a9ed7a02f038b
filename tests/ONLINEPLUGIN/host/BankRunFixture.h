#pragma once
// What the bank runs share: the exchange tests' fixture book on a scratch installation, with the built
// bank plug-ins copied into its plug-in folder the way an installation holds them.
#include "ExchangeFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace bankrun {

inline const QString FerrowLibrary = QStringLiteral(LARKSPEND_FERROW_PLUGIN);
inline const QString GalvickLibrary = QStringLiteral(LARKSPEND_GALVICK_PLUGIN);
inline const QString HaspelLibrary = QStringLiteral(LARKSPEND_HASPEL_PLUGIN);

class BankRunTest : public exchangetest::ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        pluginDir = settings->GetPluginPath();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        // The loaded library cannot be reached from here: its waits come from the user's pacing file,
        // short enough for the stand-in banks, which answer at once.
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend");
        ASSERT_TRUE(QDir().mkpath(config));
        QSettings pacing(config + QStringLiteral("/PluginPacing.ini"), QSettings::IniFormat);
        for (const auto &[key, value] : {std::pair{"CheckInterval", 50}, {"PageInterval", 50}, {"KeyPause", 1},
                                         {"LockPoll", 10}, {"RequestPause", 1}, {"AccountPause", 1},
                                         {"StatementPause", 1}})
            pacing.setValue(QStringLiteral("Pacing/") + QLatin1String(key), value);
    }

public:
    // Copies a built plug-in into the plug-in folder under its own file name, mode 755.
    QString install(const QString &Library)
    {
        const QString target = QDir(pluginDir).filePath(QFileInfo(Library).fileName());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Library, target)) << Library.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        return target;
    }

    QString pluginDir;
};

} // namespace bankrun
