#include "UNewCurrentOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout cardLayout()
{
    using TSubKind = TNewCardGroupAcct::TSubKind;
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建活期一本通账户"),
                                     QStringLiteral("NewCurrentOneCardAcct"),
                                     QStringLiteral(" 活期一本通信息 "),
                                     QStringLiteral(")活期一本通"),
                                     QStringLiteral("请输入一本通名称！"),
                                     QStringLiteral("已有相同名称的一本通存在，请重新输入一本通名称！"),
                                     QStringLiteral("活期一本通信息"),
                                     {},
                                     QString()};
    s.Subs = {
        {QStringLiteral("BaseAcctInfo"), QStringLiteral(" 基本子账户信息 "), QStringLiteral("基本子账户信息"),
         TSubKind::Current, QStringLiteral("edtBaseChild"), true, true, QStringLiteral("-基本子账户"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！")},
        {QStringLiteral("CurrAcct1"), QStringLiteral(" 活期子账户1信息 "), QStringLiteral("活期子账户1信息"),
         TSubKind::Current, QStringLiteral("edtCurrChild1"), false, false, QString(), QString(),
         QStringLiteral("活期子账户1的名称已存在，清重新输入！"), QString(),
         QStringLiteral("活期子账户1的名称已存在，清重新输入！")},
        {QStringLiteral("CurrAcct2"), QStringLiteral(" 活期子账户2信息 "), QStringLiteral("活期子账户2信息"),
         TSubKind::Current, QStringLiteral("edtCurrChild2"), false, false, QString(), QString(),
         QStringLiteral("活期子账户2的名称已存在，清重新输入！"), QString(),
         QStringLiteral("活期子账户2的名称已存在，清重新输入！")},
    };
    return s;
}

} // namespace

TNewCurrentOneCardAcct::TNewCurrentOneCardAcct(QWidget *parent) : TNewCardGroupAcct(cardLayout(), parent) {}
