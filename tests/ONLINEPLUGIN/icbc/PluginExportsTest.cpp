// libFerrow.so loaded the way the host loads it: its fixed values, and its refusal to run on a main
// program older than it needs.
#include "Gbk.h"
#include "PluginAbi.h"

#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace pluginexports_test {
namespace {

class FerrowLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lib.setFileName(QStringLiteral(LARKSPEND_FERROW_LIBRARY));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    }
    void TearDown() override { lib.unload(); }
    template <typename Fn>
    Fn fn(const char *Name)
    {
        return reinterpret_cast<Fn>(lib.resolve(Name));
    }
    QLibrary lib;
};

TEST_F(FerrowLibraryTest, ExportsAnswerWithTheBanksValues)
{
    const auto type = fn<TGetPluginTypeFn>("GetPluginType");
    const auto name = fn<TGetPluginNameFn>("GetPluginName");
    const auto id = fn<TGetPluginIDFn>("GetPluginID");
    const auto ver = fn<TGetPluginVerFn>("GetPluginVer");
    const auto info = fn<TGetPlugInfoFn>("GetPlugInfo");
    ASSERT_TRUE(type && name && id && ver && info && fn<TDoOnlineFn>("DoOnline"));
    EXPECT_EQ(type(), 1);
    EXPECT_EQ(gbk::decode(QByteArray(name())), QStringLiteral("中国工商银行"));
    EXPECT_EQ(id(), 4);
    EXPECT_DOUBLE_EQ(ver(), 4.36);
    info(nullptr);
    TPlugInfoRec rec{nullptr, 0, 0, 0};
    info(&rec);
    EXPECT_EQ(rec.Name, name());
    EXPECT_EQ(rec.ID, 4);
    EXPECT_EQ(rec.PlugType, 1);
    EXPECT_DOUBLE_EQ(rec.Version, 4.36);
    // The bank list belongs to another bank's library.
    EXPECT_EQ(lib.resolve("GetBranchListStr"), nullptr);
}

TEST_F(FerrowLibraryTest, OldMainProgramGetsTheUpgradeMessageAndNothingElse)
{
    const auto doOnline = fn<TDoOnlineFn>("DoOnline");
    ASSERT_TRUE(doOnline);
    // No "Version.ini" beside the test program: the library asks for an upgrade.
    QString seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = box->windowTitle() + QLatin1Char('|') + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(20);
    const TLoginInfo login{"0000111122223333", nullptr, nullptr};
    EXPECT_STREQ(doOnline(nullptr, &login, "", 1), "");
    closer.stop();
    EXPECT_EQ(seen, QStringLiteral("升级提示|使用此网银插件需升级主程序至Larkspend5.0以上版本！"));
}

} // namespace
} // namespace pluginexports_test
