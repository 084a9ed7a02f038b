/*
 * Holds the application's one Qt translator in a static pointer that is set only after loading and
 * installing succeed, so a failed attempt can be repeated.
 */
#include "QtChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool InstallQtChinese()
{
    if (installed())
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The second catalogue is tried only when the first does not load.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) && !translator->load(QStringLiteral("qt_zh_CN"), folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    installed() = std::move(translator);
    return true;
}

void RemoveQtChinese()
{
    if (!installed())
        return;
    // Taken out of the application before it is freed.
    QCoreApplication::removeTranslator(installed().get());
    installed().reset();
}
