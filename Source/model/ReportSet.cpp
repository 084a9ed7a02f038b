/*
 * Keeps report options and print styles as text keys in ini sections and turns them back into
 * typed fields. A TReportSet needs its file name (SetBook) and Section in place before it is saved
 * or loaded, as both directions go through one ini object made on first use. Saving gathers key
 * and text pairs and hands them over in one call; loading reads key by key, converts, and throws
 * on a malformed number, date or Boolean. TReportTypeSet treats the six band styles in a similar
 * way, but fills in and stores defaults when its section has no lines.
 */
#include "ReportSet.h"

#include "BusinessUT.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QSet>

#include <cmath>

// The position in the array is the number saved as DateSectIndex, so reordering the names would
// change what existing settings files mean. Index 7, for example, is 上月 and index 12 is 本日.
const std::array<QString, 13> DateSectNames = {
    QStringLiteral("所有"),       QStringLiteral("本月"),     QStringLiteral("本季度"),   QStringLiteral("本年"),
    QStringLiteral("本月至今"),   QStringLiteral("本季度至今"), QStringLiteral("本年至今"), QStringLiteral("上月"),
    QStringLiteral("上季度"),     QStringLiteral("上年"),     QStringLiteral("之前12月"), QStringLiteral("自定义日期"),
    QStringLiteral("本日"),
};

// Looked up by position, so the order must stay in step with ReportIndex. A size larger than the
// number of titles would still compile and leave empty strings at the end.
const std::array<QString, 21> ReportTitles = {
    QStringLiteral("资产负债"),     QStringLiteral("日常收支"),       QStringLiteral("年度收支统计"),
    QStringLiteral("资金流量"),     QStringLiteral("股票交易明细"),   QStringLiteral("股票投资一览"),
    QStringLiteral("基金交易明细"), QStringLiteral("基金投资一览"),   QStringLiteral("国债交易明细"),
    QStringLiteral("国债投资一览"), QStringLiteral("外汇交易明细"),   QStringLiteral("外汇交易一览"),
    QStringLiteral("债务债权"),     QStringLiteral("可用资金"),       QStringLiteral("家居物品清单"),
    QStringLiteral("重大资产统计"), QStringLiteral("预算收支对比"),   QStringLiteral("股票持仓及盈亏"),
    QStringLiteral("两段时间收支对比"), QStringLiteral("月平均收支"), QStringLiteral("证券成本与市值比较图"),
};

// Text and List must be different strings, because List is emptied before Text is read. " 3, ,007"
// gives "3,7" and true; "1,x" gives an empty list and false. Duplicates and the order of the
// numbers are kept.
bool NormalizeIDList(const QString &Text, QString &List)
{
    List.clear();
    QStringList numbers;
    for (const QString &item : Text.split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        // Base 10 is fixed, so "0x10" is refused; so is 2147483648, which does not fit an int.
        const int value = t.toInt(&ok, 10);
        if (!ok)
            return false;
        // The number is printed afresh instead of copying the item, so nothing but digits, a minus
        // sign and commas can reach List.
        numbers << QString::number(value);
    }
    List = numbers.join(QLatin1Char(','));
    return true;
}

