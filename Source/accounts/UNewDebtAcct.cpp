/*
 * Guides through the opening of a loan or a claim over six pages and books it. Next stores the
 * page being left in Values through StorePage; the summary, Validate and Save read Values rather
 * than the fields, except for the asset choice. Back from the confirmation writes Values into the
 * pages again. Recalc keeps instalment and remaining principal in step with the terms, held off by
 * m_loading while code fills the fields. Save writes the account, its opening balance and the
 * instalments paid before in one TGuideSaveUnit, and Execute then makes a linked asset on request.
 */
#include "UNewDebtAcct.h"

#include "AcctKinds.h"
#include "DebtAcct.h"
#include "DebtTrans.h"
#include "DecimalRound.h"
#include "FillDropDown.h"
#include "tvUtils.h"

#include <QAction>

#include <algorithm>

using namespace acctguide;

namespace debtguide {

// Unit is the index of a unit list, so kUnits has to keep years, quarters and months at the
// positions of duYear, duQuarter and duMonth. 2 years give 24 and 2 quarters 6; a value that is
// neither year nor quarter counts as months.
int Months(int N, int Unit)
{
    switch (Unit) {
    case duYear:
        return N * 12;
    case duQuarter:
        return N * 3;
    default:
        return N;
    }
}

// Counts whole instalments: 24 months paid every 3 give 8, and 12 months paid every 5 give 2, the
// last 2 months carrying none. The test also keeps a frequency of 0, which the page allows, out of
// the division.
int Periods(int TermMonths, int IntervalMonths)
{
    if (IntervalMonths <= 0 || TermMonths <= 0 || TermMonths < IntervalMonths)
        return 0;
    return TermMonths / IntervalMonths;
}

QStringList TValues::Summary() const
{
    QStringList lines{
        QStringLiteral("借贷款账户信息"),
        QStringLiteral("账户名称：") + Name,
        QStringLiteral("账户说明：") + Description,
        QStringLiteral("币    种：") + CurrText,
        QStringLiteral("所 有 人：") + OwnerText,
        QStringLiteral("借入借出：") + (Borrowing ? QStringLiteral("借入") : QStringLiteral("借出")),
        (Borrowing ? QStringLiteral("借    自") : QStringLiteral("借    给")) + QStringLiteral("：") + CreditorText,
        QStringLiteral("担 保 人：") + CautionernText,
        QStringLiteral("初始本金：") + CorpusText,
        QStringLiteral("借贷发生日：") + jetdate::formatDate(BeginDate),
        QStringLiteral("借贷期：") + QString::number(Term) + TermUnitText,
        QStringLiteral("年利率(%)：") + RateText,
        QStringLiteral("还款方式：") + PayModeText,
    };
    // Without a repayment mode the plan and paid pages are skipped, and Values may still hold
    // entries for them from an earlier pass, so none of these lines is shown.
    if (PayMode != dpmNone)
        lines << QStringLiteral("还款频率：") + QString::number(PayFreq) + PayFreqUnitText
              << PaySumLabel + QStringLiteral("：") + PaySumText << QStringLiteral("资金账户：") + CapitalText
              << QStringLiteral("已还期数：") + QString::number(PaidCount) << QStringLiteral("剩余本金：") + RemainText
              << QStringLiteral("提前") + QString::number(AheadDays) + QStringLiteral("天提醒");
    return lines;
}

} // namespace debtguide

using namespace debtguide;

namespace {

const QStringList kUnits{QStringLiteral("年"), QStringLiteral("季度"), QStringLiteral("月")};

// Calendar months later, the day clamped to the month's length.
TDateTime addMonths(TDateTime Date, int Months)
{
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months));
}

QSpinBox *makeSpin(const QString &Name, int Min, int Max, int Value)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(Name);
    spin->setRange(Min, Max);
    spin->setValue(Value);
    return spin;
}

