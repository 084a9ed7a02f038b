#pragma once
// The planning tests that need the program's HTML pages: the installation's Html folder filled from
// the shipped pages, and the user's copy of the advice reports cleared before and after.
#include "PlanningFixture.h"

#include "AdviceTemplate.h"

#include <QDirIterator>

namespace plantest {

class HtmlTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        // The installation of this test alone (the registry keeps the first test's folder).
        m_savedInstall = Settings->InstallDir();
        Settings->SetInstallDir(folder.path() + QStringLiteral("/install"));
        html = Settings->GetHtmlPath();
        const QString from = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Html");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = html + file.mid(from.size() + 1);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        clearUserReports();
    }
    void TearDown() override
    {
        clearUserReports();
        if (!m_savedInstall.isEmpty())
            Settings->SetInstallDir(m_savedInstall);
        PlanningTest::TearDown();
    }
    static void clearUserReports() { QDir(TSettings::UserDataFolder() + QStringLiteral("/html")).removeRecursively(); }

    QString html;

private:
    QString m_savedInstall;
};

} // namespace plantest
