#pragma once
// The theme entries of the side bar's menu: "主题管理器" (miThemesManager), "默认主题"
// (miDefaultScheme), a separator (miThemeSeparator, shown only when themes are installed) and one
// entry per installed theme folder (tag 12). The entry of the theme in force carries the check mark.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

class TThemeMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int ThemeTag = 12;

    // Adds the items to Menu. SetTheme applies a theme by name (empty: the built-in one);
    // ShowManager opens the theme manager (empty: the item is disabled).
    TThemeMenu(QMenu *Menu, std::function<void(const QString &Name)> SetTheme, std::function<void()> ShowManager);

    // Lists the installed themes again; the entry named as the stored ThemeName (case ignored) is
    // checked, else "默认主题".
    void Rebuild();
    // After a theme was applied: the built-in theme checks "默认主题" alone; otherwise the entry whose
    // caption is Theme (exact case) alone.
    void Mark(const QString &Theme, bool DefaultScheme);
    // The theme entries, in menu order.
    QList<QAction *> ThemeEntries() const;

    QAction *miThemesManager = nullptr;
    QAction *miDefaultScheme = nullptr;
    QAction *miThemeSeparator = nullptr;

private:
    QMenu *m_menu;
    std::function<void(const QString &)> m_setTheme;
};
