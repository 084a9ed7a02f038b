/*
 * Lists the downloaded online accounts, marks those the book already knows, and lets the user name
 * the rest before they are created or linked. Execute fills the grid from the account list and
 * opens the dialog only if some row is new. The grid is the working copy: EditRow and typing
 * change its cells, and NextStep checks them, writes them back into the account objects and asks
 * for confirmation. Each row finds its account again through the list index stored in its first
 * cell.
 */
#include "NewAcctDlgUnt.h"

#include "AttachAcctDlgUnt.h"
#include "LogUtils.h"
#include "NetBankAccount.h"
#include "NewAcctConfirmDlgUnt.h"
#include "NewAcctInfoDlgUnt.h"
#include "PluginIdentity.h"
#include "PluginMsg.h"
#include "SysInfoUnt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These two texts are also the state of a row: Execute, EditRow and NextStep tell new from
// existing accounts by comparing the first column with them. Anything that writes that column has
// to use these constants.
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
const QString Caption = QStringLiteral("联网建帐");

QString moneyText(Currency Value) { return Value.toString(2); }

} // namespace

// Kinds count from 1 while the array counts from 0, so kind 2 reads names[1], "活期账户", and kind 5
// reads names[4], "定期账户". Kind 0, which an account reports when its bank does not tell, and
// anything above 13 give an empty text.
QString AcctKindName(int Kind)
{
    static const char16_t *const names[] = {u"现金账户",     u"活期账户",   u"信用卡账户", u"个人支票账户", u"定期账户",
                                            u"借贷款账户",   u"重大资产账户", u"股票账户",  u"国债账户",    u"基金账户",
                                            u"家居物品账户", u"外汇交易账户", u"保险账户"};
    return Kind >= 1 && Kind <= 13 ? QString::fromUtf16(names[Kind - 1]) : QString();
}

// Besides answering, this fills Name and may change the account. A match copies the system's name
// into both Name and the account; without one the account is left alone and Name becomes the
// account number, which serves as the first suggestion in the grid.
bool IsAcctExisting(INetBankAccount *Acct, const TSysInfoParse *Parse, QString &Name)
{
    // The number is masked here because MaskSecrets would let a number of fewer than eight digits
    // through.
    pluglog::Log(QStringLiteral("have the acct %1").arg(pluglog::MaskNumber(Acct->GetAcctNo())));
    if (const TSysAccountInfo *sys = Acct->FindSysAccount(Parse, plugid::Id())) {
        Name = sys->Name;
        Acct->SetAcctName(sys->Name);
        return true;
    }
    Name = Acct->GetAcctNo();
    return false;
}

TNewAcctDlg::TNewAcctDlg(QWidget *Parent, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                         const QString &ClientNo)
    : QDialog(Parent), m_list(AcctList), m_parse(Parse), m_clientNo(ClientNo)
{
    setObjectName(QStringLiteral("TNewAcctDlg"));
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    for (const char16_t *line : {u"下表中“已建”字段为“否”的账户还未在Larkspend帐薄中建立相应联网账户。",
                                 u"您可以双击选定未建账户并设置相关信息，或者关联到一个已有账户。",
                                 u"请注意，如果您需要建立相应的联网账户，请确认对应账户名称不能为空。"})
        layout->addWidget(new QLabel(QString::fromUtf16(line), this));
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("lstAcct"));
    // The header order has to agree with the column constants and with the cells array in addRow.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("已建"), QStringLiteral("账户名称"), QStringLiteral("注册卡号"),
                                       QStringLiteral("客户号"), QStringLiteral("下挂账号"), QStringLiteral("币种"),
                                       QStringLiteral("账户类型"), QStringLiteral("账户余额"), QString(),
                                       QStringLiteral("可用余额"), QString(), QString(), QString()});
    // Hidden columns still carry data. EditRow reads the client number, currency abbreviation and
    // rate from them and stores a newly entered abbreviation and rate there.
    for (int hidden : {int(lstAcctClientNo), int(lstSubAccountSerial), int(lstAcctCanuse), int(lstAcctCurrEnAbbr),
                       int(lstAcctCurrRMBRate), int(lstAcctCurrCOrB)})
        m_grid->setColumnHidden(hidden, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the names of new accounts are typed into the grid; a double-click opens the account's settings.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double-click is not among the edit triggers, so it opens the settings without also
    // starting the cell editor.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { EditRow(); });
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    auto *modify = new QPushButton(QStringLiteral("修改未建账户信息"), this);
    modify->setObjectName(QStringLiteral("btnModify"));
    auto *next = new QPushButton(QStringLiteral("下一步"), this);
    next->setObjectName(QStringLiteral("btnNext"));
    next->setDefault(true);
    connect(modify, &QPushButton::clicked, this, &TNewAcctDlg::EditRow);
    connect(next, &QPushButton::clicked, this, &TNewAcctDlg::NextStep);
    buttons->addWidget(modify);
    buttons->addStretch();
    buttons->addWidget(next);
    layout->addLayout(buttons);
    resize(680, 360);
}

