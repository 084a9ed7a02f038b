#include "UNewDepositOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout cardLayout()
{
    using TSubKind = TNewCardGroupAcct::TSubKind;
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建定期一本通账户"),
                                     QStringLiteral("NewDepositOneCardAcct"),
                                     QStringLiteral(" 定期一本通信息 "),
                                     QStringLiteral(")定期一本通"),
                                     QStringLiteral("请输入定期一本通名称！"),
                                     QStringLiteral("已有相同名称的定期一本通存在，请重新输入定期一本通名称！"),
                                     QStringLiteral("定期一本通信息"),
                                     {},
                                     QString()};
    s.Subs = {
        {QStringLiteral("DepositAcct1"), QStringLiteral(" 基本子账户信息 "), QStringLiteral("基本子账户信息"),
         TSubKind::Deposit, QStringLiteral("edtDepositChild1"), true, true, QStringLiteral("-基本子账户"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！")},
        {QStringLiteral("DepositAcct2"), QStringLiteral(" 定期子账户1信息 "), QStringLiteral("定期子账户1信息"),
         TSubKind::Deposit, QStringLiteral("edtDepositChild2"), false, false, QString(), QString(),
         QStringLiteral("定期子账户1的名称已存在，清重新输入！"), QString(),
         QStringLiteral("定期子账户1的名称已存在，清重新输入！")},
    };
    return s;
}

} // namespace

TNewDepositOneCardAcct::TNewDepositOneCardAcct(QWidget *parent) : TNewCardGroupAcct(cardLayout(), parent) {}
