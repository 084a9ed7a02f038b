#include "ThemeMenu.h"

#include "ColorUnit.h"

#include "SettingUT.h"

#include <QAction>
#include <QMenu>

TThemeMenu::TThemeMenu(QMenu *Menu, std::function<void(const QString &Name)> SetTheme, std::function<void()> ShowManager)
    : QObject(Menu), m_menu(Menu), m_setTheme(std::move(SetTheme))
{
    miThemesManager = m_menu->addAction(QStringLiteral("主题管理器"));
    miThemesManager->setObjectName(QStringLiteral("miThemesManager"));
    miThemesManager->setEnabled(bool(ShowManager));
    connect(miThemesManager, &QAction::triggered, this, [ShowManager] {
        if (ShowManager)
            ShowManager();
    });
    m_menu->addSeparator()->setVisible(false);
    miDefaultScheme = m_menu->addAction(QStringLiteral("默认主题"));
    miDefaultScheme->setObjectName(QStringLiteral("miDefaultScheme"));
    miDefaultScheme->setCheckable(true);
    connect(miDefaultScheme, &QAction::triggered, this, [this] {
        for (QAction *item : m_menu->actions())
            if (item->isCheckable())
                item->setChecked(false);
        if (m_setTheme)
            m_setTheme(QString());
        miDefaultScheme->setChecked(true);
    });
    miThemeSeparator = m_menu->addSeparator();
    miThemeSeparator->setObjectName(QStringLiteral("miThemeSeparator"));
    miThemeSeparator->setVisible(false);
    Rebuild();
}

QList<QAction *> TThemeMenu::ThemeEntries() const
{
    QList<QAction *> entries;
    for (QAction *item : m_menu->actions())
        if (item->data().toInt() == ThemeTag)
            entries << item;
    return entries;
}

void TThemeMenu::Rebuild()
{
    miThemeSeparator->setVisible(false);
    QStringList themes;
    TColorScheme::ListThemes(&themes);
    if (themes.isEmpty()) {
        miDefaultScheme->setChecked(true);
        return;
    }
    miThemeSeparator->setVisible(true);
    for (QAction *old : ThemeEntries()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    const QString current = Settings ? Settings->ThemeName() : QString();
    bool marked = false;
    for (const QString &name : std::as_const(themes)) {
        QAction *entry = m_menu->addAction(name);
        entry->setData(ThemeTag);
        entry->setCheckable(true);
        const bool inForce = name.compare(current, Qt::CaseInsensitive) == 0;
        entry->setChecked(inForce);
        marked = marked || inForce;
        connect(entry, &QAction::triggered, this, [this, entry] {
            // The mark follows what was applied (Mark), not the click.
            entry->setChecked(!entry->isChecked());
            if (m_setTheme)
                m_setTheme(entry->text());
        });
    }
    miDefaultScheme->setChecked(!marked);
}

void TThemeMenu::Mark(const QString &Theme, bool DefaultScheme)
{
    for (QAction *entry : ThemeEntries())
        entry->setChecked(!DefaultScheme && entry->text() == Theme);
    miDefaultScheme->setChecked(DefaultScheme);
}
