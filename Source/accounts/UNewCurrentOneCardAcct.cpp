/*
 * Supplies the texts and sub-account pages of a 活期一本通 and leaves the building of the pages, their
 * checks and the save to TNewCardGroupAcct, which takes the layout in its constructor.
 */
#include "UNewCurrentOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout cardLayout()
{
    // The texts are matched to the members of TCardLayout by position, so reordering that struct
    // means reordering them here too.
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建活期一本通账户"),
                                     QStringLiteral("NewCurrentOneCardAcct"),
                                     QStringLiteral(" 活期一本通信息 "),
                                     QStringLiteral(")活期一本通"),
                                     QStringLiteral("请输入一本通名称！"),
                                     QStringLiteral("已有相同名称的一本通存在，请重新输入一本通名称！"),
                                     QStringLiteral("活期一本通信息"),
                                     {},
                                     QString()};
    s.Subs = {TNewCardGroupAcct::BaseCurrentSub(), TNewCardGroupAcct::CurrentSub(1),
              TNewCardGroupAcct::CurrentSub(2)};
    return s;
}

} // namespace

TNewCurrentOneCardAcct::TNewCurrentOneCardAcct(QWidget *parent) : TNewCardGroupAcct(cardLayout(), parent) {}
