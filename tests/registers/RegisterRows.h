#pragma once
// Rows as a user types them into the new row of a register's grid, key by key, for every register
// typed into in its grid and every popup its cells open (the kind menu by a letter and a digit or by
// the digit alone, the lists by their initials, the calendar), and the book read back after them.
#include "RegisterOfKind.h"

#include "BookRows.h"

#include <QStringList>

#include <functional>

namespace registertest {

// One way of typing a register's row; Keys(N) are the keys of row N (1, 2, ...): a name the user
// script knows ("Tab", "Ret", "F4") or one character.
struct TRowShape
{
    const char *name;
    std::function<QStringList(int N)> keys;
};

inline QStringList keysOf(const QString &Text)
{
    QStringList keys;
    for (const QString &part : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("Tab") || part == QLatin1String("Ret") || part == QLatin1String("F4") || part == QLatin1String("Esc"))
            keys << part;
        else
            for (const QChar c : part)
                keys << QString(c);
    }
    return keys;
}

// The shapes of a register's rows. Row N differs from the others in its figures.
inline QList<TRowShape> RowShapesOf(TKind Kind)
{
    const auto shape = [](const char *Name, std::function<QString(int N)> Text) {
        return TRowShape{Name, [Text](int N) { return keysOf(Text(N)); }};
    };
    switch (Kind) {
    case TKind::Cash:
    case TKind::Current:
    case TKind::CreditCard:
        return {shape("Tab", [](int N) { return QStringLiteral("Tab zwwc Ret Tab %1 Tab m%2 Ret").arg(N * 10 + 3).arg(N); }),
                shape("Date", [](int N) { return QStringLiteral("2026-06-1%1 Tab yfkz Ret Tab %1.5 Ret").arg(N - 1); }),
                shape("Calendar", [](int N) { return QStringLiteral("F4 Ret Tab zwwc Tab %1 Ret").arg(N); })};
    case TKind::Loan:
        // A repayment (付款) from 工资卡: the kind by the menu's letter and digit or the digit alone.
        return {shape("Menu", [](int N) { return QStringLiteral("Tab f 3 Tab %1.5 Tab %2 Tab Tab gzk Ret Ret").arg(N).arg(100 + N); }),
                shape("Digit", [](int N) { return QStringLiteral("Tab 3 Tab %1.5 Tab %2 Tab Tab gzk Ret Ret").arg(N).arg(100 + N); }),
                shape("Date", [](int N) {
                    return QStringLiteral("2026-06-1%1 Tab f 3 Tab 0.%1 Tab %2 Tab Tab gzk Ret Ret").arg(N - 1).arg(200 + N);
                }),
                shape("Calendar", [](int N) { return QStringLiteral("F4 Ret Tab f 3 Tab %1 Tab 5 Tab Tab gzk Ret Ret").arg(N); })};
    case TKind::Securities:
        // A purchase (买入证券) of 浦发银行.
        return {shape("Menu", [](int N) { return QStringLiteral("Tab f 0 Tab pfyh Ret Tab 1%1 Tab %2 Ret").arg(N).arg(N * 100); }),
                shape("Digit", [](int N) { return QStringLiteral("Tab 0 Tab pfyh Ret Tab 1%1 Tab %2 Ret").arg(N).arg(N * 100); }),
                shape("Date", [](int N) { return QStringLiteral("2026-06-1%1 Tab f 0 Tab pfyh Ret Tab 9 Tab %2 Ret").arg(N - 1).arg(N * 100); })};
    case TKind::Exchange:
        // Dollars bought for yuan.
        return {shape("Tab", [](int N) { return QStringLiteral("Tab Tab rmb Ret Tab my Ret Tab Tab 6.%1 Tab %2 Ret").arg(N).arg(N * 100); }),
                shape("Date", [](int N) {
                    return QStringLiteral("2026-06-1%1 Tab Tab rmb Ret Tab my Ret Tab Tab 7 Tab %2 Ret").arg(N - 1).arg(N * 70);
                }),
                // Dollars sold and bought in turn.
                shape("BothWays", [](int N) {
                    return QStringLiteral("Tab Tab %1 Ret Tab %2 Ret Tab Tab 7.%3 Tab %4 Ret")
                        .arg(N % 2 ? QStringLiteral("my") : QStringLiteral("rmb"), N % 2 ? QStringLiteral("rmb") : QStringLiteral("my"))
                        .arg(N)
                        .arg(N % 2 ? N * 10 : N * 100);
                })};
    case TKind::Insurance:
        // A premium (缴纳保费) from 工资卡.
        return {shape("Menu", [](int N) { return QStringLiteral("Tab f 0 Tab %1 Tab Tab gzk Ret Ret").arg(N * 100 + 1); }),
                shape("Digit", [](int N) { return QStringLiteral("Tab 0 Tab %1 Tab Tab gzk Ret Ret").arg(N * 100 + 2); }),
                shape("Calendar", [](int N) { return QStringLiteral("F4 Ret Tab f 0 Tab %1 Tab Tab gzk Ret Ret").arg(N * 10); }),
                // Premiums and refunds (保费返还) by turns, each figure in its own column.
                shape("PayAndRefund", [](int N) {
                    return (N % 2 ? QStringLiteral("Tab f 0 Tab %1.5 Tab Tab gzk Ret Ret") : QStringLiteral("Tab f 1 Tab Tab %1.5 Tab gzk Ret Ret"))
                        .arg(N * 10 + 1);
                })};
    }
    return {};
}

} // namespace registertest