QComboBox *makeUnits(QWidget *Parent, const QString &Name, int Selected, const QRect &Place)
{
    auto *units = new QComboBox(Parent);
    units->setObjectName(Name);
    units->addItems(kUnits);
    units->setCurrentIndex(Selected);
    units->setGeometry(Place);
    return units;
}

QString paySumLabel(int PayMode)
{
    return PayMode == dpmEqualPrincipal ? QStringLiteral("每期本金额") : QStringLiteral("每期还款额");
}

} // namespace

// Pages are addressed by number through the pg constants, so the order of the AddPage calls is
// part of the logic: moving a page without its constant would make StorePage and the jumps in
// NextClick and BackClick hit the wrong one.
TNewDebtAcct::TNewDebtAcct(QWidget *parent) : TAcctGuideMain(parent), Acct(std::make_unique<TDebtAcct>())
{
    setObjectName(QStringLiteral("NewDebtAcct"));
    setWindowTitle(QStringLiteral("新建借贷款账户"));
    NoteBook = MakeNoteBook(this, 600, 400);

    // Page 1: the account.
    QWidget *page = AddPage(NoteBook, QStringLiteral("One"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 基本信息 "));
    TRows one(box, 26, 14, 110, 260);
    edtAcctName0 = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName0"), 100);
    edtDescription0 = one.Edit(QStringLiteral("账户说明："), QStringLiteral("edtDescription0"), 100);
    edtCurrType0 = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType0"));
    edtOwner0 = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner0"), true);
    edtCreditor0 = one.DropDown(QStringLiteral("借自："), QStringLiteral("edtCreditor0"), true);
    lblCreditor = one.LastLabel;
    lblCreditor->setObjectName(QStringLiteral("lblCreditor"));
    edtCautionern0 = one.DropDown(QStringLiteral("担保人："), QStringLiteral("edtCautionern0"), true);
    rbBorrow = AddRadio(box, QStringLiteral("借入"), QStringLiteral("rbBorrow"), one.FieldX, one.Y + 6, 80);
    rbLend = AddRadio(box, QStringLiteral("借出"), QStringLiteral("rbLend"), one.FieldX + 100, one.Y + 6, 80);
    rbBorrow->setChecked(true);

    // Page 2: the loan's terms.
    page = AddPage(NoteBook, QStringLiteral("Two"));
    box = AddGroup(page, QStringLiteral(" 借款与贷款信息 "));
    TRows two(box, 26, 14, 110, 180);
    edtCorpusSum0 = two.Money(QStringLiteral("初始本金："), QStringLiteral("edtCorpusSum0"));
    edtCorpusSum0->setMaxLength(12);
    edtBeginDate0 = two.Date(QStringLiteral("借贷发生日："), QStringLiteral("edtBeginDate0"));
    edtTerm0 = makeSpin(QStringLiteral("edtTerm0"), 0, 1000, 0);
    edtTerm0->setGroupSeparatorShown(true);
    // The unit list shares the row of the term and is placed by hand at two.Y, so it has to be
    // made before Place, which moves Y on to the next row.
    cbTermUnit0 = makeUnits(box, QStringLiteral("cbTermUnit0"), duYear, QRect(two.FieldX + 106, two.Y, 74, 21));
    two.Place(QStringLiteral("借贷期："), edtTerm0, 100);
    edtRate0 = two.Amount(QStringLiteral("年利率(%)："), QStringLiteral("edtRate0"));
    edtRate0->DisplayFormat = QStringLiteral("0.######;-0.######");
    edtRate0->Min = 0;
    edtRate0->Max = 100;
    edtRate0->SetValue(0);
    cbPayMode0 = new QComboBox;
    cbPayMode0->setObjectName(QStringLiteral("cbPayMode0"));
    // The index in this list is used directly as the pay mode, so the entries have to keep the
    // order of the dpm values, with 不定 as dpmNone.
    cbPayMode0->addItems({QStringLiteral("不定"), QStringLiteral("等额本息"), QStringLiteral("等额本金")});
    two.Place(QStringLiteral("还款方式："), cbPayMode0);
    AddHintImage(this, box, 14, two.Y + 14, QStringLiteral("Image1"));
    AddNote(box,
            {QStringLiteral("请输入准确的初始本金、借贷发生日，以便计算利息。"),
             QStringLiteral("还款方式中，等额本息每次还款金额相同，是最常用的方式。"),
             QStringLiteral("等额本金方式，每次还款金额将逐次递减。")},
            36, two.Y + 14, box->width() - 50);

    // Page 3: the repayment plan.
    page = AddPage(NoteBook, QStringLiteral("Three"));
    box = AddGroup(page, QStringLiteral(" 按揭还款信息 "));
    TRows three(box, 26, 14, 110, 180);
    edtPayFreq0 = makeSpin(QStringLiteral("edtPayFreq0"), 0, 1000, 1);
    cbPayFreqUnit0 =
        makeUnits(box, QStringLiteral("cbPayFreqUnit0"), duMonth, QRect(three.FieldX + 106, three.Y, 74, 21));
    three.Place(QStringLiteral("还款频率："), edtPayFreq0, 100);
    edtPaySum0 = three.Money(QStringLiteral("每期还款额："), QStringLiteral("edtPaySum0"));
    edtPaySum0->setMaxLength(12);
    lblPaySum = three.LastLabel;
    lblPaySum->setObjectName(QStringLiteral("lblPaySum"));
    edtCapitalAcct0 = three.DropDown(QStringLiteral("还款资金账户："), QStringLiteral("edtCapitalAcct0"), true);
    lblCapitalAcct = three.LastLabel;
    lblCapitalAcct->setObjectName(QStringLiteral("lblCapitalAcct"));
    edtAheadDays0 = makeSpin(QStringLiteral("edtAheadDays0"), 1, 10, 3);
    three.Place(QStringLiteral("提前"), edtAheadDays0, 60);
    auto *days = new QLabel(QStringLiteral("天提醒"), box);
    days->setGeometry(three.FieldX + 66, three.Y - TRows::RowHeight + 2, 60, 18);
    AddHintImage(this, box, 14, three.Y + 14, QStringLiteral("Image2"));
    AddNote(box,
            {QStringLiteral("如果还款方式是等额本息，则每期还款金额填入本息总额；"),
             QStringLiteral("如果是等额本金，则填入每期偿还本金金额，利息另算。")},
            36, three.Y + 14, box->width() - 50);

    // Page 4: what was paid before.
    page = AddPage(NoteBook, QStringLiteral("Four"));
    box = AddGroup(page, QStringLiteral(" 按揭还款信息 "));
    TRows four(box, 26, 14, 110, 180);
    edtPaidTimes0 = makeSpin(QStringLiteral("edtPaidTimes0"), 0, 1000, 0);
    four.Place(QStringLiteral("已还期数："), edtPaidTimes0, 100);
    edtRemainSum0 = four.Money(QStringLiteral("剩余本金："), QStringLiteral("edtRemainSum0"));
    edtRemainSum0->setReadOnly(true);
    edtRemainSum0->DropButton()->setVisible(false);
    AddHintImage(this, box, 14, four.Y + 14, QStringLiteral("Image3"));
    AddNote(box, {QStringLiteral("如果该按揭已经偿还了一段时间，请输入已还期数。")}, 36, four.Y + 14, box->width() - 50);

    // Page 5: the confirmation.
    edtResult = AddSummaryPage(NoteBook, QStringLiteral("Five"));

    // Page 6: the major asset.
    page = AddPage(NoteBook, QStringLiteral("Six"));
    box = AddGroup(page, QStringLiteral(" 关联资产 "));
    AddNote(box, {QStringLiteral("本项借贷款是否用于购买重大资产？")}, 14, 26, box->width() - 28);
    rbNoAsset = AddRadio(box, QStringLiteral("不是。"), QStringLiteral("rbNoAsset"), 24, 54, 380);
    rbNewAsset = AddRadio(box, QStringLiteral("是的，请立即生成一个关联的重大资产账户。"), QStringLiteral("rbNewAsset"), 24,
                          80, 380);
    rbHasAsset = AddRadio(box, QStringLiteral("是的，且账簿中已经有对应的重大资产账户。"), QStringLiteral("rbHasAsset"), 24,
                          106, 380);
    rbNoAsset->setChecked(true);
    TRows six(box, 136, 42, 190, 220);
    edtAssetAcct = six.DropDown(QStringLiteral("对应重大资产账户："), QStringLiteral("edtAssetAcct"), true);

    // The lists' add-new buttons: the new entry is listed again and chosen.
    SetAddNew(edtOwner0, QStringLiteral("Family"), [this] { FillPersonDropDown(PersonKindFamily, edtOwner0); });
    SetAddNew(edtCurrType0, QStringLiteral("Currency"), [this] { FillCurrencyDropDown(edtCurrType0); });
    SetAddNew(edtCreditor0, QStringLiteral("Institution"), [this] {
        FillPersonDropDown(PersonKindFamily | PersonKindContact | PersonKindInstitution, edtCreditor0);
    });
    SetAddNew(edtCautionern0, QStringLiteral("Institution"),
              [this] { FillPersonDropDown(PersonKindContact | PersonKindInstitution, edtCautionern0); });
    edtCapitalAcct0->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfNeeds(edtCapitalAcct0, 258, false);
        if (NewId > 0) {
            DisplayNewText = false;
            edtCapitalAcct0->SetKey(NewId);
        }
    };

    // What the instalment follows.
    edtCorpusSum0->OnChange = [this](QObject *) { Recalc(); };
    edtRate0->OnChange = [this](QObject *) { Recalc(); };
    for (QSpinBox *spin : {edtTerm0, edtPayFreq0})
        connect(spin, &QSpinBox::valueChanged, this, [this] { Recalc(); });
    for (QComboBox *list : {cbTermUnit0, cbPayFreqUnit0, cbPayMode0})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { Recalc(); });
    connect(edtPaidTimes0, &QSpinBox::valueChanged, this, [this] { PaidCountChanged(); });
    connect(rbBorrow, &QRadioButton::toggled, this, [this] { DirectionChanged(); });

    WizardCtrl()->OnNextClick = [this](TWizardCtrl *, bool &AllowChange) { NextClick(AllowChange); };
    WizardCtrl()->OnBackClick = [this](TWizardCtrl *, bool &AllowChange) { BackClick(AllowChange); };
    WizardCtrl()->OnPageChange = [this](TWizardCtrl *) { PageChanged(); };
}

