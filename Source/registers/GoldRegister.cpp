/*
 * Turns the general transaction page into the register of a gold account. The constructor replaces
 * the entry buttons and footer figures of the base page and adds a row for the current gold price.
 * RefreshGrid opens the account's transactions for the chosen range, then fills the footer and the
 * attribute panel. Attribute edits go through CheckAttr and SaveAttr, which turn the picked names
 * back into keys with the lists FillGoldAttributes filled. The price is stored through its own
 * object, separately from the account.
 */
#include "GoldRegister.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "EntryCheck.h"

#include "EntryKit.h"
#include "InvestRegisterKit.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "SecuAcctStat.h"

#include "AcctDetail.h"
#include "AcctKinds.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "Price.h"
#include "TranslList.h"
#include "tvInspector.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace registers {

const QString TGoldRegisterFm::PasswordMask = TtvInspector::Mask;

namespace {

shell::TLsGridColumn goldRegisterColumn(const char *Field, const char *Caption, int Width, bool Right = false)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

bool goldRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// Shows an amount with two decimals, in red when negative. The colour is set on every call, so a
// figure that turns positive again loses its red.
void setFigure(QLineEdit *Edit, double Value)
{
    Edit->setText(moneytext::Grouped(Value, 2));
    QPalette p = Edit->palette();
    // The application's text colour, not the footer's: the themed footer greys its own.
    p.setColor(QPalette::Text, Value < 0 ? QColor(Qt::red) : QApplication::palette(Edit).color(QPalette::Text));
    Edit->setPalette(p);
}

} // namespace

TGoldRegisterFm::TGoldRegisterFm(QWidget *parent)
    : TDealFm(parent), m_owners(std::make_unique<TLsStrings>()), m_institutions(std::make_unique<TLsStrings>()),
      m_cashAccts(std::make_unique<TLsStrings>())
{
    setObjectName(QStringLiteral("GoldRegisterFm"));
    KeyFieldName = QStringLiteral("ID");
    buildToolbar();
    buildFooter();
    buildPriceRow();
    // These two base panels have no use here. ArrangeDetailPanel hides them again after the base
    // has done its arranging.
    mpAccountStat->hide();
    mpAccountDetail->hide();
}

TGoldRegisterFm::~TGoldRegisterFm() = default;

void TGoldRegisterFm::buildToolbar()
{
    // Every row is entered through its dialog: nothing is typed into the list.
    for (QToolButton *b : {sbAppend, SbCancel}) {
        b->setProperty("tag", 0);
        b->hide();
    }
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // New buttons go directly after the hidden append button, and the position advances with each
    // one, so they appear in the order they are created below. Without a box layout they are
    // created but not inserted.
    int at = box ? box->indexOf(sbAppend) + 1 : -1;
    auto button = [&](const char *Name, const char *Caption, int Tag) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", Tag);
        if (box)
            box->insertWidget(at++, b);
        return b;
    };
    sbBuy = button("sbBuy", "买入", 111);
    sbSell = button("sbSell", "卖出", 111);
    SBTrans = button("SBTrans", "其它活动", 11);
    connect(sbBuy, &QToolButton::clicked, this, [this] { NewTransOfKind(55, 0); });
    connect(sbSell, &QToolButton::clicked, this, [this] { NewTransOfKind(56, 0); });

    pmNewTrans = new QMenu(this);
    pmNewTrans->setObjectName(QStringLiteral("pmNewTrans"));
    // The kind is kept in the action's data and also captured for the click, so each entry opens
    // the entry dialog for its own kind.
    auto item = [this](const char *Name, const char *Caption, int Kind) {
        QAction *a = pmNewTrans->addAction(QString::fromUtf8(Caption));
        a->setObjectName(QLatin1String(Name));
        a->setData(Kind);
        connect(a, &QAction::triggered, this, [this, Kind] { NewTransOfKind(Kind, 0); });
        return a;
    };
    miIn = item("miIn", "划入黄金", 53);
    miOut = item("miOut", "划出黄金", 54);
    miTransport = item("miTransport", "资金转账", 4);
    miAdjust = item("miAdjust", "资金余额调整", 0);
    connect(SBTrans, &QToolButton::clicked, this,
            [this] { pmNewTrans->popup(SBTrans->mapToGlobal(QPoint(0, SBTrans->height() + 2))); });
}

