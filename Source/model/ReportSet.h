#pragma once
// Report settings: the options each report page last used (TReportSet, one section per page in the
// file beside the book, the book's file name + ".RPTSet"), and the print styles of every report
// (TReportTypeSet, section "ReportTypeSet" of "Larkspend.ini"). Also the period names and report
// titles that the report pages show.
//
// The ID lists of a report set become part of the SQL of the report queries. The settings file is
// outside input, so a list read from it is taken only when it is a comma-separated list of integers
// (rebuilt from the parsed numbers); anything else reads as an empty list. Queries that splice a list
// in should pass it through NormalizeIDList as well.
#include "ErrProcess.h"
#include "IniUnt.h"
#include "tvObject.h"

#include "Color.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <memory>

// The period names (DateSectIndex): 11 is fixed dates chosen by the user.
extern const std::array<QString, 13> DateSectNames;
// The report titles (ReportIndex 0 to 20).
extern const std::array<QString, 21> ReportTitles;

// Text that is a list of 32-bit integers separated by commas (blanks around each number and empty
// items allowed) becomes the list rebuilt as "1,2,3" and true; anything else gives an empty List and
// false. An empty or blank Text is a valid empty list.
bool NormalizeIDList(const QString &Text, QString &List);

// A value of the settings file that cannot be converted (a malformed number, date or Boolean).
class EReportSetConvertError : public ELsError
{
public:
    using ELsError::ELsError;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

class TReportSet : public TtvObject
{
public:
    // EnabledListDetail and EnabledListChild on, the second period the last 30 days; every other
    // field empty, 0 or false.
    TReportSet();
    ~TReportSet() override;
    TReportSet(const TReportSet &) = delete;
    TReportSet &operator=(const TReportSet &) = delete;

    // The settings file beside a book.
    static QString SettingsFileName(const QString &BookFileName) { return BookFileName + QStringLiteral(".RPTSet"); }
    // Reads and writes the settings file of the book BookFileName (none when empty); the file is
    // written with the book's rights, so that whoever may use the book may use its report settings.
    void SetBook(const QString &BookFileName);

    // The ini file, made on first use; its FileName is set by the report page.
    TLsIniFile *GetIniFile();

    // Whole days only: the time of day is dropped.
    void SetBeginDate(TDateTime Date);
    void SetEndDate(TDateTime Date);
    void SetBeginDate2(TDateTime Date);
    void SetEndDate2(TDateTime Date);
    TDateTime GetBeginDate() const;
    TDateTime GetEndDate() const;
    TDateTime GetBeginDate2() const;
    TDateTime GetEndDate2() const;

    // ReportTitle with "[" and "]" made full-width ("【", "】"); the result is kept as ReportTitle.
    QString GetReportTitle();
    void SetReportTitle(const QString &Title) { ReportTitle = Title; }

    // Writes every stored key into Section.
    void SaveToIni();
    // Reads Section. An absent key keeps the current value, except GroupDateSect (0) and
    // ListCategory (1). A malformed number, date or Boolean raises EReportSetConvertError; the
    // values read before it stay.
    void LoadFromIni();

    QString ReportTitle;
    QString Section; // the report page's class name
    qint32 ReportIndex = 0;
    bool YearSelect = false;
    bool MonthSelect = false;
    QString AcctSetString;
    QString AcctTypeSetStr;
    QString CategorySetStr;
    QString PersonSetStr; // not stored
    qint32 DateSectIndex = 0;
    qint32 DateSectIndex2 = 0;
    QString ObjSetStr;
    QString SecuTypeStr;
    bool EnabledAcctSum = false;
    bool EnabledTransSum = false;
    QString AcctMaxSum;
    QString AcctMinSum;
    QString TransMaxSum;
    QString TransMinSum;
    quint8 InvestKind = 0;    // 3 securities, 4 open funds, 5 treasury bonds; not stored
    quint16 AcctTypeSet = 0;  // account kinds 0..15 as bits; not stored
    bool GroupByObj = false;
    bool GroupByAcct = false;
    bool GroupByCategory = false;
    bool GroupByPerson = false;
    bool GroupByDescri = false;
    bool Showdescribe = false;
    bool GroupByPracKind = false;
    quint8 GroupDateSect = 0; // 0 by month, 1 by quarter, 2 by year
    bool ListDetail = false;
    bool ListChild = false;
    qint32 ListCategory = 0;
    bool DateOrderAscending = false;
    bool SumOrderAscending = false;
    // What the options dialog offers; set by each report page, not stored.
    bool ShowObjRange = false;
    bool ShowPersonRange = false;
    bool EnabledGroupByObj = false;
    bool EnabledGroupByAcct = false;
    bool EnabledGroupByCategory = false;
    bool EnabledGroupByPerson = false;
    bool ShowGroupDateSect = false;
    bool OrderByDate = false;
    bool OrderBySum = false;
    bool ShowCategoryRange = false;
    bool EnabledListDetail = false;
    bool EnabledListChild = false;
    bool ShowSumRange = false;
    bool FixedDateSect = false;
    qint32 CalcSecuMethod = 0;
    bool ShowHidden = false; // not stored

private:
    std::unique_ptr<TLsIniFile> m_iniFile;
    TDateTime m_beginDate = 0;
    TDateTime m_beginDate2 = 0;
    TDateTime m_endDate2 = 0;
    TDateTime m_endDate = 0;
};

// The style of one band of a printed report.
class TReportFontEX : public TtvObject
{
public:
    void SetFontColor(TColor Value) { FontColor = Value; }
    void SetBackColor(TColor Value) { BackColor = Value; }
    void SetBolded(bool Value) { Bolded = Value; }

    TColor FontColor = color::clBlack;
    bool Bolded = false;
    TColor BackColor = color::clWhite;
};

// The print styles of all reports, one object for the whole run.
class TReportTypeSet : public TtvObject
{
public:
    // IniFile: where the section lives; nullptr for the program's "Larkspend.ini" (Settings).
    explicit TReportTypeSet(TLsIniFile *IniFile = nullptr);

    // True when the section held any line; otherwise writes the defaults and returns false.
    bool LoadFromIni();
    void SaveToIni();
    void SetDefaults();
    void ReadStyle(TReportFontEX &Style, const QString &Prefix);
    void WriteStyle(const TReportFontEX &Style, const QString &Prefix);
    void SetPrintColorFul(bool Value) { PrintColorFul = Value; }

    TReportFontEX TitleStyle;
    TReportFontEX SubtotalStyle;
    TReportFontEX AlltoldStyle; // the total
    TReportFontEX PageheadStyle;
    TReportFontEX DetailStyle;
    TReportFontEX HeadStyle;
    bool PrintColorFul = false;

    static inline const QString SectionName = QStringLiteral("ReportTypeSet");

private:
    TLsIniFile *Ini() const;
    TLsIniFile *m_iniFile;
};
