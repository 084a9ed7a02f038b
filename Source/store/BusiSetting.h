#pragma once
// The book-level settings kept in the rows of TBSystem:
//   0  NameValue: the version before the last upgrade step (kept once it holds "4."); SysValue: the
//      book's schema version
//   1  NameValue: TransObjID of the base currency (1 when missing)
//   2  SysValue: the book's password digest (empty for none)
//   3  SysValue: ID of the current budget
//   4  NameValue: class name of the start page; SysValue: its parameter, negative for an account page
//   5  SysValue: the companion's default account (the companion's own)
//   6  SysValue: TransObjID of the standard gold object
// Values are text; numbers are written in decimal. A row inserted by a setter has a single blank
// in the column it does not use, an updated row an empty text.
//
// One process-wide object, made by the book object at the first open and kept across books.
// Failed statements are logged by the query; a setter whose write was refused returns false and
// the row (and the cached base currency) stays as it was. Only the base currency is cached.
#include "BusinessUT.h"

#include <QString>

class TBusiSetting : public TBaseObject
{
public:
    TBusiSetting(); // UseBalanceCache := true

    using TBaseObject::Load;

    void GetVersionSysValue(QString &Text);
    // NameValue of row 0 when it contains "4.", else SysValue of row 0.
    void GetVersion(QString &Text);
    // Row 0 becomes (GetVersion, Version).
    bool SetVersion(const QString &Version);

    // Reads the base currency (row 1) and its ChineseName. Run at every open.
    void Load();
    int GetBaseCurrency() const { return BaseCurrencyID; }
    // Stores a new base currency, raises the data-change counter and reloads the name. Nothing
    // happens (true) for the current one; when the row cannot be written the old one stays (false).
    bool SetBaseCurrency(int CurrencyID);

    void GetPasswordHash(QString &Hash);
    bool SetPasswordHash(const QString &Hash);

    // 0 when empty; raises ELsError when the stored text is not a number.
    int GetCurrBudgetID();
    bool SetCurrBudgetID(int BudgetID);

    // Outputs left as they were when the row cannot be read. Param is the absolute value; IsAcct
    // tells an account page.
    void GetHomePage(QString &ClassName, int &Param, bool &IsAcct);
    bool SetHomePage(const QString &ClassName, int Param, bool IsAcct);

    // The standard gold object; made (one object and row 6, together or not at all) when the book
    // has none. -1 on any failure.
    int GetGoldObjectID();

    QString BaseCurrencyName; // ChineseName of the base currency, for captions
    int BaseCurrencyID = 1;
    // The balance cache and the dictionaries keep their in-memory copies current only while it is
    // on; on from construction.
    bool UseBalanceCache = true;

private:
    // Column Field of row RowID; empty when the row is missing, NULL or the select fails.
    QString RowValue(int RowID, const QString &Field);
    bool RowExists(int RowID, bool &Exists);
    bool UpdateRow(int RowID, const QString &NameValue, const QString &SysValue);
    bool InsertRow(int RowID, const QString &NameValue, const QString &SysValue);
    // SysValue as a refused statement logs it: the password digest masked.
    static QString LoggedValue(int RowID, const QString &SysValue);
    // Updates the row when it exists (with an empty unused column), else inserts it (with a blank).
    bool WriteRow(int RowID, const QString &NameValue, const QString &SysValue, bool NameUsed);
    void LoadBaseCurrencyName();
};