void TGoldRegisterFm::buildFooter()
{
    // The gold position stands above the list in place of the base's four figures.
    for (QWidget *w : RzFooter->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->hide();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // The table is in display order, while edit is the index in Edits that FillGoldFooter uses.
    // The two differ: the third entry, the total cost, is Edits[3] and the floating gain is
    // Edits[2].
    const struct {
        int edit;
        const char *caption;
    } figures[] = {{0, "持仓量（克）"}, {1, "持仓市值"},      {3, "总成本"},     {2, "浮动收益"},
                   {4, "当期实现收益"}, {5, "账户资金余额"}, {6, "账户总值"}, {7, "持仓均价（元/克）"}};
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(QString::fromUtf8(figures[i].caption), RzFooter);
        auto *edit = new QLineEdit(QStringLiteral("0.00"), RzFooter);
        edit->setObjectName(QStringLiteral("Edit%1").arg(figures[i].edit));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFixedWidth(100);
        label->setBuddy(edit);
        Edits[size_t(figures[i].edit)] = edit;
        // Four figures to a row, each taking a label column and an edit column: i = 5 lands in row
        // 1 with its label in column 2 and its edit in column 3.
        grid->addWidget(label, i / 4, (i % 4) * 2, Qt::AlignRight);
        grid->addWidget(edit, i / 4, (i % 4) * 2 + 1);
    }
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        foot->addLayout(grid);
        foot->addStretch(1);
    }
    // The footer is taken out first, so that the list's index is looked up without it and the
    // footer lands directly above the list.
    if (auto *sheet = qobject_cast<QBoxLayout *>(TabSheet1->layout())) {
        sheet->removeWidget(RzFooter);
        sheet->insertWidget(sheet->indexOf(DBGrid), RzFooter);
    }
}

void TGoldRegisterFm::buildPriceRow()
{
    // The price row is in no layout of the panel; ArrangeDetailPanel gives it its position and
    // size.
    pnlPrice = new QWidget(RzPanel);
    pnlPrice->setObjectName(QStringLiteral("pnlPrice"));
    auto *row = new QHBoxLayout(pnlPrice);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("最新金价（每克）："), pnlPrice));
    edtPrice = new QLineEdit(QStringLiteral("0.00"), pnlPrice);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPrice->setFixedWidth(100);
    row->addWidget(edtPrice);
    row->addWidget(new QLabel(QStringLiteral("元"), pnlPrice));
    btnSave = new QPushButton(QStringLiteral("保存"), pnlPrice);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    row->addWidget(btnSave);
    row->addStretch(1);
    // Enter in the price edit saves just as the button does.
    connect(btnSave, &QPushButton::clicked, this, &TGoldRegisterFm::btnSaveClick);
    connect(edtPrice, &QLineEdit::returnPressed, this, &TGoldRegisterFm::btnSaveClick);
}

// The base has to arrange first, because the price row is placed from the attribute panel's final
// position and height. The row is at least as wide as its own contents need, even under a narrower
// panel.
void TGoldRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    mpAccountStat->hide();
    mpAccountDetail->hide();
    pnlPrice->setGeometry(mpAccountAttr->x(), mpAccountAttr->y() + mpAccountAttr->height() + 12,
                          qMax(mpAccountAttr->width(), pnlPrice->sizeHint().width()), pnlPrice->sizeHint().height());
    _BlankLabel->move(pnlPrice->x(), pnlPrice->y() + pnlPrice->height() + 8);
}

// Loads the page in a fixed order: the columns, the rows of the account and date range, the jump
// to the last row, and then the figures beside the list.
void TGoldRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are set only while the grid has none, so later refreshes do not reset the widths
    // and hidden columns. The fee and the description start hidden.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({goldRegisterColumn("Transdate", "日期", 88), goldRegisterColumn("TransName", "活动", 110),
                        goldRegisterColumn("Price", "价格", 80, true), goldRegisterColumn("Quantity", "数量", 80, true),
                        goldRegisterColumn("AMT", "总金额", 95, true), goldRegisterColumn("Bala", "余额", 95, true),
                        goldRegisterColumn("TotalFee", "手续费", 70, true), goldRegisterColumn("Description", "说明", 140)});
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("TotalFee")), true);
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Description")), true);
    }
    // A list: rows are never edited in place.
    DBGrid->SetIsEditGrid(false);
    TranslList()->OpenGoldTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    FillGoldFooter();
    FillGoldAttributes();
}

// Formats the price with 3 decimals, the quantity with none, and the amount and fee with 2. Every
// other field and role goes to the base, marked by -1. An empty value stays blank rather than
// showing as zero.
QVariant TGoldRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role == Qt::DisplayRole) {
        const int decimals = goldRegisterSameField(FieldName, "Price") ? 3 : goldRegisterSameField(FieldName, "Quantity") ? 0
                             : goldRegisterSameField(FieldName, "AMT") || goldRegisterSameField(FieldName, "TotalFee") ? 2 : -1;
        if (decimals >= 0) {
            const QVariant v = Rows.Value(Row, FieldName);
            return v.isNull() || v.toString().isEmpty() ? QString() : moneytext::Grouped(v.toDouble(), decimals);
        }
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

// The base's overview refresh is followed by the gold attributes, which also reload the price and
// arrange the panel again.
void TGoldRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    FillGoldAttributes();
}