TNewDebtAcct::~TNewDebtAcct() = default;

// Mode -2 fixes the direction to lending and -1 to borrowing by disabling the other button; other
// modes start on borrowing and leave both open. DirectionChanged is called outright because
// toggled is not emitted when a button already has the wanted state.
int TNewDebtAcct::Execute(int Mode)
{
    rbLend->setChecked(Mode == -2);
    rbBorrow->setChecked(Mode != -2);
    rbBorrow->setEnabled(Mode != -2);
    rbLend->setEnabled(Mode != -1);
    DirectionChanged();
    NewAcctID = 0;
    NoteBook->setCurrentIndex(pgBase);
    WizardCtrl()->SetNoteBook(NoteBook);

    m_loading = true;
    FillAcctDropDown(KindSet({7}), 0, edtAssetAcct, 3, QString(), -1);
    edtCapitalAcct0->AllowNone = true;
    FillAcctDropDown(KindSet({1, 2, 3, 4}), 0, edtCapitalAcct0, 3, QString(), -1);
    FillCurrencies(edtCurrType0, BaseCurrency(), false);
    FillOwners(edtOwner0, false);
    FillPersonDropDown(PersonKindFamily | PersonKindContact | PersonKindInstitution, edtCreditor0);
    FillPersonDropDown(PersonKindContact | PersonKindInstitution, edtCautionern0);
    edtAcctName0->setText(Acct->Name);
    edtDescription0->setText(Acct->Description);
    edtOwner0->SetKey(Acct->Owner);
    edtCreditor0->SetKey(Acct->Creditor);
    edtCautionern0->SetKey(Acct->Cautionern);
    edtBeginDate0->SetDate(Acct->BeginDate);
    edtAheadDays0->setValue(Acct->AheadDays);
    edtAssetAcct->SetKey(AssetAcctID);
    if (AssetAcctID > 0)
        rbHasAsset->setChecked(true);
    edtCapitalAcct0->SetKey(0);
    m_loading = false;
    Recalc();
    // The record starts as the pages do, so that a check reads what the pages show.
    for (int page = pgBase; page <= pgPaid; ++page)
        StorePage(page);

    exec();

    // A major asset asked for on the last page is made now, tied to the new loan both ways.
    if (NewAcctID > 0 && AssetAcctID == 0 && Values.Borrowing && rbNewAsset->isChecked()) {
        // Comes after the committed save because the asset guide needs the loan's ID. The asset
        // learns of the loan through SetLinkedAcct, the loan of the asset through the second save
        // of Acct. If the asset guide returns 0, the loan stays without one.
        const std::unique_ptr<TAcctGuideMain> asset(CreateGuide(7));
        if (asset) {
            asset->SetLinkedAcct(NewAcctID);
            const int assetID = asset->Execute(0);
            if (assetID > 0) {
                AssetAcctID = assetID;
                Acct->AssetAcctID = assetID;
                Acct->Save();
            }
        }
    }
    return NewAcctID;
}

