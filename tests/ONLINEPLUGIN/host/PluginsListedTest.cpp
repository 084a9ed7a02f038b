// The three built plug-ins in an installation's plug-in folder, as the host lists them, and the
// version file they check beside the program.
#include "BankRunFixture.h"

#include "PluginList.h"

#include <QCoreApplication>

namespace plugins_listed_test {

using namespace bankrun;

// Goes through the real plug-in folder: the libraries are copied in first, then one list is asked
// for each plug-in by id and its name, type and version are compared.
TEST_F(BankRunTest, TheHostListsTheThreeBankPluginsWithTheirIdentity)
{
    for (const QString &library : {FerrowLibrary, GalvickLibrary, HaspelLibrary})
        install(library);
    // No load call follows, so the libraries have to be installed before this object is made and
    // counted.
    TPluginList list;
    ASSERT_EQ(list.Count(), 3);
    struct Expected
    {
        int id;
        const char *name;
        double version;
    };
    for (const Expected &e : {Expected{4, "中国工商银行", 4.36}, Expected{2, "中国招商银行", 4.32},
                              Expected{1, "中国建设银行", 4.62}}) {
        SCOPED_TRACE(e.name);
        // Looked up by id, so the order in which the folder is read does not matter.
        const int index = list.IndexOfId(e.id);
        ASSERT_GE(index, 0);
        const TPluginInfo *info = list.GetPlugin(index);
        EXPECT_EQ(info->Name, QString::fromUtf8(e.name));
        EXPECT_EQ(info->PluginType, 1);
        EXPECT_DOUBLE_EQ(info->Version, e.version);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST(BankRunInstallation, TheVersionFileBesideTheProgramIsNewEnoughForThePlugins)
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Version.ini");
    const QString code = TLsIniFile::ReadIniString(file, QStringLiteral("Upgrade"), QStringLiteral("DATECODE"), QString());
    // A missing file or key gives the empty default, which fails here.
    ASSERT_EQ(code.size(), 10) << file.toStdString();
    // A text comparison: 2006032401 passes, being longer than the eight digits it starts with.
    EXPECT_GE(code, QStringLiteral("20060324"));
}

} // namespace plugins_listed_test