// Lists the accounts whose kind is bit 14 of the set. Names and Ids run in parallel, and an empty
// list is reported as -1 rather than 0.
int TGoldRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(TKindSet(1u << 14), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

// Takes the position from the account statistics and only the realised gain from the account
// object. With 100 grams worth 45000 that cost 40000 and cash of 2000, the footer shows a floating
// gain of 5000, a total of 47000 and an average of 400 per gram.
void TGoldRegisterFm::FillGoldFooter()
{
    // A missing account, or one that is not a gold account, makes the cast null, and the realised
    // gain then shows as 0.
    auto *gold = dynamic_cast<TGoldAcct *>(Acct());
    const double income = gold ? std::round(gold->GetIncomeSum(Range.BeginDate, Range.EndDate).toDouble() * 100) / 100 : 0;
    const TSecuAcctStatTotals totals =
        FillSecuAcctStat(AcctID(), Acct() ? Acct()->CurrType : 1, TSecuStatKind::Gold);
    setFigure(Edits[0], totals.QuantityTotal);
    setFigure(Edits[1], totals.MarketTotal);
    setFigure(Edits[2], totals.MarketTotal - totals.CostTotal);
    setFigure(Edits[3], totals.CostTotal);
    setFigure(Edits[4], income);
    setFigure(Edits[5], totals.Cash);
    setFigure(Edits[6], totals.MarketTotal + totals.Cash);
    // The average stays as it was once everything is sold.
    if (totals.QuantityTotal != 0)
        setFigure(Edits[7], totals.CostTotal / totals.QuantityTotal);
}

QTreeWidgetItem *TGoldRegisterFm::attrRow(const QString &Caption) const { return tvInspAttr->RowOf(Caption); }

// Turns a picked name back into its key. A name not in the list gives 0, the key for no choice.
int TGoldRegisterFm::pickedKey(const TLsStrings &List, const QString &Text)
{
    const int i = List.IndexOf(Text);
    return i < 0 ? 0 : List.Objects(i);
}

// Rebuilds the whole attribute panel from the account object. The three name lists are members
// because SaveAttr needs them later to translate the picked names, so they must match what the
// rows offered.
void TGoldRegisterFm::FillGoldAttributes()
{
    TStdAcct *acct = Acct();
    if (!acct)
        return;
    // The property is off while the rows are rebuilt and then gets its earlier value back, so a
    // panel that was not attached stays so.
    const bool attached = tvInspAttr->property("attached").toBool();
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();

    m_institutions->Clear();
    FillPersonStrings(PersonKindInstitution, m_institutions.get());
    m_owners->Clear();
    FillPersonStrings(PersonKindFamily, m_owners.get());
    // The account itself (no separate cash account) first, then the open money accounts of its
    // currency without a cash account of their own; the current one even when the filter drops it.
    m_cashAccts->Clear();
    TLsStrings accounts;
    const TKindSet kinds((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12));
    // The currency is passed as a number between commas, ",1," for currency 1. The account's
    // present cash account is passed along as the one to keep, or -1 when it has none.
    FillAcctStrings(kinds, 0, &accounts, 1, QStringLiteral(",%1,").arg(acct->CurrType), acct->CAcct > 0 ? acct->CAcct : -1);
    // The account's own name stands for key 0, so picking it stores no separate cash account. The
    // loop leaves the account out, or its name would appear a second time with a real key.
    m_cashAccts->Add(acct->Name, 0);
    for (int i = 0; i < accounts.Count(); ++i)
        if (accounts.Objects(i) != AcctID())
            m_cashAccts->Add(accounts.Strings(i), accounts.Objects(i));

    auto pick = [this](const QString &Caption, int Key, const TLsStrings &List) {
        investkit::PickRow(tvInspAttr, Caption, List, investkit::TextOf(List, Key));
    };
    tvInspAttr->AddRow(QStringLiteral("账户名称"), acct->Name);
    tvInspAttr->AddRow(QStringLiteral("账户说明"), acct->Description);
    pick(QStringLiteral("账户所有人"), acct->Owner, *m_owners);
    pick(QStringLiteral("资金账户"), acct->CAcct, *m_cashAccts);
    pick(QStringLiteral("开户机构"), acct->Detail->InstitutionID, *m_institutions);
    tvInspAttr->AddRow(QStringLiteral("联系人"), acct->Detail->Contact);
    tvInspAttr->AddRow(QStringLiteral("电话"), acct->Detail->Tele);
    // The password never leaves the secret store: the row only tells whether one is kept.
    TAcctDetail kept;
    kept.RecallPassword(AcctID());
    QTreeWidgetItem *password = tvInspAttr->AddRow(QStringLiteral("密码"));
    TtvInspector::SetRowKind(password, TtvInspector::rkMask);
    TtvInspector::SetMaskKept(password, !kept.Password.isEmpty());
    tvInspAttr->AddRow(QStringLiteral("备注"), acct->Detail->Note);
    SizeAttrPanel();
    tvInspAttr->setProperty("attached", attached);

    showStoredPrice();
    ArrangeDetailPanel();
}

// Reads the price from the book on every call, so it also serves to replace rejected input with
// the stored price. The price object is created on first use.
void TGoldRegisterFm::showStoredPrice()
{
    if (!m_price)
        m_price = std::make_unique<TGoldPrice>();
    m_price->LoadPrice();
    edtPrice->setText(moneytext::Plain(m_price->MessureQuant.toDouble()));
}

// Saves the typed price. Text that is no number, a price of zero or less, and one above the
// largest allowed amount all get the same message, after which the stored price is shown again.
void TGoldRegisterFm::btnSaveClick()
{
    double value = 0;
    const bool ok = entrycheck::ReadNumber(edtPrice->text(), value) && value <= entrycheck::MaxAmount().toDouble();
    if (!ok || value <= 0) {
        entrykit::PlainMessage(QStringLiteral("价格必须大于0"));
        showStoredPrice();
        edtPrice->setFocus();
        return;
    }
    if (!m_price)
        m_price = std::make_unique<TGoldPrice>();
    // The stored record is loaded before the price is set, so that the save starts from what the
    // book holds now.
    m_price->LoadPrice();
    // The price is rounded to ten-thousandths: 450.25 becomes 4502500 raw.
    m_price->MessureQuant = Currency::fromRaw(qint64(std::llround(value * 10000)));
    const auto said = RefusedWrite(QStringLiteral("价格保存失败，请咨询技术支持。"), [&] {
        try {
            return m_price->Save();
        } catch (const std::exception &e) {
            // A failure thrown by the save is noted and turned into a refusal, so it ends in the
            // message below instead of leaving the click handler.
            NoteDiskFailure(e);
            return false;
        }
    });
    if (!said) {
        entrykit::PlainMessage(QStringLiteral("价格已保存。"));
        return;
    }
    entrykit::PlainMessage(*said);
    showStoredPrice();
    edtPrice->setFocus();
}

// The name is checked whichever row was edited, because SaveAttr writes all the rows. A missing
// name row counts as an empty name.
bool TGoldRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    QTreeWidgetItem *nameRow = attrRow(QStringLiteral("账户名称"));
    const QString name = nameRow ? nameRow->text(TtvInspector::ColValue).trimmed() : QString();
    if (name.isEmpty()) {
        entrykit::PlainMessage(QStringLiteral("账户名称不能为空！"));
        return false;
    }
    if (Acct() && Acct()->NameExists(name)) {
        entrykit::PlainMessage(QStringLiteral("账户名称不能与已有账户重名！"));
        return false;
    }
    return true;
}