// Brings the terms to months first: 2 years repaid every quarter give an interval of 3 and 24 / 3
// = 8 periods. CalcRemainSum returns the principal left after the paid instalments and hands the
// instalment back through payment. The result replaces whatever was typed in the instalment field.
void TNewDebtAcct::Recalc()
{
    if (m_loading)
        return;
    const int interval = Months(edtPayFreq0->value(), cbPayFreqUnit0->currentIndex());
    const int periods = Periods(Months(edtTerm0->value(), cbTermUnit0->currentIndex()), interval);
    double payment = 0;
    const double remain = TDebtAcct::CalcRemainSum(cbPayMode0->currentIndex(), edtPaidTimes0->value(), interval,
                                                   periods, edtRate0->Value() / 100.0, edtCorpusSum0->Value(),
                                                   payment);
    m_loading = true;
    edtRemainSum0->SetValue(remain);
    // The instalment is rounded up to the cent: the loan is repaid in full.
    edtPaySum0->SetValue(decimalround::ceilSteps(payment, 2) / 100.0);
    m_loading = false;
}

// A term of 1 year repaid monthly has 12 periods: 12 is accepted, while 13 brings the message and
// skips the recalculation. The number stays in the field, so Validate tests it again on Finish.
void TNewDebtAcct::PaidCountChanged()
{
    if (m_loading)
        return;
    const int interval = Months(edtPayFreq0->value(), cbPayFreqUnit0->currentIndex());
    const int periods = Periods(Months(edtTerm0->value(), cbTermUnit0->currentIndex()), interval);
    if (periods < edtPaidTimes0->value()) {
        ShowMsgBox(QStringLiteral("已还期数太大！"));
        return;
    }
    Recalc();
}