// Goes by the index kept in the first cell, not by the row number. Gives null for a row without
// that cell, and callers check for null as the list may give it too.
INetBankAccount *TNewAcctDlg::rowAccount(int Row) const
{
    const QTableWidgetItem *item = m_grid->item(Row, lstAcctIsExist);
    return item ? m_list->Item(item->data(Qt::UserRole).toInt()) : nullptr;
}

void TNewAcctDlg::addRow(INetBankAccount *Acct)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    QString name;
    const bool existing = IsAcctExisting(Acct, m_parse, name);
    QString abbr = Acct->GetCurrName();
    // Without a parse, or for a currency it does not know, the currency name stands in for the
    // abbreviation and the rate is 1 until the user enters others in EditRow.
    QString rate = QStringLiteral("1");
    if (const TSysCurrencyInfo *c = m_parse ? m_parse->FindCurrency(Acct->GetCurrName(), 0) : nullptr) {
        abbr = c->EnAbbr;
        rate = c->RmbPrice.toString(4);
    }
    const QString cells[ColumnCount] = {existing ? Yes : No, name, Acct->GetCardNo(), m_clientNo, Acct->GetCardNo(),
                                        Acct->GetCurrName(), Acct->GetAcctTypeName(), moneyText(Acct->GetBalance()),
                                        Acct->GetSubAcctSerial(), moneyText(Acct->GetCanUse()), abbr, rate,
                                        QStringLiteral("0")};
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // Leaves only the name of a new account editable; every other cell is display or stored
        // data.
        if (c != lstAcctName || existing)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, c, item);
    }
    // The row number equals the list index because Execute empties the grid and then adds every
    // account in list order. Skipping or reordering accounts there would require storing the index
    // separately.
    m_grid->item(row, lstAcctIsExist)->setData(Qt::UserRole, row);
}

// Call this rather than exec, since the grid is filled here. With nothing new, which includes an
// empty or null list, it returns 1, the value of QDialog::Accepted, without opening the dialog.
// Silent suppresses only the message, not the dialog for new accounts.
int TNewAcctDlg::Execute()
{
    m_grid->setRowCount(0);
    for (int i = 0; m_list && i < m_list->Count(); ++i)
        addRow(m_list->Item(i));
    m_grid->resizeColumnsToContents();
    bool anyNew = false;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        anyNew = anyNew || m_grid->item(r, lstAcctIsExist)->text() == No;
    if (anyNew)
        return exec();
    if (!Silent)
        plugmsg::Show(parentWidget(),
                      QStringLiteral("这个联网用户的所有账号都已经建立了。\n要更新账户余额，请点击“更新”。\n"
                                     "要下载交易记录，请点击“查看”，然后点击“下载交易记录”。"),
                      QStringLiteral("联网操作"), QMessageBox::Information);
    return 1;
}

// Looks at every row, existing and new, ignoring letter case. The row being edited is included, so
// its present name is reported as taken too; EditRow hands that name over separately as
// OriginalName.
bool TNewAcctDlg::NameExists(const QString &Name) const
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, lstAcctName)->text().compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TNewAcctDlg::RowIsExisting(const QString &Name) const
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, lstAcctName)->text().compare(Name, Qt::CaseInsensitive) == 0)
            return m_grid->item(r, lstAcctIsExist)->text() == Yes;
    return false;
}