// Copies every row back into the account, not just the edited one, then saves. Returns false when
// there is no account or the book refuses the save.
bool TGoldRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    TStdAcct *acct = Acct();
    if (!acct)
        return false;
    auto value = [this](const char *Caption) {
        QTreeWidgetItem *r = attrRow(QString::fromUtf8(Caption));
        return r ? r->text(TtvInspector::ColValue) : QString();
    };
    acct->Name = value("账户名称").trimmed();
    acct->Description = value("账户说明");
    // Rows with a pick list hold names, so each is looked up in the list that filled it; a name
    // that is not found is stored as 0.
    acct->Owner = pickedKey(*m_owners, value("账户所有人"));
    acct->CAcct = pickedKey(*m_cashAccts, value("资金账户"));
    acct->Detail->InstitutionID = pickedKey(*m_institutions, value("开户机构"));
    acct->Detail->SetContact(value("联系人"));
    acct->Detail->SetTele(value("电话"));
    acct->Detail->SetNote(value("备注"));
    // Only an edit of the password row replaces the kept password (an emptied row forgets it);
    // any other save keeps it as it is.
    QString typed;
    if (const QTreeWidgetItem *passwordRow = attrRow(QStringLiteral("密码"));
        Row && Row == passwordRow && TtvInspector::MaskEdited(passwordRow, &typed))
        acct->Detail->SetPassword(typed);
    else
        acct->Detail->RecallPassword(AcctID());
    if (acct->Save())
        return true;
    // The account object already carries the new values at this point. Without the reload the page
    // would go on showing and using edits that were refused.
    acct->Load(AcctID()); // the object as the book still has it
    return false;
}

// Ties the page's class name to a function that makes a new page on each call. It has to run
// before the page is requested by that name.
void RegisterGoldRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TGoldRegisterFm"), [] { return new TGoldRegisterFm; });
}

} // namespace registers