namespace {

// A TDateTime counts days, with the time of day as the fraction: 45000.75 becomes 45000.
TDateTime ReportSetWholeDay(TDateTime Date) { return std::floor(Date); }

// True is stored as -1; readBool in LoadFromIni takes any number other than 0 as true, so 1 works
// there as well.
QString BoolText(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Does not return, so the readers that call it need no value for the failed case and the field
// keeps what it had.
[[noreturn]] void ConvertError(const QString &Ident, const QString &Value)
{
    throw EReportSetConvertError(QStringLiteral("'%1' is not a valid value of %2").arg(Value, Ident));
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TReportSet

TReportSet::TReportSet()
{
    EnabledListDetail = true;
    EnabledListChild = true;
    // Goes through the setters so that the time of day is cut. The first period is left at day 0
    // until a page or the file sets it.
    SetBeginDate2(jetdate::today() - 30);
    SetEndDate2(jetdate::today());
}

TReportSet::~TReportSet() = default;

// The set owns the object and later calls return the same one, so a file name given once stays in
// force. The pointer is valid as long as the set lives.
TLsIniFile *TReportSet::GetIniFile()
{
    if (!m_iniFile)
        m_iniFile = std::make_unique<TLsIniFile>();
    return m_iniFile.get();
}

void TReportSet::SetBook(const QString &BookFileName)
{
    TLsIniFile *ini = GetIniFile();
    // An empty book name must give an empty file name; SettingsFileName alone would turn it into
    // the bare extension.
    ini->FileName = BookFileName.isEmpty() ? QString() : SettingsFileName(BookFileName);
    ini->RightsOf = BookFileName;
}

void TReportSet::SetBeginDate(TDateTime Date) { m_beginDate = ReportSetWholeDay(Date); }
void TReportSet::SetEndDate(TDateTime Date) { m_endDate = ReportSetWholeDay(Date); }
void TReportSet::SetBeginDate2(TDateTime Date) { m_beginDate2 = ReportSetWholeDay(Date); }
void TReportSet::SetEndDate2(TDateTime Date) { m_endDate2 = ReportSetWholeDay(Date); }
TDateTime TReportSet::GetBeginDate() const { return ReportSetWholeDay(m_beginDate); }
TDateTime TReportSet::GetEndDate() const { return ReportSetWholeDay(m_endDate); }
TDateTime TReportSet::GetBeginDate2() const { return ReportSetWholeDay(m_beginDate2); }
TDateTime TReportSet::GetEndDate2() const { return ReportSetWholeDay(m_endDate2); }

// Changes the member as well as returning it, so SaveToIni, which calls this, also rewrites
// ReportTitle. "[A]" becomes "【A】", and a second call finds nothing left to replace.
QString TReportSet::GetReportTitle()
{
    ReportTitle.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
    return ReportTitle;
}

void TReportSet::SaveToIni()
{
    TLsIniFile *ini = GetIniFile();
    // One read and write of the file for the whole set: a key at a time took tens of milliseconds.
    QList<QPair<QString, QString>> values;
    // The other three helpers end here, so each value is text by the time it is queued. The key
    // names must match those LoadFromIni asks for.
    auto text = [&](const char *Ident, const QString &Value) { values.append({QLatin1String(Ident), Value}); };
    auto flag = [&](const char *Ident, bool Value) { text(Ident, BoolText(Value)); };
    auto number = [&](const char *Ident, int Value) { text(Ident, QString::number(Value)); };
    auto date = [&](const char *Ident, TDateTime Value) { text(Ident, jetdate::formatDate(Value)); };

    text("ReportTitle", GetReportTitle());
    text("AcctSetString", AcctSetString);
    text("AcctTypeSetStr", AcctTypeSetStr);
    text("CategorySetStr", CategorySetStr);
    number("DateSectIndex", DateSectIndex);
    number("DateSectIndex2", DateSectIndex2);
    date("BeginDate", GetBeginDate());
    date("EndDate", GetEndDate());
    date("BeginDate2", GetBeginDate2());
    date("EndDate2", GetEndDate2());
    text("ObjSetStr", ObjSetStr);
    text("SecuTypeStr", SecuTypeStr);
    flag("EnabledAcctSum", EnabledAcctSum);
    flag("EnabledTransSum", EnabledTransSum);
    text("AcctMaxSum", AcctMaxSum);
    text("AcctMinSum", AcctMinSum);
    text("TransMaxSum", TransMaxSum);
    text("TransMinSum", TransMinSum);
    flag("Showdescribe", Showdescribe);
    flag("GroupByPracKind", GroupByPracKind);
    flag("GroupByObj", GroupByObj);
    flag("GroupByAcct", GroupByAcct);
    flag("GroupByCategory", GroupByCategory);
    flag("GroupByPerson", GroupByPerson);
    flag("GroupByDescri", GroupByDescri);
    flag("ListDetail", ListDetail);
    flag("ListChild", ListChild);
    number("ListCategory", ListCategory);
    flag("DateOrderAscending", DateOrderAscending);
    flag("SumOrderAscending", SumOrderAscending);
    number("GroupDateSect", GroupDateSect);
    number("CalcSecuMethod", CalcSecuMethod);
    ini->WriteStrings(Section, values);
}

// Texts and lists are taken first, then numbers, dates and flags. A bad EndDate therefore throws
// with BeginDate already replaced and the second period and the flags still untouched.
void TReportSet::LoadFromIni()
{
    TLsIniFile *ini = GetIniFile();
    // An absent key and an empty one both come back as an empty string, which is why the names
    // present are collected separately below.
    auto read = [&](const char *Ident) { return ini->ReadString(Section, QLatin1String(Ident), QString()); };
    // Returns whether a value was found, so that a caller can supply its own default. Blank counts
    // as not found.
    auto readInt = [&](const char *Ident, auto &Field) {
        const QString value = read(Ident);
        if (value.isEmpty())
            return false;
        int number = 0;
        if (!TextToInt(value, number))
            ConvertError(QLatin1String(Ident), value);
        // The cast lets one helper fill both qint32 and quint8 fields.
        Field = static_cast<std::remove_reference_t<decltype(Field)>>(number);
        return true;
    };
    // Takes the setter, not the field, so that a date read from the file is cut to a whole day
    // too.
    auto readDate = [&](const char *Ident, void (TReportSet::*Setter)(TDateTime)) {
        const QString value = read(Ident);
        if (value.isEmpty())
            return;
        TDateTime date = 0;
        if (!jetdate::parseDate(value.trimmed(), date))
            ConvertError(QLatin1String(Ident), value);
        (this->*Setter)(date);
    };
    // A number is tried first, then the two words in either case: "-1" and "TRUE" give true, "0"
    // gives false, "yes" throws.
    auto readBool = [&](const char *Ident, bool &Field) {
        const QString value = read(Ident).trimmed();
        if (value.isEmpty())
            return;
        int number = 0;
        if (TextToInt(value, number))
            Field = number != 0;
        else if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            Field = true;
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            Field = false;
        else
            ConvertError(QLatin1String(Ident), value);
    };

    // A text or list key that is there, even empty, replaces the value; an absent one keeps it (a
    // section without AcctTypeSetStr keeps the page's own kinds).
    QSet<QString> present;
    // Leaves the section's lines in ini->Lines. Of "AcctSetString=1,2" the part before the first
    // "=" is kept in lower case, so that key names compare without regard to case.
    ini->ReadSectionLines(Section);
    for (const QString &line : std::as_const(ini->Lines))
        present.insert(line.section(QLatin1Char('='), 0, 0).trimmed().toLower());
    // The buffer belongs to the shared ini object, so it is emptied once the names are copied out.
    ini->Lines.clear();
    auto there = [&](const char *Ident) { return present.contains(QString::fromLatin1(Ident).toLower()); };
    auto readText = [&](const char *Ident, QString &Field) {
        if (there(Ident))
            Field = read(Ident);
    };
    auto readIDs = [&](const char *Ident, QString &Field) {
        if (there(Ident))
            NormalizeIDList(read(Ident), Field); // anything but numbers is refused: an empty list
    };
    readText("ReportTitle", ReportTitle);
    readIDs("AcctSetString", AcctSetString);
    readIDs("AcctTypeSetStr", AcctTypeSetStr);
    readIDs("CategorySetStr", CategorySetStr);
    readIDs("ObjSetStr", ObjSetStr);
    readIDs("SecuTypeStr", SecuTypeStr);
    readText("AcctMaxSum", AcctMaxSum);
    readText("AcctMinSum", AcctMinSum);
    readText("TransMaxSum", TransMaxSum);
    readText("TransMinSum", TransMinSum);

    readInt("DateSectIndex", DateSectIndex);
    readInt("DateSectIndex2", DateSectIndex2);

    readDate("BeginDate", &TReportSet::SetBeginDate);
    readDate("EndDate", &TReportSet::SetEndDate);
    readDate("BeginDate2", &TReportSet::SetBeginDate2);
    readDate("EndDate2", &TReportSet::SetEndDate2);

    readBool("EnabledAcctSum", EnabledAcctSum);
    readBool("EnabledTransSum", EnabledTransSum);
    readBool("GroupByObj", GroupByObj);
    readBool("GroupByAcct", GroupByAcct);
    readBool("GroupByCategory", GroupByCategory);
    readBool("GroupByPerson", GroupByPerson);
    readBool("GroupByDescri", GroupByDescri);
    readBool("ListDetail", ListDetail);
    readBool("ListChild", ListChild);
    readBool("DateOrderAscending", DateOrderAscending);
    readBool("SumOrderAscending", SumOrderAscending);
    readBool("Showdescribe", Showdescribe);
    readBool("GroupByPracKind", GroupByPracKind);

    // These two act on the false from readInt, where the other numbers ignore it. An empty
    // "ListCategory=" therefore gives 1 just as an absent key does.
    if (!readInt("GroupDateSect", GroupDateSect))
        GroupDateSect = 0;
    if (!readInt("ListCategory", ListCategory))
        ListCategory = 1;
    readInt("CalcSecuMethod", CalcSecuMethod);
}

// ------------------------------------------------------------------------------------------------
// TReportTypeSet

namespace {
// Each prefix is joined with FontColor, BackColor or Bolded to form a key, for example
// "TitleStyleFontColor" but "DetailFontColor". Changing a prefix would cut off the values already
// saved under it.
const QString TitlePrefix = QStringLiteral("TitleStyle");
const QString SubtotalPrefix = QStringLiteral("SubtotalStyle");
const QString AlltoldPrefix = QStringLiteral("AlltoldStyle");
const QString PageheadPrefix = QStringLiteral("PageheadStyle");
const QString DetailPrefix = QStringLiteral("Detail");
const QString HeadPrefix = QStringLiteral("HeadStyle");
} // namespace

// The pointer is borrowed, so the ini file must outlive this object.
TReportTypeSet::TReportTypeSet(TLsIniFile *IniFile) : m_iniFile(IniFile) {}

// Looked up afresh on each call, so Settings may be created after this object. The result can be
// null, and the callers test for it.
TLsIniFile *TReportTypeSet::Ini() const
{
    if (m_iniFile)
        return m_iniFile;
    return Settings ? Settings->IniFile() : nullptr;
}

bool TReportTypeSet::LoadFromIni()
{
    TLsIniFile *ini = Ini();
    // Without an ini file the defaults still apply in memory, and the SaveToIni that follows
    // returns without writing.
    if (!ini || ini->ReadSectionLines(SectionName) == 0) {
        SetDefaults();
        SaveToIni();
        return false;
    }
    ReadStyle(TitleStyle, TitlePrefix);
    ReadStyle(SubtotalStyle, SubtotalPrefix);
    ReadStyle(AlltoldStyle, AlltoldPrefix);
    ReadStyle(PageheadStyle, PageheadPrefix);
    ReadStyle(DetailStyle, DetailPrefix);
    ReadStyle(HeadStyle, HeadPrefix);
    // A section that exists but lacks this key reads as false, while a newly written section gets
    // true from SetDefaults.
    PrintColorFul = ini->ReadBool(SectionName, QStringLiteral("PrintColorFul"), false);
    return true;
}

void TReportTypeSet::SaveToIni()
{
    TLsIniFile *ini = Ini();
    if (!ini)
        return;
    // The keys WriteStyle writes, every style's and the colour flag in one read and write of the file
    // (a first report build writes them all).
    QList<QPair<QString, QString>> keys;
    // Pointers pair each style with its prefix, so no style object is copied. Six styles with
    // three keys each, and the colour flag, make 19 keys.
    for (const auto &[style, prefix] : {std::pair{&TitleStyle, &TitlePrefix}, std::pair{&SubtotalStyle, &SubtotalPrefix},
                                        std::pair{&AlltoldStyle, &AlltoldPrefix}, std::pair{&PageheadStyle, &PageheadPrefix},
                                        std::pair{&DetailStyle, &DetailPrefix}, std::pair{&HeadStyle, &HeadPrefix}}) {
        keys << qMakePair(*prefix + QStringLiteral("FontColor"), ColorToHex(style->FontColor))
             << qMakePair(*prefix + QStringLiteral("BackColor"), ColorToHex(style->BackColor))
             << qMakePair(*prefix + QStringLiteral("Bolded"), style->Bolded ? QStringLiteral("1") : QStringLiteral("0"));
    }
    keys << qMakePair(QStringLiteral("PrintColorFul"), PrintColorFul ? QStringLiteral("1") : QStringLiteral("0"));
    ini->WriteStrings(SectionName, keys);
}

// Sets both colours and the bold flag of all six styles, so it fully resets an object that was
// already changed.
void TReportTypeSet::SetDefaults()
{
    for (TReportFontEX *style : {&TitleStyle, &SubtotalStyle, &AlltoldStyle, &PageheadStyle, &DetailStyle, &HeadStyle}) {
        style->SetBackColor(color::clWhite);
        style->SetFontColor(color::clBlack);
    }
    // Has to follow the loop, which would otherwise turn the title black again.
    TitleStyle.SetFontColor(color::clNavy);
    TitleStyle.SetBolded(true);
    SubtotalStyle.SetBolded(true);
    AlltoldStyle.SetBolded(true);
    HeadStyle.SetBolded(true);
    PageheadStyle.SetBolded(false);
    DetailStyle.SetBolded(false);
    PrintColorFul = true;
}

// Each missing key falls back on its own to black, white or not bold, not to the values of
// SetDefaults: a title without its FontColor key is black, not navy.
void TReportTypeSet::ReadStyle(TReportFontEX &Style, const QString &Prefix)
{
    TLsIniFile *ini = Ini();
    if (!ini)
        return;
    Style.SetFontColor(ini->ReadColor(SectionName, Prefix + QStringLiteral("FontColor"), color::clBlack));
    Style.SetBackColor(ini->ReadColor(SectionName, Prefix + QStringLiteral("BackColor"), color::clWhite));
    Style.SetBolded(ini->ReadBool(SectionName, Prefix + QStringLiteral("Bolded"), false));
}

// Stores a single style key by key. ReadStyle and SaveToIni use the same three endings, so a
// change of name has to be made in all of them.
void TReportTypeSet::WriteStyle(const TReportFontEX &Style, const QString &Prefix)
{
    TLsIniFile *ini = Ini();
    if (!ini)
        return;
    ini->WriteColor(SectionName, Prefix + QStringLiteral("FontColor"), Style.FontColor);
    ini->WriteColor(SectionName, Prefix + QStringLiteral("BackColor"), Style.BackColor);
    ini->WriteBool(SectionName, Prefix + QStringLiteral("Bolded"), Style.Bolded);
}
