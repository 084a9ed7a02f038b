// What a statement row's date must be to reach the book, and the words of an ended session.
#include "CcbRowCheck.h"

#include <QDate>

#include <cmath>

#include <gtest/gtest.h>

namespace ccbrowcheck_test {
namespace {

TEST(CcbRowCheckTest, OnlyRealDaysUpToTomorrowAreRowDates)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        QString text;
        bool ok;
    } cases[] = {
        {QStringLiteral("2006/03/05"), true},
        {QStringLiteral("2006-3-5"), true},
        {today.toString(QStringLiteral("yyyy-MM-dd")), true},
        {today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")), true}, // the bank's clock may run ahead
        {today.addDays(2).toString(QStringLiteral("yyyy-MM-dd")), false},
        {QStringLiteral("2024-13-45"), false},
        {QStringLiteral("0000-00-00"), false},
        {QStringLiteral("9999-12-31"), false},
        {QStringLiteral("2024-02-30"), false},
        {QStringLiteral("1800-01-01"), false}, // before any day a book holds
        {QStringLiteral("昨天"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TDateTime day = -1;
        EXPECT_EQ(ccbcheck::RowDate(c.text, day), c.ok);
        if (c.ok) {
            EXPECT_EQ(day, std::floor(day)) << "a day, no time";
        }
    }
    TDateTime day = 0;
    ASSERT_TRUE(ccbcheck::RowDate(QStringLiteral("2006/03/05"), day));
    EXPECT_EQ(jetdate::toDate(day), QDate(2006, 3, 5));
}

TEST(CcbRowCheckTest, AnEndedSessionIsKnownByItsWords)
{
    EXPECT_TRUE(ccbcheck::SaysSessionEnded(QStringLiteral("\r会话已超时，请重新登录")));
    EXPECT_TRUE(ccbcheck::SaysSessionEnded(QStringLiteral("您尚未登录或登录已失效")));
    EXPECT_FALSE(ccbcheck::SaysSessionEnded(QStringLiteral("\r密码错误\r请重新输入")));
    EXPECT_FALSE(ccbcheck::SaysSessionEnded(QStringLiteral("两次提交时间间隔太短，请稍后提交！")));
}

} // namespace
} // namespace ccbrowcheck_test
