/*
 * Runs one wizard with two routes, for a commercial policy or for a person's social-insurance
 * accounts, and stores what was entered. The radios of the first page decide the route: the page
 * changes, the summary, the checks and the save each ask IsSocial again and so follow the same
 * branch. NextFrom and the back handler take over where a route leaves the build order of the
 * pages; elsewhere the wizard steps by itself. Execute resets the fields before the dialog opens,
 * and Save writes either one policy or one account per joined kind.
 */
#include "UNewInsureAcct.h"

#include "DicList.h"
#include "FillDropDown.h"
#include "InsureAcct.h"
#include "InsureTrans.h"
#include "PageHost.h"
#include "PluginList.h"
#include "StdGroup.h"
#include "tvUtils.h"

#include <QAbstractButton>
#include <QTabWidget>

#include <cmath>

using namespace acctguide;

namespace {

// The position gives the code: entry i is insurance kind 10 + i, which is stored as InsureType.
// Reordering the words would name accounts against their stored kinds.
const char16_t *const kSocialWords[] = {u"养老", u"工伤", u"失业", u"医疗", u"生育", u"住房公积金"};

// Suggestions only, since the area box is editable. The chosen text itself is stored as the
// account's City and is what IsOnlineInsureArea is asked about.
const char16_t *const kAreas[] = {u"成都", u"广州", u"上海", u"北京", u"辽宁", u"河北", u"四川", u"云南", u"重庆",
                                  u"贵州", u"陕西", u"新疆", u"甘肃", u"宁夏", u"青海", u"黑龙江", u"山东", u"河南",
                                  u"内蒙古", u"吉林", u"山西", u"浙江", u"福建", u"安徽", u"江西", u"广东", u"广西",
                                  u"湖北", u"深圳", u"海南", u"江苏", u"天津", u"湖南"};

QString insureAcctYesNo(bool Value) { return Value ? QStringLiteral("是") : QStringLiteral("否"); }

QString dateText(const TLsDatetimePicker *Picker) { return Picker->text(); }

// The list of a drop-down as the wizard fills it: persons of Kinds (0: all) with "<无>".
void fillPersons(shell::TLsDropDownList *DropDown, quint8 Kinds)
{
    DropDown->AllowNone = true;
    // The key is read before the refill and set again after it, so a refill does not lose the
    // choice. A negative key becomes 0, the "<无>" entry.
    const int key = DropDown->Key();
    FillPersonDropDown(Kinds, DropDown);
    DropDown->SetKey(std::max(key, 0));
}

} // namespace

TNewInsureAcct::TNewInsureAcct(QWidget *parent) : TAcctGuideMain(parent), Acct(std::make_unique<TInsureAcct>())
{
    setObjectName(QStringLiteral("NewInsureAcct"));
    setWindowTitle(QStringLiteral("新建保险账户"));
    NoteBook = MakeNoteBook(this, 600, 420);
    // The pages have to be built in the order of the page constants, because those are used as
    // page indexes; the summary comes last.
    BuildCategoryPage();
    BuildBaseInfoPage();
    BuildAcctInfoPage();
    BuildInsureInfoPage();
    BuildPayPlanPage();
    BuildSocialPage();
    edtResult = AddSummaryPage(NoteBook, QStringLiteral("Confirm"));

    // NextFrom clears AllowChange when it has moved the wizard itself or wants it to stay on the
    // page.
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *Sender, bool &AllowChange) { NextFrom(Sender->PageIndex(), AllowChange); };
    WizardCtrl()->OnBackClick = [this](TWizardCtrl *Sender, bool &AllowChange) {
        const int page = Sender->PageIndex();
        int to = -1;
        // Confirm is reached from two pages, so going back has to return to the one on the chosen
        // route. From the social page a plain step back would show PayPlan, which belongs to a
        // commercial policy.
        if (page == ConfirmPage)
            to = IsSocial() ? SocialPage : PayPlanPage;
        else if (page == SocialPage)
            to = BaseInfoPage;
        if (to >= 0) {
            AllowChange = false;
            Sender->SetPageIndex(to);
        }
    };
}

TNewInsureAcct::~TNewInsureAcct() = default;

