/*
 * Lists the single changes of goods holdings in a period, on request under account and goods
 * headings. The controls write the period and the grouping into ReportSet and save it, and the
 * build reads them back from there rather than from the widgets. OptionsChanged goes the other
 * way, with m_loading raised while it fills the controls. The build reads the changes, stores
 * their texts once, sorts them and plans the order of heading and change rows. It then hands over
 * a row source that makes a printed row when asked for it, so the planned data must outlive the
 * build and is held by shared pointers.
 */
#include "RptPracChangeDetail.h"

#include "WrapRowLayout.h"

#include "AssetSums.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"

#include "tvDatetimePicker.h"

#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace reports {

namespace {

// One change of a goods holding; its texts are places in the text list of the changes.
struct TPracMoveLine
{
    // The account and goods ids are what sorting and grouping compare; the names below serve for
    // printing alone.
    int AcctId = 0;
    int Object = 0;
    TDateTime Date = 0;
    int TransId = 0;
    double Amount = 0;
    double CurrSum = 0;
    // Id of the valuation currency, the key under which the build stores the currency's name.
    int Measure = 0;
    // Indexes into TPracMoveLines::Texts. With 0 in AcctName the row prints Texts.at(0), so that
    // list must not be reordered once lines point into it.
    int TransName = 0, AcctName = 0, ObjName = 0;
};

// The changes of one build, each distinct text kept once.
struct TPracMoveLines
{
    std::vector<TPracMoveLine> Lines;
    QStringList Texts;
    // Finds the index of a text already kept. It serves Place alone and is emptied when the last
    // line is stored.
    QHash<QString, int> Places;
    // Returns the index of a text and appends the text when it is new. The first text gets 0, the
    // next different one 1, and the first one again gets 0.
    int Place(const QString &Text)
    {
        auto it = Places.constFind(Text);
        if (it != Places.constEnd())
            return *it;
        Texts << Text;
        // The size is taken after the append, so size minus one is the index of the text just
        // added.
        return *Places.insert(Text, int(Texts.size()) - 1);
    }
};

// The combo's presets in kind order (0 to 10), then the period typed by the user.
const QStringList PresetNames{QStringLiteral("有史以来"), QStringLiteral("本月"),     QStringLiteral("本季度"),
                              QStringLiteral("本年"),     QStringLiteral("本月至今"), QStringLiteral("本季度至今"),
                              QStringLiteral("本年至今"), QStringLiteral("上月"),     QStringLiteral("上季度"),
                              QStringLiteral("上年"),     QStringLiteral("前12个月"), QStringLiteral("自定义日期")};

// The two name columns (the account's and the goods') and the others.
constexpr int PracChangeDetailColFirst = 0, PracChangeDetailColSecond = 140, NameWidth = 140, ColTrans = 280, PracChangeDetailColAmount = 390, ColSum = 470, PracChangeDetailColCurr = 600;

} // namespace

TRptPracChangeDetailFm::TRptPracChangeDetailFm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptPracChangeDetailFm"));
    setWindowTitle(QStringLiteral("物品变动明细"));
    auto *row = new TWrapRowLayout; // wraps on a narrow page
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(PnSimpleCustom, row, PresetNames);
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    ckAcct = new QCheckBox(QStringLiteral("按账户分组"), PnSimpleCustom);
    ckAcct->setObjectName(QStringLiteral("ckAcct"));
    CkOBJ = new QCheckBox(QStringLiteral("按往来物品分组"), PnSimpleCustom);
    CkOBJ->setObjectName(QStringLiteral("CkOBJ"));
    row->addWidget(ckAcct);
    row->addWidget(CkOBJ);
    CustomLayout->insertLayout(1, row);
    // activated comes from a user's choice and not from setCurrentIndex, so filling the combo from
    // the settings does not start the handler.
    connect(CbDateSect, &QComboBox::activated, this, &TRptPracChangeDetailFm::CbDateSectSelect);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    // clicked is likewise not sent by setChecked, which is why the two check box handlers need no
    // m_loading test.
    connect(ckAcct, &QCheckBox::clicked, this, &TRptPracChangeDetailFm::ckAcctClick);
    connect(CkOBJ, &QCheckBox::clicked, this, &TRptPracChangeDetailFm::CkOBJClick);
}

void TRptPracChangeDetailFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    // The page has its own caption and title, not one of the title table.
    s.ReportIndex = -1;
    // The same account type in two forms, text and bit mask: 1u << 11 sets bit 11, which is 2048.
    // Change both together.
    s.AcctTypeSetStr = QStringLiteral("11");
    s.AcctTypeSet = 1u << 11;
    s.InvestKind = 1;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.DateSectIndex = PeriodAll;
    s.GroupByObj = s.GroupByAcct = true;
    s.GroupByCategory = s.GroupByPerson = false;
    s.DateOrderAscending = true;
    s.SumOrderAscending = false;
    s.ShowObjRange = s.EnabledGroupByObj = s.EnabledGroupByAcct = true;
    s.ShowPersonRange = s.ShowCategoryRange = s.ShowGroupDateSect = s.EnabledGroupByCategory = false;
    s.EnabledGroupByPerson = s.OrderByDate = s.OrderBySum = false;
}

void TRptPracChangeDetailFm::OptionsChanged()
{
    m_loading = true;
    const TReportSet &s = *ReportSet;
    // A stored index outside the list is pulled to its nearest end: with twelve names, 15 becomes
    // 11 and -3 becomes 0.
    CbDateSect->setCurrentIndex(std::clamp(s.DateSectIndex, 0, int(PresetNames.size()) - 1));
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    ckAcct->setChecked(s.GroupByAcct);
    CkOBJ->setChecked(s.GroupByObj);
    m_loading = false;
}

// The controls are filled from ReportSet after CreateReport and before the base class refreshes,
// since OptionsChanged dereferences the settings.
void TRptPracChangeDetailFm::RefreshData()
{
    CreateReport();
    OptionsChanged();
    TReportFormFm::RefreshData();
}

void TRptPracChangeDetailFm::CbDateSectSelect(int Index)
{
    if (m_loading)
        return;
    // A preset sets both dates here. The custom entry has no dates of its own, so the pickers and
    // the stored dates stay as they are.
    if (Index != PeriodCustom) {
        TDateTime begin = 0, end = 0;
        GetPeriodDates(Index, begin, end);
        // Raised while the program itself sets the pickers, so that DateEdited can pass on that
        // this is no typed date.
        m_loading = true;
        edBeginDate->SetDate(begin);
        edEndDate->SetDate(end);
        m_loading = false;
        ReportSet->SetBeginDate(begin);
        ReportSet->SetEndDate(end);
    }
    // The choice is stored and saved for presets and custom alike; the handler does not rebuild
    // the report.
    ReportSet->DateSectIndex = Index;
    ReportSet->SaveToIni();
}

