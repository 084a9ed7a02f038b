#pragma once
// Hands the theme, settings, sound, personalisation and trading-fee work to the main window and to
// the start: its hooks and its menu and toolbar commands ("主题管理器", "系统设置", "证券交易费率").
// Call before the main window is made (its items are enabled by the commands present then).
struct TStartHooks;

void InstallSettingsDialogs();
// The start's theme-package step.
void InstallStartThemeHooks(TStartHooks &Hooks);