void TNewInsureAcct::FormCreate()
{
    TAcctGuideMain::FormCreate();
    // The caption's help button opens the topic of the chosen class, not the dialog's own.
    if (auto *help = findChild<QObject *>(QStringLiteral("btnCaptionHelp"))) {
        // Has to follow the base call, so that a connection made there is dropped too and one
        // click does not open two topics. It removes every connection from the button to this
        // dialog.
        disconnect(help, nullptr, this, nullptr);
        // The button is found as a plain QObject, so the string form of connect is used, and
        // ShowInsureHelp has to stay a slot.
        connect(help, SIGNAL(clicked()), this, SLOT(ShowInsureHelp()));
    }
}

void TNewInsureAcct::BuildCategoryPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("Category"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 保险类别 "));
    const int width = box->width() - 28;
    QLabel *intro = AddNote(box,
                            {QStringLiteral("    保险分为社会保险和商业保险两大类。社会保险是国家立法强制实施的基本保险，"
                                            "分养老、工伤、失业、医疗、生育、住房公积金几类。商业保险是保险企业按照商业"
                                            "原则经营、投保人自愿选择购买的保障，有寿险、财产险、投资型保险等。"),
                             QString(), QStringLiteral("    采用保险账户管理有关保单的投保细则、保费缴纳等情况，首先请选择保险类别")},
                            14, 24, width);
    int y = intro->geometry().bottom() + 12;
    auto *commercial = new QLabel(QStringLiteral("商业保险"), box);
    commercial->setGeometry(24, y, 120, 18);
    rbLife = AddRadio(box, QStringLiteral("人身保险"), QStringLiteral("rbLife"), 44, y + 24, 120);
    rbProperty = AddRadio(box, QStringLiteral("财产险"), QStringLiteral("rbProperty"), 44, y + 48, 120);
    rbInvest = AddRadio(box, QStringLiteral("投资分红险"), QStringLiteral("rbInvest"), 44, y + 72, 120);
    auto *social = new QLabel(QStringLiteral("社会保险"), box);
    social->setGeometry(200, y, 120, 18);
    rbSocial = AddRadio(box, QStringLiteral("社保"), QStringLiteral("rbSocial"), 220, y + 24, 120);
    rbLife->setChecked(true);
}

void TNewInsureAcct::BuildBaseInfoPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("BaseInfo"));
    // Both groups lie on the same page; NextFrom shows the one that fits the class when the first
    // page is left.
    gbCommercial = AddGroup(page, QStringLiteral(" 基本信息 "));
    TRows one(gbCommercial);
    edtAcctName = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName"), 100);
    edtDescription = one.Edit(QStringLiteral("说明："), QStringLiteral("edtDescription"), 100);
    edtCurrType = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType"));
    edtOwner = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);

    gbSocial = AddGroup(page, QStringLiteral(" 基本信息"));
    TRows two(gbSocial);
    edtSocialCode = two.Edit(QStringLiteral("社保编码："), QStringLiteral("edtSocialCode"), 20);
    edtPerson = two.DropDown(QStringLiteral("姓名："), QStringLiteral("edtPerson"), true);
    cbArea = new QComboBox;
    cbArea->setObjectName(QStringLiteral("cbArea"));
    cbArea->setEditable(true);
    for (const char16_t *area : kAreas)
        cbArea->addItem(QString::fromUtf16(area));
    // Adding the first item to an empty combo box selects it; this leaves the area blank again.
    cbArea->setCurrentIndex(-1);
    two.Place(QStringLiteral("地区："), cbArea);
    chkOnline = AddCheck(gbSocial, QStringLiteral("联网获取社保养老和医疗险信息"), QStringLiteral("chkOnline"), two.FieldX,
                         two.Y + 4, 240);
    chkOnline->hide();
    // Connected only now that chkOnline exists and the list is filled. The signal also comes while
    // the user types, so every edit of the text runs AreaChanged.
    connect(cbArea, &QComboBox::currentTextChanged, this, [this] { AreaChanged(); });
    gbSocial->hide();
}