void TNewDebtAcct::DirectionChanged()
{
    lblCreditor->setText(rbBorrow->isChecked() ? QStringLiteral("借自：") : QStringLiteral("借给："));
}

// Called by Next for the page being left and by Execute for the first four pages, so that Values
// is complete from the start. Keys are kept for Save, texts for the summary. The loan page has to
// be stored before the plan page, whose label depends on PayMode.
void TNewDebtAcct::StorePage(int Page)
{
    TValues &v = Values;
    switch (Page) {
    case pgBase:
        v.Name = edtAcctName0->text();
        v.Description = edtDescription0->text();
        v.CurrType = KeyOf(edtCurrType0);
        v.Owner = KeyOf(edtOwner0);
        v.Creditor = KeyOf(edtCreditor0);
        v.Cautionern = KeyOf(edtCautionern0);
        v.CurrText = Shown(edtCurrType0);
        v.OwnerText = Shown(edtOwner0);
        v.CreditorText = Shown(edtCreditor0);
        v.CautionernText = Shown(edtCautionern0);
        break;
    case pgLoan:
        // The direction is chosen on the first page but stored with the second; the way forward
        // leads through both, so it is up to date by the confirmation.
        v.Borrowing = rbBorrow->isChecked();
        v.CorpusSum = edtCorpusSum0->Value();
        v.CorpusText = edtCorpusSum0->text();
        v.BeginDate = edtBeginDate0->Date();
        v.Term = edtTerm0->value();
        v.TermUnit = cbTermUnit0->currentIndex();
        v.TermUnitText = cbTermUnit0->currentText();
        v.RatePercent = edtRate0->Value();
        v.RateText = edtRate0->text();
        v.PayMode = cbPayMode0->currentIndex();
        v.PayModeText = cbPayMode0->currentText();
        break;
    case pgPlan:
        v.PayFreq = edtPayFreq0->value();
        v.PayFreqUnit = cbPayFreqUnit0->currentIndex();
        v.PayFreqUnitText = cbPayFreqUnit0->currentText();
        v.PaySum = edtPaySum0->Value();
        v.PaySumText = edtPaySum0->text();
        v.PaySumLabel = paySumLabel(v.PayMode);
        v.CapitalAcct = KeyOf(edtCapitalAcct0);
        v.CapitalText = Shown(edtCapitalAcct0);
        v.AheadDays = edtAheadDays0->value();
        break;
    case pgPaid:
        v.PaidCount = edtPaidTimes0->value();
        v.RemainText = edtRemainSum0->text();
        break;
    default:
        break;
    }
}

