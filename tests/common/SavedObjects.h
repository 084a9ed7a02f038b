#pragma once
// Objects saved as their editors save them, for the tests that write a book through the program's
// own classes.
#include "TransObject.h"

#include <QString>

#include <gtest/gtest.h>

namespace testenv {

// A security in currency Curr as its editor saves it; its ID.
inline int saveSecurity(const QString &Code, const QString &Name, int SecuType, int Curr)
{
    TSecuritiesObj s;
    s.SecuCode = Code;
    s.SecuName = Name;
    s.SecuType = SecuType;
    s.CurrType = Curr;
    EXPECT_TRUE(s.Save()) << Code.toStdString();
    return s.ID;
}

// An open-end fund as its editor saves it; its ID.
inline int saveFund(const QString &Code, const QString &ShortName, const QString &FullName)
{
    TOpenFundObj f;
    f.Code = Code;
    f.ShortName = ShortName;
    f.FullName = FullName;
    EXPECT_TRUE(f.Save()) << Code.toStdString();
    return f.ID;
}

} // namespace testenv
