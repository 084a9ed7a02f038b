#pragma once
// The main-window fixture with the process-wide colour scheme and theme folders made by the test:
// "Theme.ini" written in GBK through the ini writer, every bitmap a small picture of one colour.
#include "MainFormFixture.h"

#include "ColorUnit.h"
#include "ThemePackage.h"
#include "ThemeUI.h"

#include "IniUnt.h"

#include <QDir>
#include <QImage>
#include <QMap>

namespace shelltest {

using IniValues = QMap<QString, QMap<QString, QString>>; // section -> key -> value

// Settings read back as the next start reads them; the test's own settings stay the process's.
class FreshSettings
{
public:
    FreshSettings(const QString &Install, TSettings *Keep) : m_keep(Keep), m_fresh(std::make_unique<TSettings>(true, Install)) {}
    ~FreshSettings()
    {
        m_fresh.reset();
        Settings = m_keep;
    }
    FreshSettings(const FreshSettings &) = delete;
    FreshSettings &operator=(const FreshSettings &) = delete;
    const TSettings *operator->() const { return m_fresh.get(); }

private:
    TSettings *m_keep;
    std::unique_ptr<TSettings> m_fresh;
};

class ThemeFixture : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        themeRoot = install + QStringLiteral("/Theme/");
        ASSERT_TRUE(QDir().mkpath(themeRoot));
        CreateColorScheme();
    }
    void TearDown() override
    {
        FreeColorScheme();
        MainFormFixture::TearDown();
    }
    // A theme folder Name with Values in its "Theme.ini" (none: no "Theme.ini"), every required
    // bitmap but Skip filled with Fill.
    QString writeTheme(const QString &Name, const IniValues &Values, const QStringList &Skip = {},
                       QColor Fill = QColor(200, 30, 30), bool WithIni = true)
    {
        const QString folder = themeRoot + Name + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(folder));
        if (WithIni) {
            TLsIniFile ini;
            ini.FileName = folder + QStringLiteral("Theme.ini");
            ini.WriteString(QStringLiteral("ThemeInfo"), QStringLiteral("ThemeName"), Name);
            for (auto s = Values.cbegin(); s != Values.cend(); ++s)
                for (auto k = s->cbegin(); k != s->cend(); ++k)
                    ini.WriteString(s.key(), k.key(), k.value());
        }
        const QStringList optional{QStringLiteral("Theme.ini"), QStringLiteral("Preview.bmp"), QStringLiteral("Splash.bmp"),
                                   QStringLiteral("MenuBackground.bmp")};
        for (const QString &file : ThemeFileNames()) {
            if (optional.contains(file) || Skip.contains(file))
                continue;
            QImage image(6, 6, QImage::Format_RGB32);
            image.fill(Fill);
            EXPECT_TRUE(image.save(folder + file, "BMP"));
        }
        return folder;
    }
    FreshSettings readBack() { return FreshSettings(install, settings.get()); }
    static QColor pixelOf(const QPixmap &Picture) { return Picture.toImage().pixelColor(1, 1); }

    QString themeRoot;
};

} // namespace shelltest
