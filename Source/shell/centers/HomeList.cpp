/*
 * Fills the home page template with linked account names, category totals and the overall sums.
 * BuildHomeListText has HomeListGroups sort the accounts into seven asset rows and two debt rows,
 * passes each group's accounts to a Row, then swaps the template's placeholders for the finished
 * texts. Captions, wizards, rows and placeholders are matched by index alone, so their arrays must
 * keep one common order. Money is added as whole ten-thousandths and turned back into a double
 * only for output.
 */
#include "HomeList.h"

#include "CenterData.h"
#include "Gbk.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

// The second cell ("更多账户...") keeps its text on one line and takes only the width it needs; the
// links take the rest.
const QString EmptyRow = QStringLiteral(
    "<table width=100%><tr><td>%1</td><td nowrap style=\"white-space:nowrap;width:1%\" "
    "align=right>%2</td></tr></table>");

// The kinds of the asset rows of the list (placeholders 1 to 7).
bool inAssetRow(int Row, int Kind)
{
    // The rows do not overlap, so an account adds to one asset row at most. A kind with no case
    // here, such as 4, appears in no asset row and no asset total.
    switch (Row) {
    case 0: return Kind == 1;
    case 1: return Kind == 2 || Kind == 3 || Kind == 5;
    case 2: return Kind == 8 || Kind == 9 || Kind == 10 || Kind == 12 || Kind == 14 || Kind == 15;
    case 3: return Kind == 7;
    case 4: return Kind == 11;
    case 5: return Kind == 6;
    case 6: return Kind == 13;
    default: return false;
    }
}

QString redWhenNegative(double Value)
{
    // The sign is taken from the formatted text, so the colour agrees with the figure as it is
    // printed.
    const QString text = FormatMoneyComma(Value);
    return text.startsWith(QLatin1Char('-')) ? QStringLiteral("<font color=red>%1</font>").arg(text) : text;
}

// The captions of the template's rows, in the order of its placeholders.
const char *const ListAssetCaptions[7] = {"现金", "银行存款", "投资", "重大资产", "家居物品", "应收账款", "保险"};
const char *const ListDebtCaptions[2] = {"个人债务", "其它欠款"};

// The wizards an empty row's hint starts, as a click on the empty category of the trees does.
const char *const AssetWizards[7] = {"_NEWCASHACCT",  "_NEWBANKACCOUNT", "_NEWINVESTACCOUNT", "_NEWASSETACCT",
                                     "_NEWPRACACCT",  "_NEWDEBTACCT",    "_NEWINSUREACCT"};
const char *const DebtWizards[2] = {"_NEWDEBTACCT", "_NEWCREDITCARDACCT"};

struct Row
{
    QString Text;
    QString Links;
    int Count = 0;
    qint64 Raw = 0; // the total in exact ten-thousandths
    double total() const { return double(Raw) / 10000.0; }

    // Each account adds to the count and the total, but only the first four add a link. Six
    // accounts thus give four links, Count 6 and the sum of six values.
    void add(const THomeListAcct &a)
    {
        ++Count;
        if (Count <= 4) {
            // The last of the three spaces may break the line, so that a narrow page takes the
            // links on more lines instead of running them into "更多账户...".
            if (!Links.isEmpty())
                Links += QStringLiteral("&nbsp;&nbsp; ");
            Links += HomeListLink(a);
        }
        // Each value is rounded to ten-thousandths before it is added, so 0.1 and 0.2 become 1000
        // and 2000 and give exactly 3000, with no drift from adding doubles.
        Raw += std::llround(a.V * 10000.0);
    }
    void setWizard(const char *Command)
    {
        Text = EmptyRow.arg(QStringLiteral("<a href=\"$%1\" style=\"color:blue\">点击此处建账。</a>").arg(QLatin1String(Command)),
                            QString());
    }
    // Count decides between the wizard hint and the links, so setWizard has to run before finish,
    // or an empty row would yield no text.
    QString finish() const
    {
        if (Count == 0)
            return Text;
        // The two-argument arg fills both places in one pass, so a "%2" inside an account name in
        // Links stays as it is.
        return EmptyRow.arg(Links, QStringLiteral("<a href=\"$TAccountManagerFm,0\" style=\"color:blue\">更多账户...</a>"));
    }
};

} // namespace

QString HomeListShortName(const QString &Name, bool &Cut)
{
    Cut = gbk::byteLength(Name) > 10;
    if (!Cut)
        return Name;
    QString head;
    int bytes = 0;
    for (const QChar c : Name) {
        // Surrogates and characters GBK lacks count as what encode makes of them.
        const int n = gbk::byteLength(QString(c));
        // The check comes before the character is added. One ASCII letter and five Chinese
        // characters make 11 bytes: the letter and four characters take 9, the next would make 11,
        // so the cut falls at 9.
        if (bytes + n > 10)
            break;
        head += c;
        bytes += n;
    }
    return head + QStringLiteral("...");
}

QString HomeListLink(const THomeListAcct &Acct)
{
    bool cut = false;
    const QString shown = HomeListShortName(Acct.Name, cut);
    const QString title = cut ? QStringLiteral("title=\"%1\"").arg(Acct.Name.toHtmlEscaped()) : QString();
    return QStringLiteral("<a href=\"$Acct,%1\" %2 style=\"color:blue;TEXT-DECORATION:underline;white-space:nowrap\">%3</a>")
        .arg(QString::number(Acct.Id), title, shown.toHtmlEscaped());
}