// Runs with m_loading set, since setting the amounts, spin boxes and lists would otherwise start
// Recalc and replace a typed instalment by the computed one. PaidCountChanged is held off too, so
// no message appears halfway through.
void TNewDebtAcct::LoadPages()
{
    const TValues &v = Values;
    m_loading = true;
    edtAcctName0->setText(v.Name);
    edtDescription0->setText(v.Description);
    edtCurrType0->SetKey(v.CurrType);
    edtOwner0->SetKey(v.Owner);
    edtCreditor0->SetKey(v.Creditor);
    edtCautionern0->SetKey(v.Cautionern);
    (v.Borrowing ? rbBorrow : rbLend)->setChecked(true);
    edtCorpusSum0->setText(v.CorpusText);
    edtBeginDate0->SetDate(v.BeginDate);
    edtTerm0->setValue(v.Term);
    cbTermUnit0->setCurrentIndex(v.TermUnit);
    edtRate0->setText(v.RateText);
    cbPayMode0->setCurrentIndex(v.PayMode);
    edtPayFreq0->setValue(v.PayFreq);
    cbPayFreqUnit0->setCurrentIndex(v.PayFreqUnit);
    edtPaySum0->setText(v.PaySumText);
    edtCapitalAcct0->SetKey(v.CapitalAcct);
    edtAheadDays0->setValue(v.AheadDays);
    edtPaidTimes0->setValue(v.PaidCount);
    edtRemainSum0->setText(v.RemainText);
    m_loading = false;
    DirectionChanged();
}

void TNewDebtAcct::ShowSummary() { edtResult->setPlainText(Values.Summary().join(QLatin1Char('\n'))); }

void TNewDebtAcct::NextClick(bool &AllowChange)
{
    const int page = WizardCtrl()->PageIndex();
    // Comes first because everything below reads Values.
    StorePage(page);
    if (page == pgLoan) {
        lblCapitalAcct->setText(Values.Borrowing ? QStringLiteral("还款资金账户：") : QStringLiteral("收款资金账户："));
        // Without a repayment mode there is nothing to enter on the plan and paid pages, so the
        // wizard jumps to the confirmation. AllowChange is cleared to keep the wizard from adding
        // its own step to the jump. The summary is built here because this path misses the paid
        // page, where it is built otherwise.
        if (Values.PayMode == dpmNone) {
            ShowSummary();
            AllowChange = false;
            WizardCtrl()->SetPageIndex(pgConfirm);
            return;
        }
        lblPaySum->setText(paySumLabel(Values.PayMode) + QStringLiteral("："));
    } else if (page == pgPaid) {
        ShowSummary();
    }
}

