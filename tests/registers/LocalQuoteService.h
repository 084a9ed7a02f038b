#pragma once
// For the time of a test: settings like the fixture's whose service address is a local server, so
// that a quote window opened by a register asks no one outside.
#include "LocalWebServer.h"

#include "DBAccess.h"
#include "IniUnt.h"
#include "SettingUT.h"

#include <QDir>

#include <memory>

namespace registertest {

class LocalQuoteService
{
public:
    // Call while the fixture's settings are in force.
    LocalQuoteService()
    {
        m_saved = Settings;
        // A writable program folder of the installation holds the ini file the new settings read.
        QDir().mkpath(Settings->GetProgramPath());
        TLsIniFile ini;
        ini.FileName = Settings->GetProgramPath() + QStringLiteral("Larkspend.ini");
        ini.WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), server.url(QString()));
        TDBConnect *book = CurrentConnection; // the settings designate a connection of their own
        m_settings = std::make_unique<TSettings>(true, Settings->InstallDir());
        CurrentConnection = book;
    }
    ~LocalQuoteService()
    {
        m_settings.reset();
        Settings = m_saved;
    }
    // Whether the service address is the local server's.
    bool Active() const { return Settings && Settings->ServiceURL() == server.url(QString()); }

    testenv::LocalWebServer server;

private:
    TSettings *m_saved = nullptr;
    std::unique_ptr<TSettings> m_settings;
};

} // namespace registertest
