#pragma once
// The text of the home page's account list ("时尚"): the template "NavPanel/HomeList.dat" with its
// placeholders replaced in one pass, so that an inserted name or total is never read again as a
// placeholder. Every account name is HTML-escaped, in the link text and in its title attribute.
#include <QList>
#include <QString>

struct THomeListAcct
{
    int Id = 0;
    QString Name;
    int Kind = 0;
    double B = 0; // balance in the account's own currency
    double V = 0; // the same in the base currency
    bool Hidden = false;
    QString Curr; // the name of the account's currency
};

// One category of the list: its caption, the accounts it shows and their total in the base currency.
struct THomeListGroup
{
    QString Caption;
    QList<THomeListAcct> Accts;
    qint64 Raw = 0; // the total in exact ten-thousandths
    double total() const { return double(Raw) / 10000.0; }
};

// The totals the page shows, in the base currency.
struct THomeListTotals
{
    double Assets = 0;
    double Debts = 0;
    double Category[7] = {};
    double DebtCategory[2] = {};
    int Count[7] = {};
    int DebtCount[2] = {};
};

// Name cut to at most 10 GBK bytes (never inside a character) followed by "...", or the whole
// name when it fits.
QString HomeListShortName(const QString &Name, bool &Cut);
// One account link: "$Acct,<id>" with the escaped name (cut) and the full name as title when cut.
QString HomeListLink(const THomeListAcct &Acct);
// The list's seven asset categories (现金 … 保险) and two debt categories (个人债务, 其它欠款) with
// the accounts each shows: no hidden account, a card or loan in debt only among the debts.
void HomeListGroups(const QList<THomeListAcct> &Accts, QList<THomeListGroup> &Assets, QList<THomeListGroup> &Debts);
// The whole page text from the template.
QString BuildHomeListText(const QString &Template, const QList<THomeListAcct> &Accts, const QString &BaseCurrencyName,
                          THomeListTotals *Totals = nullptr);
