#pragma once
// Amounts that lie exactly on half a cent, as a book keeps them (ten-thousandths), with the texts
// they print as: half away from zero from the exact decimal, however the double falls (1.005 is
// 1.00499999999999989 in binary, 0.125 an exact tie).
#include <array>
#include <ostream>
#include <string>

namespace halfcent {

struct Case
{
    const char *name;
    double amount;       // an income above 0, an expense below
    const char *entry;   // the amount itself, as an income or expense column shows it
    const char *balance; // the account's balance after it alone
};

inline constexpr std::array<Case, 5> Cases{{
    {"OneAndAHalfCent", 1.005, "1.01", "1.01"},
    {"TwoSixtySevenAndAHalf", 2.675, "2.68", "2.68"},
    {"AnExpenseOfMillions", -4367616.935, "4,367,616.94", "-4,367,616.94"},
    {"ASmallExpense", -1.015, "1.02", "-1.02"},
    {"AnEighth", 0.125, "0.13", "0.13"},
}};

inline std::string CaseName(const Case &C) { return C.name; }
inline void PrintTo(const Case &C, std::ostream *Out) { *Out << C.name; }

} // namespace halfcent
