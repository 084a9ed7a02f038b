#pragma once
// What the tests of the plug-in share: a system-information document of one user, the logs in a
// folder of the test, and a message-box hook that records and answers.
#include "ExchangeXml.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "PluginMsg.h"
#include "SysInfoUnt.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace haspeltest {

inline const QString UserNo = QStringLiteral("110101198001011234");

// Two online accounts of the user, one of another user, one of another bank; 人民币 in the book.
inline QString sysInfoText(const QString &Extra = QString())
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo>"
               "<AcctList>"
               "<AcctInfo Name=\"建行工资卡\" AcctNo=\"4367420011112222\" ClientNo=\"%1\" IsOnline=\"True\" InstID=\"1\" LastDown=\"2006-3-1\"/>"
               "<AcctInfo Name=\"建行存折\" AcctNo=\"4367420033334444\" ClientNo=\"%1\" IsOnline=\"True\" InstID=\"1\"/>"
               "<AcctInfo Name=\"别人的卡\" AcctNo=\"4367420099998888\" ClientNo=\"OTHER\" IsOnline=\"True\" InstID=\"1\"/>"
               "<AcctInfo Name=\"工行卡\" AcctNo=\"9558800000000001\" ClientNo=\"%1\" IsOnline=\"True\" InstID=\"4\"/>"
               "<AcctInfo Name=\"离线卡\" AcctNo=\"4367420077776666\" ClientNo=\"%1\" IsOnline=\"False\" InstID=\"1\"/>"
               "%2"
               "</AcctList>"
               "<CurrList><Currency CNNAME=\"人民币\" ENABBR=\"RMB\" RMBPRICE=\"1\" CASHORBILL=\"0\"/></CurrList>"
               "</SysInfo>")
        .arg(UserNo, Extra);
}

struct SysInfo
{
    explicit SysInfo(const QString &Text = sysInfoText())
    {
        EXPECT_TRUE(doc.FromText(Text));
        parse = std::make_unique<TSysInfoParse>(&doc);
        parse->ParseAll();
    }
    TXmlDocument doc;
    std::unique_ptr<TSysInfoParse> parse;
};

class HaspelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The stand-in bank answers at once and refuses nothing: requests and pauses need not wait.
        plugpace::TPacing fast;
        fast.RequestPause = fast.AccountPause = fast.StatementPause = 1;
        plugpace::SetPacing(fast);
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("Haspel"));
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
            boxes.append(Text);
            return answer;
        });
    }
    void TearDown() override
    {
        plugmsg::SetHook({});
        plugpace::SetPacing(plugpace::TPacing());
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }

    QTemporaryDir dir;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::No;
};

} // namespace haspeltest