void TNewAcctDlg::EditRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (m_grid->item(row, lstAcctIsExist)->text() == Yes) {
        plugmsg::Show(this, QStringLiteral("该联网账户已建立，不能进行修改！"), windowTitle(), QMessageBox::Information);
        return;
    }
    // Reads the grid at the moment of the call, so a use after the dialog sees the text as it
    // stands then.
    const auto cell = [this, row](int Col) { return m_grid->item(row, Col)->text(); };
    TNewAcctInfoDlg info(this, m_parse);
    info.edtAcctName->setText(cell(lstAcctName));
    info.edtClientNo->setText(cell(lstAcctClientNo));
    info.edtCardNum->setText(cell(lstCardNum));
    info.edtSubAccount->setText(cell(lstSubAccount));
    info.edtCurrName->setText(cell(lstAcctCurrName));
    info.edtEnAbbr->setText(cell(lstAcctCurrEnAbbr));
    Currency rate;
    Currency::parse(cell(lstAcctCurrRMBRate), rate);
    info.edtRmbPrice->setText(rate.toString(4));
    info.OriginalName = cell(lstAcctName);
    if (const INetBankAccount *acct = rowAccount(row))
        info.AcctKind = acct->GetAcctKind();
    // Decides whether the abbreviation and rate are taken over afterwards: for a currency the
    // parse knows, only the name is.
    const bool known = m_parse && m_parse->FindCurrency(cell(lstAcctCurrName), 0);
    info.SetCurrencyKnown(known);
    info.NameTaken = [this](const QString &Name) { return NameExists(Name); };
    if (info.exec() != QDialog::Accepted)
        return;
    // The name goes into both the cell and the account, so the two agree before NextStep runs.
    m_grid->item(row, lstAcctName)->setText(info.edtAcctName->text());
    if (INetBankAccount *acct = rowAccount(row))
        acct->SetAcctName(info.edtAcctName->text());
    if (known)
        return;
    // The abbreviation and rate belong to the currency and not to one account. If two rows are in
    // the same unknown currency, settings entered for one are copied to the other, so both carry
    // one rate.
    const QString currency = cell(lstAcctCurrName);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, lstAcctCurrName)->text() == currency) {
            m_grid->item(r, lstAcctCurrEnAbbr)->setText(info.edtEnAbbr->text().trimmed());
            m_grid->item(r, lstAcctCurrRMBRate)->setText(info.edtRmbPrice->text().trimmed());
        }
}

// Works in order: check all new rows, write all rows back, then confirm. The first problem stops
// it before any account is changed here, with the cursor placed on the offending name.
void TNewAcctDlg::NextStep()
{
    // Every new account needs a name of its own.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->item(r, lstAcctIsExist)->text() == Yes)
            continue;
        const QString name = m_grid->item(r, lstAcctName)->text().trimmed();
        QString problem;
        if (name.isEmpty())
            problem = QStringLiteral("请输入账户名称！");
        // Compares with existing rows as well as new ones, after trimming and ignoring case, so
        // "Card" and " card " clash. The loop ends as soon as a problem is set, which keeps the
        // first message.
        for (int o = 0; o < m_grid->rowCount() && problem.isEmpty(); ++o)
            if (o != r && m_grid->item(o, lstAcctName)->text().trimmed().compare(name, Qt::CaseInsensitive) == 0)
                problem = QStringLiteral("账户名称已存在！");
        // Asked only when the name has passed the checks above. A non-empty answer is the message
        // shown to the user, and an empty one lets the row through.
        if (const INetBankAccount *acct = rowAccount(r); problem.isEmpty() && acct)
            problem = AttachRefusal(m_parse, name, m_grid->item(r, lstAcctCurrName)->text(), acct->GetAcctKind());
        if (!problem.isEmpty()) {
            m_grid->setCurrentCell(r, lstAcctName);
            plugmsg::Show(this, problem, Caption, QMessageBox::Warning);
            return;
        }
    }
    // Existing accounts are written back too. The balance is read from its displayed text, so
    // moneyText has to keep producing a form that Currency::parse accepts.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (INetBankAccount *acct = rowAccount(r)) {
            acct->SetAcctName(m_grid->item(r, lstAcctName)->text().trimmed());
            Currency balance;
            Currency::parse(m_grid->item(r, lstAcctBala)->text(), balance);
            acct->SetBalance(balance);
            acct->SetCurrName(m_grid->item(r, lstAcctCurrName)->text());
        }
    hide();
    TNewAcctConfirmDlg confirm(parentWidget());
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        INetBankAccount *acct = rowAccount(r);
        if (!acct || m_grid->item(r, lstAcctIsExist)->text() == Yes)
            continue;
        // A name the parse already holds means the online account will be linked to that book
        // account, so it goes into the dialog's second grid; any other name is listed as a new
        // account. Rows already online are left out.
        confirm.AddLine(m_parse && m_parse->FindAcctNodeByName(acct->GetAcctName()), acct->GetAcctName(),
                        acct->GetCurrName(), acct->GetAcctTypeName(), moneyText(acct->GetBalance()));
    }
    const bool done = confirm.exec() == QDialog::Accepted;
    show();
    if (done)
        accept();
}

// Silent has to be set before Execute, which reads it. The dialog keeps only the pointers it is
// given, so the list and the parse must stay alive for the whole call. Names, balances and
// currencies chosen by the user come back through the account objects, the return value being the
// dialog's result code.
int RunNewAcctDialog(QWidget *Parent, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                     const QString &ClientNo, bool Silent)
{
    TNewAcctDlg dlg(Parent, AcctList, Parse, ClientNo);
    dlg.Silent = Silent;
    return dlg.Execute();
}