void TNewInsureAcct::BuildAcctInfoPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("AcctInfo"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 保险账户信息 "));
    TRows rows(box, 24);
    cbInsureType = new QComboBox;
    cbInsureType->setObjectName(QStringLiteral("cbInsureType"));
    rows.Place(QStringLiteral("保险种类："), cbInsureType);
    edtInstitution = rows.DropDown(QStringLiteral("保险机构："), QStringLiteral("edtInstitution"), true);
    edtAmount = rows.Money(QStringLiteral("投保金额："), QStringLiteral("edtAmount"));
    edtYears = new QSpinBox;
    edtYears->setObjectName(QStringLiteral("edtYears"));
    edtYears->setRange(0, 300);
    rows.Place(QStringLiteral("缴费年限："), edtYears, 80);
    // Put back on the row just placed, to the right of the 80 wide spin box, so it takes no row of
    // its own.
    chkForLife = AddCheck(box, QStringLiteral("终生有效"), QStringLiteral("chkForLife"), rows.FieldX + 100,
                          rows.Y - TRows::RowHeight, 100);
    edtBeginDate = rows.Date(QStringLiteral("生效日期："), QStringLiteral("edtBeginDate"));
    edtEndDate = rows.Date(QStringLiteral("终止日期："), QStringLiteral("edtEndDate"));
    edtHolder = rows.DropDown(QStringLiteral("投保人："), QStringLiteral("edtHolder"), true);
    edtInsurer = rows.DropDown(QStringLiteral("被保险人："), QStringLiteral("edtInsurer"), true);
    edtBeneficiary = rows.DropDown(QStringLiteral("受益人："), QStringLiteral("edtBeneficiary"), true);
    // A policy for life needs no end date. The disabled field keeps its date, which is still
    // stored, but Validate leaves it out of the comparison.
    connect(chkForLife, &QCheckBox::toggled, this, [this](bool On) { edtEndDate->setEnabled(!On); });
}

void TNewInsureAcct::BuildInsureInfoPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("InsureInfo"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 保险信息 "));
    TRows rows(box, 24);
    edtBookDate = rows.Date(QStringLiteral("记账日期："), QStringLiteral("edtBookDate"));
    edtPaidFee = rows.Money(QStringLiteral("已缴保费："), QStringLiteral("edtPaidFee"));
    chkAsSave = AddCheck(box, QStringLiteral("作为资产进行统计"), QStringLiteral("chkAsSave"), rows.FieldX, rows.Y + 2, 200);
    AddHintImage(this, box, 14, rows.Y + 40, QStringLiteral("Image1"));
    AddNote(box,
            {QStringLiteral("如果您的该保险具有资产价值，例如养老、投资类保险等，"), QStringLiteral("请选定“作为资产进行统计”。"),
             QStringLiteral("如果您的保险属于消费类型，例如人身意外、车辆保险等，"),
             QStringLiteral("该账户将不作为资产统计，只用于管理缴费、赔付等活动。")},
            36, rows.Y + 40, box->width() - 50);
}

void TNewInsureAcct::BuildPayPlanPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("PayPlan"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 保险缴费 "));
    rbPlanDebit = AddRadio(box, QStringLiteral("固定账户定期扣款"), QStringLiteral("rbPlanDebit"), 24, 28, 140);
    rbPlanRemind = AddRadio(box, QStringLiteral("仅做提醒"), QStringLiteral("rbPlanRemind"), 170, 28, 100);
    rbPlanNone = AddRadio(box, QStringLiteral("不提醒"), QStringLiteral("rbPlanNone"), 280, 28, 100);
    rbPlanRemind->setChecked(true);
    TRows rows(box, 64);
    edtPayAcct = rows.DropDown(QStringLiteral("缴费账户："), QStringLiteral("edtPayAcct"), true);
    edtPremium = rows.Money(QStringLiteral("缴费金额："), QStringLiteral("edtPremium"));
    cbPeriod = new QComboBox;
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems({QStringLiteral("年缴"), QStringLiteral("月缴"), QStringLiteral("季度缴"), QStringLiteral("一次性缴")});
    rows.Place(QStringLiteral("缴费频率："), cbPeriod, 120);

    // An amount or an account asks for the debit; so does a new period once either is given.
    edtPremium->OnChange = [this](QObject *) { rbPlanDebit->setChecked(true); };
    // Runs when the list closes; closing it without an account leaves the radios as they are.
    edtPayAcct->OnCloseUp = [this](QObject *) {
        if (edtPayAcct->Key() > 0)
            rbPlanDebit->setChecked(true);
    };
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, [this] {
        // Only "不提醒" gives way to a new period: with an amount or an account it becomes a debit,
        // with neither a reminder. A debit or reminder already chosen is left alone.
        if (!rbPlanNone->isChecked())
            return;
        if (edtPremium->Value() != 0 || edtPayAcct->Key() > 0)
            rbPlanDebit->setChecked(true);
        else
            rbPlanRemind->setChecked(true);
    });
    edtPayAcct->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfGroup(edtPayAcct, 0, false);
        if (NewId <= 0)
            return;
        DisplayNewText = false;
        // Refilled with the same arguments as in Execute, so that the new account is in the list
        // before its key is set.
        FillAcctDropDown(KindSet({1, 2, 3, 4}), 0, edtPayAcct, 3, QString(), -1);
        edtPayAcct->SetKey(NewId);
        rbPlanDebit->setChecked(true);
    };
}

