// The plug-in list without plug-ins: an empty or missing folder finds and runs nothing; a list of the
// test's own goes through Create() and answers by ID. The three bank plug-ins of the build, listed as
// the program lists them at its start, map none of the web engine into the program.
#include "FakePluginList.h"
#include "MappedLibraries.h"
#include "PluginList.h"
#include "tvUtils.h"

#include <QFile>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PluginListTest : public ::testing::Test
{
protected:
    void TearDown() override { TPluginList::SetFactory({}); }
};

TEST_F(PluginListTest, AnEmptyOrMissingFolderFindsAndRunsNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    for (const QString &folder : {empty.path(), empty.filePath(QStringLiteral("missing")), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        TPluginList list(folder);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.GetPlugin(0), nullptr);
        EXPECT_EQ(list.GetPlugin(-1), nullptr);
        EXPECT_EQ(list.IndexOfId(1), -1);
        EXPECT_EQ(list.NameOfId(1), QStringLiteral("未知"));
        QString name = QStringLiteral("x");
        list.NameOfId(0, name);
        EXPECT_EQ(name, QStringLiteral("未知"));
        EXPECT_FALSE(list.RunPlugin(1, QStringLiteral("C1"), QStringLiteral("6222"), QStringLiteral("工资卡"),
                                    TPluginList::OptUpdateAccount));
        list.ScanFolder();
        EXPECT_EQ(list.Count(), 0);
    }
    // Without the program's settings there is no plug-in folder at all.
    EXPECT_EQ(TPluginList::Create()->Count(), 0);
}

// A plug-in of the list whose folder others may write to by the time it is run (the list was made
// before): nothing is loaded, and the box names the folder as the cause.
TEST_F(PluginListTest, APluginWhoseFolderOthersMayWriteNowIsNotLoadedAndTheFolderIsNamed)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Plugin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TPluginInfo plugin;
    plugin.Id = 4;
    plugin.Path = folder + QStringLiteral("/libFerrow.so");
    {
        QFile library(plugin.Path);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.write("not loaded");
    }
    QStringList shown;
    SetMessageBoxHook([&shown](const QString &text, const QString &, int) {
        shown << text;
        return IDOK;
    });
    // The user's own folder: the file is no library, and nothing else is said.
    const struct
    {
        mode_t mode;
        bool named;
    } cases[] = {{0777, true}, {0755, false}};
    for (const auto &c : cases) {
        const mode_t mode = c.mode;
        SCOPED_TRACE(mode);
        shown.clear();
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        EXPECT_FALSE(CallDoOnline(plugin, QStringLiteral("C1"), QStringLiteral("6222"), QStringLiteral("工资卡"),
                                  TPluginList::OptUpdateAccount));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("插件无法加载：") + plugin.Path)) << shown[0].toStdString();
        EXPECT_EQ(shown[0].contains(QStringLiteral("插件文件夹不是当前用户独有的：文件夹 %1 ").arg(folder)), c.named)
            << shown[0].toStdString();
    }
    SetMessageBoxHook({});
}

TEST_F(PluginListTest, LookupsByIdAndIndex)
{
    TFakePluginList list({{7, QStringLiteral("工商银行")}, {12, QStringLiteral("建设银行")}});
    EXPECT_EQ(list.Count(), 2);
    ASSERT_NE(list.GetPlugin(1), nullptr);
    EXPECT_EQ(list.GetPlugin(1)->Id, 12);
    EXPECT_EQ(list.GetPlugin(1)->Name, QStringLiteral("建设银行"));
    EXPECT_EQ(list.GetPlugin(2), nullptr);
    EXPECT_EQ(list.GetPlugin(-1), nullptr);
    EXPECT_EQ(list.IndexOfId(7), 0);
    EXPECT_EQ(list.IndexOfId(12), 1);
    EXPECT_EQ(list.IndexOfId(8), -1);
    EXPECT_EQ(list.NameOfId(12), QStringLiteral("建设银行"));
    EXPECT_EQ(list.NameOfId(0), QStringLiteral("未知"));
}

TEST_F(PluginListTest, FactoryGivesTheTestsListUntilReset)
{
    TFakePluginList *made = nullptr;
    TPluginList::SetFactory([&made] {
        auto list = std::make_unique<TFakePluginList>(QList<TPluginInfo>{{3, QStringLiteral("招商银行")}});
        made = list.get();
        return list;
    });
    const std::unique_ptr<TPluginList> list = TPluginList::Create();
    ASSERT_EQ(list.get(), made);
    EXPECT_TRUE(list->RunPlugin(3, QStringLiteral("C9"), QStringLiteral("955"), QStringLiteral("一卡通"), 4));
    EXPECT_FALSE(list->RunPlugin(4, QString(), QStringLiteral("955"), QString(), 4));
    ASSERT_EQ(made->Runs.size(), 2);
    EXPECT_EQ(made->Runs[0].ClientNo, QStringLiteral("C9"));
    EXPECT_EQ(made->Runs[0].AcctName, QStringLiteral("一卡通"));

    // A factory that makes nothing falls back to the plain list.
    TPluginList::SetFactory([] { return std::unique_ptr<TPluginList>(); });
    EXPECT_EQ(TPluginList::Create()->Count(), 0);
    TPluginList::SetFactory({});
    EXPECT_EQ(TPluginList::Create()->IndexOfId(3), -1);
}

// Listing loads each library for its identity: the bank plug-ins reach the web engine only through
// the browser's web library, which a listing never loads.
TEST(PluginListOfTheBuild, ListingTheBankPluginsMapsNoWebEngine)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Plugin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *library : {LARKSPEND_FERROW_PLUGIN, LARKSPEND_GALVICK_PLUGIN, LARKSPEND_HASPEL_PLUGIN}) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(QString::fromUtf8(library)).fileName();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), target));
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ASSERT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");
    TPluginList list(folder);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.NameOfId(4), QStringLiteral("中国工商银行"));
    EXPECT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace
