#pragma once
// The files of the online bookkeeping service: income/expense and fund records read into two lists
// (sorted by their ORDER), and the book transactions made of the records the user assigned to an
// account. Everything taken from the file reaches the book only through bound values and the model.
#include "Currency.h"
#include "JetDate.h"

#include <QString>

#include <vector>

struct TOnlineIncExp
{
    QString GUID;
    TDateTime Date = 0;
    QString CategoryName, CategoryDesc;
    int CategoryType = 0;
    QString CategoryName1, CategoryDesc1;
    int CategoryType1 = 0;
    Currency Inc, Exp, Sum;
    QString Description;
    int AcctNo = 0;
    int Order = 0;
};

struct TOnlineFund
{
    QString GUID;
    TDateTime Date = 0;
    QString TransName;
    int TransType = 0;
    QString FundName, FundCode;
    double Quant = 0, Price = 0, Commission = 0, Fee = 0, Sum = 0;
    QString Description;
    int AcctNo = 0;
    int Order = 0;
};

struct TOnlineRecords
{
    bool Read = false; // false: the file could not be read (both lists empty, Failure says why)
    QString Failure;
    std::vector<TOnlineIncExp> IncExp;
    std::vector<TOnlineFund> Funds;
    // Records refused for a date or an amount that typed input could not have: a day before 1900
    // or after tomorrow, an amount outside the money range.
    int Refused = 0;
};

// The largest online-service file read.
inline constexpr qint64 MaxOnlineFileSize = 64LL * 1024 * 1024;

// Reads the file (in its declared encoding, within the document limits); a file that cannot be
// read leaves both lists empty.
TOnlineRecords ReadOnlineDataFile(const QString &FileName);
// The Name of the transaction kind; empty when none.
QString GetTransTypeName(int Kind);

// True when account AcctId holds no transaction with this online id.
bool IsNewOnlineRecord(int AcctId, const QString &Guid);
// The id of the first category of that name; 0 when none.
int FindCategory(const QString &Name);
// A new category; its id, 0 when it could not be saved.
int CreateCategory(const QString &Name, const QString &Desc, int CType, int ParentId);
// The record's category, found or made (its parent first); 0 when neither worked.
int FindOrCreateCategory(const TOnlineIncExp &Record);
// The transaction of an assigned record; true when saved.
bool ImportIncExpRecord(const TOnlineIncExp &Record);
bool ImportFundRecord(const TOnlineFund &Record);