void HomeListGroups(const QList<THomeListAcct> &Accts, QList<THomeListGroup> &Assets, QList<THomeListGroup> &Debts)
{
    Assets.clear();
    Debts.clear();
    for (int i = 0; i < 7; ++i) {
        THomeListGroup group;
        group.Caption = QString::fromUtf8(ListAssetCaptions[i]);
        for (const THomeListAcct &a : Accts) {
            // Kinds 3 and 6 leave the assets only while B is below zero: at -500 a kind 3 account
            // moves to the second debt group, at 0 it stays in the asset row with index 1. Other
            // kinds stay among the assets with a negative balance and lower the total.
            if ((a.Kind == 3 || a.Kind == 6) && a.B < 0)
                continue;
            if (!a.Hidden && inAssetRow(i, a.Kind)) {
                group.Accts << a;
                group.Raw += std::llround(a.V * 10000.0);
            }
        }
        // An empty group is appended too, so that position i in the list is row i for the caller.
        Assets << group;
    }
    for (int i = 0; i < 2; ++i) {
        THomeListGroup group;
        group.Caption = QString::fromUtf8(ListDebtCaptions[i]);
        for (const THomeListAcct &a : Accts)
            if (!a.Hidden && a.B < 0 && a.Kind == (i == 0 ? 6 : 3)) {
                group.Accts << a;
                group.Raw += std::llround(a.V * 10000.0);
            }
        Debts << group;
    }
}

QString BuildHomeListText(const QString &Template, const QList<THomeListAcct> &Accts, const QString &BaseCurrencyName,
                          THomeListTotals *Totals)
{
    Row assets[7], debts[2];
    for (int i = 0; i < 7; ++i)
        assets[i].setWizard(AssetWizards[i]);
    for (int i = 0; i < 2; ++i)
        debts[i].setWizard(DebtWizards[i]);
    QList<THomeListGroup> assetGroups, debtGroups;
    HomeListGroups(Accts, assetGroups, debtGroups);
    qint64 assetRaw = 0, debtRaw = 0;
    for (int i = 0; i < 7; ++i) {
        for (const THomeListAcct &a : assetGroups.at(i).Accts)
            assets[i].add(a);
        assetRaw += assets[i].Raw;
    }
    for (int i = 0; i < 2; ++i) {
        for (const THomeListAcct &a : debtGroups.at(i).Accts)
            debts[i].add(a);
        debtRaw += debts[i].Raw;
    }
    const double assetTotal = double(assetRaw) / 10000.0, debtTotal = double(debtRaw) / 10000.0;
    // Debts carry their minus sign, so the net is a plain sum: assets of 1000 and debts of -300
    // give 700.
    const double netTotal = double(assetRaw + debtRaw) / 10000.0;
    const QString base = BaseCurrencyName.toHtmlEscaped();
    // The keys are lower case because the placeholders match in any case and are lowered before
    // the lookup.
    QHash<QString, QString> values;
    for (int i = 0; i < 7; ++i) {
        values.insert(QStringLiteral("accttotal%1").arg(i + 1), FormatMoneyComma(assets[i].total()));
        values.insert(QStringLiteral("acct%1").arg(i + 1), assets[i].finish());
    }
    for (int i = 0; i < 2; ++i) {
        values.insert(QStringLiteral("debttotal%1").arg(i + 1), redWhenNegative(debts[i].total()));
        values.insert(QStringLiteral("debt%1").arg(i + 1), debts[i].finish());
    }
    values.insert(QStringLiteral("profit"),
                  QStringLiteral("按%1合计:&nbsp;&nbsp;%2").arg(base, redWhenNegative(netTotal)));
    values.insert(QStringLiteral("totalasset"), QStringLiteral("按%1合计:&nbsp;&nbsp;%2").arg(base, FormatMoneyComma(assetTotal)));
    // Money owed shows red; no debt at all is a plain 0.00.
    const QString debtText = FormatMoneyComma(debtTotal);
    values.insert(QStringLiteral("totaldebt"),
                  QStringLiteral("按%1合计:&nbsp;&nbsp;%2")
                      .arg(base, debtRaw != 0 ? QStringLiteral("<font color=red>%1</font>").arg(debtText) : debtText));
    if (Totals) {
        Totals->Assets = assetTotal;
        Totals->Debts = debtTotal;
        for (int i = 0; i < 7; ++i) {
            Totals->Category[i] = assets[i].total();
            Totals->Count[i] = assets[i].Count;
        }
        for (int i = 0; i < 2; ++i) {
            Totals->DebtCategory[i] = debts[i].total();
            Totals->DebtCount[i] = debts[i].Count;
        }
    }
    // One pass over the template: what is inserted is never scanned again.
    static const QRegularExpression placeholder(
        QStringLiteral("\\$(AcctTotal[1-7]|Acct[1-7]|DebtTotal[12]|Debt[12]|Profit|TotalAsset|TotalDebt)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(Template);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(Template).mid(last, m.capturedStart() - last);
        // Every name the pattern can match was inserted above, so the lookup does not fall back to
        // an empty default. Text such as "$Acct8" does not match and is copied through unchanged.
        out += values.value(m.captured(1).toLower());
        last = m.capturedEnd();
    }
    out += QStringView(Template).mid(last);
    return out;
}