void TNewInsureAcct::BuildSocialPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("SocialInfo"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 保险账户信息 "));
    TRows rows(box, 24);
    edtInsured = rows.DropDown(QStringLiteral("参保人："), QStringLiteral("edtInsured"), true);
    edtSocialDate = rows.Date(QStringLiteral("记账日期："), QStringLiteral("edtSocialDate"));
    pcSocial = new QTabWidget(box);
    pcSocial->setObjectName(QStringLiteral("pcSocial"));
    pcSocial->setGeometry(14, rows.Y + 6, box->width() - 28, 130);
    // The tab index runs alongside kSocialWords, and the object names carry the kind code: the
    // second tab, kind 11, holds chkJoined11, edtBalance11 and chkAsSave11.
    for (int i = 0; i < SocialKinds; ++i) {
        auto *tab = new QWidget;
        pcSocial->addTab(tab, QString::fromUtf16(kSocialWords[i]));
        const QString n = QString::number(10 + i);
        TSocialTab &t = Social[size_t(i)];
        t.Joined = AddCheck(tab, QStringLiteral("已参保"), QStringLiteral("chkJoined") + n, 14, 10, 100);
        TRows fields(tab, 38, 14, 110, 160);
        t.Balance = fields.Money(QStringLiteral("记账日余额："), QStringLiteral("edtBalance") + n);
        t.AsSave = AddCheck(tab, QStringLiteral("作为资产统计"), QStringLiteral("chkAsSave") + n, 110, fields.Y + 2, 140);
    }
}

// ------------------------------------------------------------------------------------------------

QString TNewInsureAcct::SocialWord(int Code)
{
    // Code 13 gives entry 3, "医疗"; a code outside the social range gives an empty string instead
    // of reading past the table.
    return Code >= 10 && Code < 10 + SocialKinds ? QString::fromUtf16(kSocialWords[Code - 10]) : QString();
}

bool TNewInsureAcct::IsSocial() const { return rbSocial->isChecked(); }

int TNewInsureAcct::InsureClass() const
{
    // Tested from the last class down, with 1 (人身保险) as the fallback. The result, 1 to 4, selects
    // the kinds in FillInsureTypes and, less one, the caption in Summary, so both depend on this
    // numbering.
    return rbSocial->isChecked() ? 4 : rbInvest->isChecked() ? 3 : rbProperty->isChecked() ? 2 : 1;
}

QString TNewInsureAcct::HelpTopic() const
{
    return IsSocial() ? QStringLiteral("web\\e0505.htm") : QStringLiteral("web\\e0504.htm");
}

void TNewInsureAcct::ShowInsureHelp() { ShowHelpTopic(HelpTopic()); }

// The tick is cleared before the box is shown or hidden, because NextFrom, Summary and SaveSocial
// read it without looking at its visibility. A tick left from a former area would otherwise still
// count while the box is hidden.
void TNewInsureAcct::AreaChanged()
{
    // Online social-insurance data is offered only for the areas that have it.
    chkOnline->setChecked(false);
    chkOnline->setVisible(IsOnlineInsureArea(cbArea->currentText()));
}

// 0 is the debit, 1 the reminder and 2 no plan. Validate demands an amount and an account for 0
// only, and SaveCommercial makes no plan for 2.
int TNewInsureAcct::PlanKind() const { return rbPlanDebit->isChecked() ? 0 : rbPlanRemind->isChecked() ? 1 : 2; }

// Refills all six person lists, so that a person just added can be chosen in the others as well.
// The account owner and the social person are picked from the family kind, the rest from all
// persons. The asking list gets the new key last, since its own refill puts the former key back.
void TNewInsureAcct::RefillPersons(shell::TLsDropDownList *Asking, int NewId)
{
    fillPersons(edtOwner, PersonKindFamily);
    fillPersons(edtPerson, PersonKindFamily);
    for (shell::TLsDropDownList *list : {edtHolder, edtInsurer, edtBeneficiary, edtInsured})
        fillPersons(list, 0);
    if (Asking)
        Asking->SetKey(NewId);
}