// Only the confirmation needs work here; from other pages the wizard steps back by itself. Without
// a repayment mode the jump of NextClick is mirrored, so Back lands on the loan page instead of
// the skipped paid page.
void TNewDebtAcct::BackClick(bool &AllowChange)
{
    if (WizardCtrl()->PageIndex() != pgConfirm)
        return;
    LoadPages();
    if (Values.PayMode == dpmNone) {
        AllowChange = false;
        WizardCtrl()->SetPageIndex(pgLoan);
    }
}

void TNewDebtAcct::PageChanged()
{
    // A claim needs no asset page: the confirmation is its last.
    if (WizardCtrl()->PageIndex() == pgConfirm && !Values.Borrowing)
        WizardCtrl()->SetFinished(true);
}

// Checks Values, and each refusal names the page and field concerned; the first failure ends the
// check. The asset choice is read from its fields, as StorePage has no case for that page.
bool TNewDebtAcct::Validate()
{
    const TValues &v = Values;
    const QString name = v.Name.trimmed();
    if (name.isEmpty())
        return RefuseAt(QStringLiteral("账户名称不能为空！"), pgBase, edtAcctName0);
    // The account's save trims the name: so does the check.
    if (AcctNameTaken(name))
        return RefuseAt(QStringLiteral("已有相同名称账户！"), pgBase, edtAcctName0);
    if (v.CurrType <= 0)
        return RefuseAt(QStringLiteral("请选择本币币种！"), pgBase, edtCurrType0);
    if (v.PayMode != dpmNone) {
        // The latest start that lets the loan end by 31 December 9999: with a term of 360 months
        // that is 31 December 9969.
        const QDate latest = QDate(9999, 12, 31).addMonths(-v.TermMonths());
        if (v.BeginDate < jetdate::encodeDate(1900, 1, 1) || !latest.isValid()
            || v.BeginDate > jetdate::fromDate(latest))
            return RefuseAt(QStringLiteral("请重新设置借贷发生日！"), pgLoan, edtBeginDate0);
        // The schedule has PeriodCount instalments; no more can have been paid.
        if (v.PaidCount > v.PeriodCount())
            return RefuseAt(QStringLiteral("已还期数太大！"), pgPaid, edtPaidTimes0);
    }
    // Applies to a borrowing without a preset asset whose user said that the asset exists but
    // chose none. A new asset needs no check here, as it is made after the save.
    if (v.Borrowing && AssetAcctID <= 0 && rbHasAsset->isChecked() && KeyOf(edtAssetAcct) < 1)
        return RefuseAt(QStringLiteral("请选择对应重大资产账户！"), pgAsset, edtAssetAcct);
    return true;
}

