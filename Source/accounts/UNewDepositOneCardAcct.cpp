/*
 * Fills in the layout of captions, messages and sub-accounts that the shared card-group wizard
 * takes in its constructor; the class adds no behaviour of its own.
 */
#include "UNewDepositOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout depositOneCardAcctCardLayout()
{
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建定期一本通账户"),
                                     QStringLiteral("NewDepositOneCardAcct"),
                                     QStringLiteral(" 定期一本通信息 "),
                                     QStringLiteral(")定期一本通"),
                                     QStringLiteral("请输入定期一本通名称！"),
                                     QStringLiteral("已有相同名称的定期一本通存在，请重新输入定期一本通名称！"),
                                     QStringLiteral("定期一本通信息"),
                                     {},
                                     QString()};
    // The base sub-account is a fixed deposit on the first deposit page; the second deposit page is
    // titled as sub-account 1.
    TNewCardGroupAcct::TSubLayout base = TNewCardGroupAcct::DepositSub(1);
    // The base page keeps the deposit fields of DepositSub(1) but speaks as the current-account
    // base does: title, section, suffix and messages are copied over.
    const TNewCardGroupAcct::TSubLayout current = TNewCardGroupAcct::BaseCurrentSub();
    base.GroupTitle = current.GroupTitle;
    base.Section = current.Section;
    base.Base = base.Required = true;
    base.AutoSuffix = current.AutoSuffix;
    // Next and Finish show the same text, both taken from the message for Next.
    base.EmptyOnNext = base.EmptyOnFinish = current.EmptyOnNext;
    base.TakenOnNext = base.TakenOnFinish = current.TakenOnNext;
    TNewCardGroupAcct::TSubLayout second = TNewCardGroupAcct::DepositSub(2);
    // A fresh copy is needed here, because base no longer holds the titles and messages of the
    // first deposit page.
    const TNewCardGroupAcct::TSubLayout first = TNewCardGroupAcct::DepositSub(1);
    second.GroupTitle = first.GroupTitle;
    second.Section = first.Section;
    second.TakenOnNext = second.TakenOnFinish = first.TakenOnNext;
    s.Subs = {base, second};
    return s;
}

} // namespace

TNewDepositOneCardAcct::TNewDepositOneCardAcct(QWidget *parent) : TNewCardGroupAcct(depositOneCardAcctCardLayout(), parent) {}