int TNewInsureAcct::Execute(int)
{
    // Stays 0 when the dialog is left without a successful save, and that is what the caller gets.
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    // RefillPersons keeps the key of each list, so the keys are zeroed first; otherwise choices
    // from an earlier run would survive.
    for (shell::TLsDropDownList *list : {edtOwner, edtPerson, edtHolder, edtInsurer, edtBeneficiary, edtInsured})
        list->SetKey(0);
    RefillPersons(nullptr, 0);
    // The list pointer is captured by value, so each handler can tell RefillPersons which list
    // asked. If no person was added, the lists stay as they are.
    for (shell::TLsDropDownList *list : {edtOwner, edtPerson, edtHolder, edtInsurer, edtBeneficiary, edtInsured})
        list->OnAddNew = [this, list](QObject *, int &NewId, bool &DisplayNewText) {
            if (!MainCtrl || !MainCtrl->AddNewDictItem(QStringLiteral("Family"), NewId, list))
                return;
            DisplayNewText = false;
            RefillPersons(list, NewId);
        };
    FillCurrencies(edtCurrType, BaseCurrency());
    FillBanks(edtInstitution);
    FillAcctDropDown(KindSet({1, 2, 3, 4}), 0, edtPayAcct, 3, QString(), -1);
    edtPayAcct->SetKey(0);

    Acct->Clear();
    edtAcctName->setText(Acct->Name);
    edtDescription->setText(Acct->Description);
    // Two owners are kept apart: TStdAcct::Owner is the owner of the account, while Owner of the
    // insurance account is the policyholder shown in edtHolder. The qualified name is needed to
    // reach the first.
    edtOwner->SetKey(Acct->TStdAcct::Owner);
    // No kind is preselected; the list for the class is filled by NextFrom when the first page is
    // left.
    cbInsureType->setCurrentIndex(-1);
    edtInstitution->SetKey(Acct->Institution);
    edtAmount->SetValue(Acct->Amount);
    edtYears->setValue(Acct->Years);
    chkForLife->setChecked(Acct->IsForLife);
    // Set directly as well, because toggled is not emitted when setChecked changes nothing.
    edtEndDate->setEnabled(!Acct->IsForLife);
    edtBeginDate->SetDate(Acct->BeginDate);
    edtEndDate->SetDate(Acct->EndDate);
    edtHolder->SetKey(Acct->Owner);
    edtInsurer->SetKey(Acct->Insurer);
    edtBeneficiary->SetKey(Acct->Beneficiary);
    chkAsSave->setChecked(Acct->AsSave);
    edtBookDate->SetDate(jetdate::fromDateTime(QDateTime::currentDateTime()));
    edtPaidFee->SetValue(0);
    cbPeriod->setCurrentIndex(0);
    edtPremium->SetValue(0);
    rbPlanRemind->setChecked(true); // after the amount, whose change asks for the debit
    edtSocialDate->SetDate(jetdate::today());
    exec();
    return NewAcctID;
}