void TRptPracChangeDetailFm::DateEdited()
{
    // A typed date makes the period the user's own, so that the next opening keeps it.
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

// Stores and saves the grouping without a rebuild; BuildReport reads it from the settings the next
// time it runs.
void TRptPracChangeDetailFm::ckAcctClick()
{
    ReportSet->GroupByAcct = ckAcct->isChecked();
    ReportSet->SaveToIni();
}

void TRptPracChangeDetailFm::CkOBJClick()
{
    ReportSet->GroupByObj = CkOBJ->isChecked();
    ReportSet->SaveToIni();
}

void TRptPracChangeDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    const bool byAcct = set.GroupByAcct, byObj = set.GroupByObj;
    TStatistic statistic;
    std::vector<TPracChangeRow> rows;
    // A failed read is reported to the user, while a period without changes further down ends
    // quietly with no data.
    if (!statistic.ReadPracChanges(set, rows)) {
        ShowErrorBox(QStringLiteral("读取物品变动失败，无法生成报表。"));
        SetHasData(false);
        return;
    }
    auto moves = std::make_shared<TPracMoveLines>();
    std::vector<TPracMoveLine> &lines = moves->Lines;
    lines.reserve(rows.size());
    // The rows come by account and goods: a name is mostly the one of the row before.
    struct TLastText
    {
        QString Text;
        // -1 says that nothing is remembered yet. Without it an empty first text would equal the
        // empty Text above and be given no valid place.
        int Place = -1;
    } lastKind, lastAcct, lastObj;
    // Compares the raw text with the one before and asks the hash only when it differs. Cleaning
    // drops the characters of code 4 and the outer blanks, so two raw names that differ in nothing
    // else share one place.
    auto place = [&moves](const QString &Text, TLastText &Last, bool Clean) {
        if (Last.Place < 0 || Text != Last.Text) {
            Last.Text = Text;
            Last.Place = moves->Place(Clean ? QString(Text).remove(QChar(4)).trimmed() : Text);
        }
        return Last.Place;
    };
    for (const TPracChangeRow &row : rows) {
        TPracMoveLine l;
        l.AcctId = row.AcctID;
        l.Object = row.TransObjectID;
        l.Date = row.TransDate;
        l.TransId = row.TransID;
        // Rounded before sorting, so that the order and the printed quantity rest on the same
        // number.
        l.Amount = RoundAmount(row.Amount);
        l.TransName = place(row.TransName, lastKind, false);
        l.AcctName = place(row.AcctName, lastAcct, false);
        l.ObjName = place(row.ObjName, lastObj, true);
        l.Measure = row.MessureObjID;
        l.CurrSum = RoundAmount(row.CurrSum);
        lines.push_back(l);
    }
    rows = {};
    // The printed rows need Texts but no longer the lookup from text to index.
    moves->Places.clear();
    if (lines.empty()) {
        SetHasData(false);
        return;
    }
    const bool ascending = set.SumOrderAscending;
    // Group ids lead the order when their grouping is on, which keeps each group in one run;
    // groups therefore follow their ids, not their names. Within a group the signed amount
    // decides: descending, 5, -2 and 9 come as 9, 5, -2. Equal amounts go by date and then by
    // transaction id.
    std::stable_sort(lines.begin(), lines.end(), [&](const TPracMoveLine &a, const TPracMoveLine &b) {
        if (byAcct && a.AcctId != b.AcctId)
            return a.AcctId < b.AcctId;
        if (byObj && a.Object != b.Object)
            return a.Object < b.Object;
        if (a.Amount != b.Amount)
            return ascending ? a.Amount < b.Amount : a.Amount > b.Amount;
        return a.Date < b.Date || (a.Date == b.Date && a.TransId < b.TransId);
    });

    // Where the two name columns go: grouping by goods alone puts the goods' name first (in its
    // group header) and the account's in the second column.
    int acctLeft = PracChangeDetailColFirst, objLeft = PracChangeDetailColSecond;
    bool acctHead = true, objHead = true;
    // With both groupings or with none, both name columns keep their captions. With one grouping
    // the grouped name stands in heading rows without a caption, and the other name keeps its
    // column caption.
    if (!(byAcct && byObj)) {
        if (byAcct)
            acctHead = false;
        if (byObj) {
            acctLeft = PracChangeDetailColSecond;
            objLeft = PracChangeDetailColFirst;
            objHead = false;
        }
    }
    const int width = Report.ContentWidth();
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, 0, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, 0, Qt::AlignCenter)}));
    QList<TReportCell> heads;
    if (acctHead)
        heads << TextCell(QStringLiteral("账户名称"), acctLeft, NameWidth, 0);
    if (objHead)
        heads << TextCell(QStringLiteral("实物名称"), objLeft, NameWidth, 0);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Widths come from the distance to the next column, less a gap of 10 after the right-aligned
    // numbers: quantity 470 - 390 - 10 = 70, money 600 - 470 - 10 = 120. Heads and rows must use
    // the same sums to stay aligned.
    heads << TextCell(QStringLiteral("活动"), ColTrans, PracChangeDetailColAmount - ColTrans, 0)
          << TextCell(QStringLiteral("数量"), PracChangeDetailColAmount, ColSum - PracChangeDetailColAmount - 10, 0, right)
          << TextCell(QStringLiteral("金额"), ColSum, PracChangeDetailColCurr - ColSum - 10, 0, right)
          << TextCell(QStringLiteral("币种"), PracChangeDetailColCurr, width - PracChangeDetailColCurr, 0);
    Report.AddHeadRow(MakeRow(heads));

    // The printed rows: a head row where an account or a goods group begins, then the change.
    struct TPracEntry
    {
        enum Kind : quint8 { AcctHead, ObjHead, Change };
        quint8 What;
        // Index into the sorted lines. A head row points to the first line of its group and takes
        // its name from there.
        int Line;
    };
    auto entries = std::make_shared<std::vector<TPracEntry>>();
    entries->reserve(lines.size() + 64);
    int acct = -1, object = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TPracMoveLine &l = lines[i];
        // A new account also forgets the goods, so that the same goods under the next account get
        // a head again. With both groupings, lines of (account, goods) (1,7), (1,7), (2,7) give
        // account, goods, change, change, account, goods, change: seven entries for three lines.
        if (byAcct && l.AcctId != acct) {
            acct = l.AcctId;
            object = -1;
            entries->push_back({TPracEntry::AcctHead, int(i)});
        }
        if (byObj && l.Object != object) {
            object = l.Object;
            entries->push_back({TPracEntry::ObjHead, int(i)});
        }
        entries->push_back({TPracEntry::Change, int(i)});
    }
    entries->shrink_to_fit();
    // The valuation currencies' names, read once while building.
    TNameBook names;
    auto currencies = std::make_shared<QHash<int, QString>>();
    for (const TPracMoveLine &l : lines)
        if (!currencies->contains(l.Measure))
            currencies->insert(l.Measure, names.Currency(l.Measure));
    // Captures shared pointers and plain values, no references to locals, because the row source
    // keeps this function after BuildReport has returned.
    auto make = [moves, entries, currencies, byAcct, byObj, acctLeft, objLeft, width](qsizetype Index) {
        const TPracEntry &e = (*entries)[size_t(Index)];
        const TPracMoveLine &l = moves->Lines[size_t(e.Line)];
        const QStringList &texts = moves->Texts;
        if (e.What == TPracEntry::AcctHead)
            return MakeRow({TextCell(texts.at(l.AcctName), acctLeft, NameWidth, 0)});
        if (e.What == TPracEntry::ObjHead)
            return MakeRow({TextCell(texts.at(l.ObjName), objLeft, NameWidth, 0)});
        QList<TReportCell> cells;
        // A name that is not grouped is repeated in each change row, as no heading carries it.
        if (!byAcct)
            cells << TextCell(texts.at(l.AcctName), acctLeft, NameWidth, 0);
        if (!byObj)
            cells << TextCell(texts.at(l.ObjName), objLeft, NameWidth, 0);
        // The quantity is written without its sign, and whether it was negative goes to the cell
        // as a flag: -3 gives the text of 3 and true.
        TReportCell amount = NumberCell(QuantityText(std::abs(l.Amount)), PracChangeDetailColAmount, ColSum - PracChangeDetailColAmount - 10, 0, l.Amount < 0);
        TReportCell sum = AmountCell(l.CurrSum, ColSum, PracChangeDetailColCurr - ColSum - 10, 0);
        cells << TextCell(texts.at(l.TransName), ColTrans, PracChangeDetailColAmount - ColTrans, 0) << amount << sum
              << TextCell(currencies->value(l.Measure), PracChangeDetailColCurr, width - PracChangeDetailColCurr, 0);
        return MakeRow(cells);
    };
    // The row count is that of the entries, heads included, not that of the changes.
    Report.SetRowSource(std::make_shared<TRowsOnDemand>(qsizetype(entries->size()), [](qsizetype) { return 20; }, make));
    ShowReport();
}

} // namespace reports