bool TNewDebtAcct::Save()
{
    const TValues &v = Values;
    TDebtAcct &a = *Acct;
    const int interval = v.IntervalMonths();
    const int term = v.TermMonths();
    const int periods = v.PeriodCount();
    a.Name = v.Name;
    a.Description = v.Description;
    // An asset set beforehand wins over the one chosen on the page. 0 stands for none, also when a
    // new one was asked for, since Execute fills that in later.
    a.AssetAcctID = AssetAcctID > 0 ? AssetAcctID : rbHasAsset->isChecked() ? KeyOf(edtAssetAcct) : 0;
    a.Owner = v.Owner;
    a.Creditor = v.Creditor;
    a.Cautionern = v.Cautionern;
    a.CurrType = v.CurrType;
    // A borrowing holds a negative principal.
    const double sign = v.Borrowing ? -1 : 1;
    // Borrowing 100000 is held as -100000 and lending it as 100000. The remaining principal and
    // the opening balance take the same sign, so the three have to change together.
    a.SetCorpusSum(v.CorpusSum * sign);
    a.SetBeginDate(v.BeginDate);
    a.EndDate = addMonths(v.BeginDate, term);
    a.SetAnnualRate(v.RatePercent / 100.0);
    a.SetPayMode(v.PayMode);
    a.CAcct = v.CapitalAcct;
    if (v.PayMode != dpmNone) {
        a.SetPayFreq(interval);
        a.SetTimes(periods);
        a.SetPaySum(v.PaySum);
        a.SetRemainTimes(periods);
    }
    // Starts from the full principal whatever PaidCount says: instalments paid before are booked
    // as transactions of their own by BookPaidInstalments.
    a.SetRemainSum(v.CorpusSum * sign);
    a.SetAheadDays(v.AheadDays);

    TGuideSaveUnit unit;
    unit.SaveAcct(a);
    // The account's first save works the instalment out again from its opening rate; the amount the
    // user confirmed (perhaps typed over the computed one) is what the plan keeps.
    if (unit.Ok() && v.PayMode != dpmNone && a.GetPaySum() != v.PaySum)
        unit.Step(a.SetPaySum(v.PaySum));
    // A principal of 0 books nothing. The last argument, the capital account, is 0 because the
    // account chosen on the plan page serves the instalments and is not used as the source of the
    // principal.
    if (unit.Ok() && v.CorpusSum != 0)
        unit.BookOpeningBalance(a, v.CorpusSum * sign, v.BeginDate, v.Owner, 0);
    BookPaidInstalments(unit);
    if (!unit.Commit())
        return false;
    // Set only after the commit, so that Execute does not go on to make an asset for a loan that
    // failed to save.
    NewAcctID = a.ID;
    return true;
}

// Books one transaction for each instalment paid before, split into principal and interest by the
// computed schedule. Save has to have stored the account first, as each transaction carries
// Acct->ID, and PayFreq has to hold the interval in months. The pay mode is tested along with the
// count, because Values may keep a count from before the plan was dropped.
void TNewDebtAcct::BookPaidInstalments(TGuideSaveUnit &Unit)
{
    const TValues &v = Values;
    if (!Unit.Ok() || v.PayMode == dpmNone || v.PaidCount <= 0)
        return;
    TPayList schedule;
    // The principal goes in without a sign, unlike in Save; the direction is carried by the
    // transaction class chosen below.
    TDebtAcct::CalcSchedule(v.PayMode, v.PeriodCount(), schedule, v.IntervalMonths(), v.RatePercent / 100.0,
                            Currency::fromDouble(v.CorpusSum).toDouble());
    // Validate refused a count beyond the schedule; this keeps the reads inside it all the same.
    const int count = std::min<int>(v.PaidCount, int(schedule.size()));
    const QString description =
        (v.Borrowing ? QStringLiteral("分期付款[") : QStringLiteral("分期收款[")) + Acct->Name + QStringLiteral("]");
    TDateTime date = v.BeginDate;
    for (int k = 0; k < count && Unit.Ok(); ++k) {
        // Moved on before use, so a loan of 15 March repaid monthly gets its first instalment on
        // 15 April.
        date = addMonths(date, Acct->PayFreq);
        std::unique_ptr<TDebtwithdrawal> instalment;
        if (v.Borrowing)
            instalment = std::make_unique<TDebtStagePay>();
        else
            instalment = std::make_unique<TDebtStageWithdrawal>();
        instalment->DebtAcct = Acct->ID;
        instalment->SetPrincipal(Currency::fromDouble(schedule[size_t(k)].Principal));
        instalment->SetInterest(Currency::fromDouble(schedule[size_t(k)].Interest));
        instalment->SetTransDate(date);
        instalment->PersonID = v.Owner;
        instalment->Description = description;
        Unit.SaveObject(*instalment);
    }
}