void TNewInsureAcct::NextFrom(int Page, bool &AllowChange)
{
    switch (Page) {
    case CategoryPage:
        gbSocial->setVisible(IsSocial());
        gbCommercial->setVisible(!IsSocial());
        if (!IsSocial()) {
            // The chosen code is remembered across the rebuild of the list. Going back and on
            // without changing the class keeps the choice; if the new class has no such kind,
            // findData gives -1, nothing is selected and Validate asks for a kind.
            const int code = cbInsureType->currentIndex() >= 0 ? cbInsureType->currentData().toInt() : -1;
            TLsStrings kinds;
            TDicList::FillInsureTypes(&kinds, unsigned(InsureClass()));
            cbInsureType->clear();
            for (int i = 0; i < kinds.Count(); ++i)
                cbInsureType->addItem(kinds.Strings(i), kinds.Objects(i));
            cbInsureType->setCurrentIndex(cbInsureType->findData(code));
        }
        break;
    case BaseInfoPage:
        if (!IsSocial())
            break;
        // The social route skips the three commercial pages, so the normal step is refused and the
        // page is set here.
        AllowChange = false;
        if (chkOnline->isChecked()) {
            // The social-insurance plug-in creates the accounts itself; the wizard stays where it is.
            const std::unique_ptr<TPluginList> plugins = TPluginList::Create();
            // Without the plug-in the user gets a message and can untick the box to enter the
            // balances by hand.
            if (plugins->IndexOfId(SocialInsurePluginId) < 0)
                ShowMsgBox(plugins->NoPluginText(QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！")));
            else
                plugins->RunPlugin(SocialInsurePluginId, QString(), QString(), QString(),
                                   TPluginList::OptCreateAccounts);
            return;
        }
        WizardCtrl()->SetPageIndex(SocialPage);
        break;
    case PayPlanPage:
    case SocialPage:
        // Both routes pass here on the way to the confirmation, so the text is built anew from the
        // current fields each time. The jump matters for PayPlan, since the page built after it is
        // the social one.
        edtResult->setPlainText(Summary());
        AllowChange = false;
        WizardCtrl()->SetPageIndex(ConfirmPage);
        break;
    default:
        break;
    }
}

// Reads the controls, not Acct, because Acct receives the input only when a policy is saved. The
// group and account names of the social route are put together as in SaveSocial and have to stay
// in step with it.
QString TNewInsureAcct::Summary() const
{
    static const char16_t *const classes[] = {u"人身保险", u"财产险", u"投资分红险", u"社保"};
    QStringList lines{QStringLiteral("保险账户信息"),
                      QStringLiteral("保险种类：") + QString::fromUtf16(classes[InsureClass() - 1])};
    if (IsSocial()) {
        const QString person = StoredPersonName(edtPerson);
        lines << QStringLiteral("帐 户 组: ") + person + QStringLiteral("的社保账户组")
              << QStringLiteral("社保编码: ") + edtSocialCode->text() << QStringLiteral("地    区: ") + cbArea->currentText()
              << QStringLiteral("参保人  ：") + Shown(edtInsured) << QStringLiteral("记账日期：") + dateText(edtSocialDate);
        for (int i = 0; i < SocialKinds; ++i) {
            const TSocialTab &t = Social[size_t(i)];
            // Only joined kinds become accounts, so the others get no lines.
            if (!t.Joined->isChecked())
                continue;
            lines << QString() << QStringLiteral("账户名称：") + person + QLatin1Char('-') + SocialWord(10 + i)
                  << QStringLiteral("记账日余额：") + t.Balance->text()
                  << QStringLiteral("作为资产统计：") + insureAcctYesNo(t.AsSave->isChecked());
            // Positions 0 and 3 are "养老" and "医疗", the two kinds named in the caption of
            // chkOnline.
            if (i == 0 || i == 3)
                lines << QStringLiteral("是否联网：") + insureAcctYesNo(chkOnline->isChecked());
        }
    } else {
        lines << QStringLiteral("账户名称：") + edtAcctName->text() << QStringLiteral("说    明：") + edtDescription->text()
              << QStringLiteral("币    种：") + Shown(edtCurrType) << QStringLiteral("所有人  ：") + Shown(edtOwner)
              << QStringLiteral("保险机构：") + Shown(edtInstitution)
              << QStringLiteral("保险种类：") + cbInsureType->currentText()
              << QStringLiteral("投保人  ：") + Shown(edtHolder) << QStringLiteral("被保险人：") + Shown(edtInsurer)
              << QStringLiteral("受益人  ：") + Shown(edtBeneficiary) << QStringLiteral("投保金额：") + edtAmount->text()
              << QStringLiteral("生效日期：") + dateText(edtBeginDate)
              << QStringLiteral("缴费年限：") + QString::number(edtYears->value())
              << QStringLiteral("终止日期：") + dateText(edtEndDate)
              << QStringLiteral("终生有效：") + insureAcctYesNo(chkForLife->isChecked())
              << QStringLiteral("记账日期：") + dateText(edtBookDate) << QStringLiteral("已缴保费：") + edtPaidFee->text()
              << QStringLiteral("作为资产统计：") + insureAcctYesNo(chkAsSave->isChecked());
    }
    return lines.join(QLatin1Char('\n'));
}

// Stops at the first fault, so the user gets one message at a time, with the page and, where one
// is given, the field concerned. The social route returns from inside its block; the checks after
// it concern a commercial policy.
bool TNewInsureAcct::Validate()
{
    if (edtAcctName->text().trimmed().isEmpty())
        return RefuseAt(QStringLiteral("账户名称不能为空！"), BaseInfoPage, edtAcctName);
    if (edtCurrType->Key() <= 0)
        return RefuseAt(QStringLiteral("请选择币种！"), BaseInfoPage, edtCurrType);
    if (IsSocial()) {
        if (edtPerson->Key() <= 0)
            return RefuseAt(QStringLiteral("请选择一个参保人！"), BaseInfoPage, nullptr);
        // Makes sure that SaveSocial has at least one account to create.
        if (std::none_of(Social.begin(), Social.end(), [](const TSocialTab &t) { return t.Joined->isChecked(); }))
            return RefuseAt(QStringLiteral("请至少选择一种已参保类型！"), SocialPage, nullptr);
        for (int i = 0; i < SocialKinds; ++i) {
            // Each joined kind becomes an account named after the person and the kind, so for a
            // person 甲 kind 10 is checked as "甲-养老". This has to match the name built in
            // SaveSocial, or the check would cover a different name. A clash leads back to the
            // person, from whom the name is derived.
            const QString name = StoredPersonName(edtPerson) + QLatin1Char('-') + SocialWord(10 + i);
            if (Social[size_t(i)].Joined->isChecked() && AcctNameTaken(name))
                return RefuseAt(QStringLiteral("已有相同名称账户[") + name + QLatin1Char(']'), BaseInfoPage, edtPerson);
        }
        return true;
    }
    // The trimmed name is the one stored, so it is the one that must be free.
    if (AcctNameTaken(edtAcctName->text().trimmed()))
        return RefuseAt(QStringLiteral("已有相同名称账户！"), BaseInfoPage, edtAcctName);
    if (cbInsureType->currentIndex() < 0)
        return RefuseAt(QStringLiteral("请选择保险种类！"), AcctInfoPage, cbInsureType);
    // Whole days are compared, as the fraction of a TDateTime is the time: begin 45000.75 and end
    // 45000.25 both count as day 45000 and pass. A policy may thus end on the day it begins.
    if (!chkForLife->isChecked() && std::trunc(edtBeginDate->Date()) > std::trunc(edtEndDate->Date()))
        return RefuseAt(QStringLiteral("终止日期不能小于生效日期！"), AcctInfoPage, edtEndDate);
    // A debit has to know how much to take and from where; a reminder may go without either.
    if (PlanKind() == 0) {
        if (edtPremium->Value() == 0)
            return RefuseAt(QStringLiteral("请输入保险缴费金额！"), PayPlanPage, edtPremium);
        if (edtPayAcct->Key() <= 0)
            return RefuseAt(QStringLiteral("请选择保险缴费账户！"), PayPlanPage, edtPayAcct);
    }
    return true;
}

bool TNewInsureAcct::Save() { return IsSocial() ? SaveSocial() : SaveCommercial(); }

bool TNewInsureAcct::SaveCommercial()
{
    // Starts from cleared values, so that nothing from an earlier attempt remains in fields set
    // nowhere below.
    Acct->Clear();
    Acct->Name = edtAcctName->text().trimmed();
    Acct->Description = edtDescription->text();
    Acct->CurrType = KeyOf(edtCurrType);
    Acct->TStdAcct::Owner = KeyOf(edtOwner);
    Acct->Owner = KeyOf(edtHolder);
    Acct->Insurer = KeyOf(edtInsurer);
    Acct->Beneficiary = KeyOf(edtBeneficiary);
    Acct->Amount = edtAmount->Value();
    // Both dates are stored without their time, in line with the comparison in Validate.
    Acct->BeginDate = std::trunc(edtBeginDate->Date());
    Acct->Years = edtYears->value();
    Acct->EndDate = std::trunc(edtEndDate->Date());
    Acct->Institution = KeyOf(edtInstitution);
    Acct->InsureType = cbInsureType->currentData().toInt();
    Acct->IsForLife = chkForLife->isChecked();
    Acct->AsSave = chkAsSave->isChecked();
    const int planKind = PlanKind();
    const int period = cbPeriod->currentIndex();
    const double premium = edtPremium->Value();
    const int payAcct = KeyOf(edtPayAcct);
    const Currency paid = Currency::fromDouble(edtPaidFee->Value());
    const TDateTime bookDate = edtBookDate->Date();
    // The plan and the first payment refer to the account, so they are written from within
    // SaveAccountUnit, with the input copied into the lambda beforehand. It returns false as soon
    // as one of them fails.
    return SaveAccountUnit(*Acct, [=, this] {
        // "不提醒" on a new policy: there is no plan to make (nor one to remove).
        if (planKind != 2 && !Acct->SavePremiumPlan(planKind, period, false, premium, payAcct))
            return false;
        // Nothing paid so far means no payment entry, and the save still counts as successful.
        if (paid.isZero())
            return true;
        // Premiums already paid are booked as a single payment by the policyholder on the booking
        // date; the description marks it as made when the account was opened.
        TInsurePayFee fee;
        fee.InsureAcct = Acct->ID;
        fee.SetAmount(paid);
        fee.SetTransDate(bookDate);
        fee.PersonID = Acct->Owner;
        fee.Description = QStringLiteral("新开户[") + Acct->Name + QStringLiteral("]");
        return fee.Save();
    });
}

// Creates one account for each ticked kind, all for the same person and within one unit, so a
// failure at a later kind does not leave the earlier ones behind.
bool TNewInsureAcct::SaveSocial()
{
    const int person = KeyOf(edtPerson);
    const QString personName = StoredPersonName(edtPerson);
    const QString code = edtSocialCode->text().trimmed();
    const QString area = cbArea->currentText();
    const bool online = chkOnline->isChecked();
    const TDateTime bookDate = edtSocialDate->Date();

    // The objects outlive the unit, which gives them their old IDs back when it is undone.
    TStdGroup group;
    // Declared before the unit and therefore destroyed after it. The unique_ptr keeps each account
    // at its address while the vector grows, so a reference to it stays valid.
    std::vector<std::unique_ptr<TInsureAcct>> accounts;
    TGuideSaveUnit unit;
    const QString groupName = personName + QStringLiteral("的社保账户组");
    // A group of that name is used again, so social accounts opened later for the same person join
    // the earlier ones. Only a new group is saved.
    if (!group.LoadByName(groupName)) {
        group.Clear();
        group.Name = groupName;
        unit.SaveGroup(group);
    }
    // If saving the group failed, the loop does not start, so no account is given the ID of an
    // unsaved group.
    for (int i = 0; i < SocialKinds && unit.Ok(); ++i) {
        const TSocialTab &t = Social[size_t(i)];
        if (!t.Joined->isChecked())
            continue;
        const int kind = 10 + i;
        accounts.push_back(std::make_unique<TInsureAcct>());
        TInsureAcct *acct = accounts.back().get();
        acct->Name = personName + QLatin1Char('-') + SocialWord(kind);
        acct->AsSave = t.AsSave->isChecked();
        // The currency list is not read on this route; every social account gets currency key 1.
        acct->CurrType = 1;
        // The chosen person takes all four roles: account owner, policyholder, insured and
        // beneficiary.
        acct->TStdAcct::Owner = person;
        acct->Owner = person;
        acct->Insurer = person;
        acct->Beneficiary = person;
        acct->InsureType = kind;
        acct->IsForLife = true;
        acct->InsuranceCardNo = code;
        acct->City = area;
        // Every sub-account, the housing fund too, belongs to the person's group and to it alone.
        acct->GroupIDs = QStringList{QString::number(group.ID)};
        // The online mark follows chkOnline, except that the housing fund, kind 15, does not get
        // it.
        acct->Detail->SetIsOnline(kind != 15 && online);
        // The payment below needs the ID of the stored account, so a failure ends the loop here
        // and leaves the result to Commit.
        if (!unit.SaveAcct(*acct))
            break;
        // The opening balance is booked as a payment, the way SaveCommercial books premiums
        // already paid; a zero balance makes no entry.
        const Currency balance = Currency::fromDouble(t.Balance->Value());
        if (!balance.isZero()) {
            TInsurePayFee fee;
            fee.InsureAcct = acct->ID;
            fee.SetAmount(balance);
            fee.SetTransDate(bookDate);
            fee.PersonID = person;
            fee.Description = QStringLiteral("新开户[") + acct->Name + QStringLiteral("]");
            unit.SaveObject(fee);
        }
    }
    // The empty test comes first, since back() below needs at least one account and a unit without
    // any is not to be committed.
    if (accounts.empty() || !unit.Commit())
        return false;
    // Several accounts may have been made, but one ID is returned, that of the last: with "养老" and
    // "医疗" ticked it is the "医疗" account.
    NewAcctID = accounts.back()->ID;
    return true;
}
