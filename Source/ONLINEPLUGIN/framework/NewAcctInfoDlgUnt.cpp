/*
 * Builds a form of public line edits that the caller fills beforehand and reads once the dialog
 * has closed. The OK button goes through CheckAndAccept, which tests the entries in turn and stops
 * at the first that fails, leaving the focus on it. AttachToExisting only puts a name into the
 * name field, so a chosen book account has to pass the same tests as a typed one. OriginalName,
 * AcctKind and NameTaken are read during this work and must be set before the user can act.
 */
#include "NewAcctInfoDlgUnt.h"

#include "AttachAcctDlgUnt.h"
#include "Currency.h"
#include "PluginMsg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TNewAcctInfoDlg::TNewAcctInfoDlg(QWidget *Parent, const TSysInfoParse *Parse) : QDialog(Parent), m_parse(Parse)
{
    setObjectName(QStringLiteral("TNewAcctInfoDlg"));
    setWindowTitle(QStringLiteral("账户属性设置"));
    const auto edit = [this](const char *Name, bool ReadOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(Name));
        e->setReadOnly(ReadOnly);
        return e;
    };
    edtAcctName = edit("edtAcctName", false);
    edtAcctName->setMaxLength(50);
    edtClientNo = edit("edtClientNo", true);
    edtCardNum = edit("edtCardNum", true);
    edtSubAccount = edit("edtSubAccount", true);
    edtCurrName = edit("edtCurrName", true);
    edtEnAbbr = edit("edtEnAbbr", false);
    edtEnAbbr->setMaxLength(20);
    // Letters typed into the abbreviation are capitals.
    connect(edtEnAbbr, &QLineEdit::textEdited, this, [this](const QString &Text) {
        QString upper = Text;
        for (QChar &c : upper)
            if (c.unicode() >= 32 && c.unicode() <= 124)
                c = c.toUpper();
        // setText moves the cursor to the end, so its position is taken first and put back after.
        // Capitals replace letters one for one, which keeps that position valid. setText does not
        // emit textEdited, so this handler does not call itself.
        if (upper != Text) {
            const int pos = edtEnAbbr->cursorPosition();
            edtEnAbbr->setText(upper);
            edtEnAbbr->setCursorPosition(pos);
        }
    });
    edtRmbPrice = edit("edtRmbPrice", false);
    // The pattern limits only the shape while typing: "123.4567" can be entered, a fifth decimal
    // cannot. An empty text, "." and "0" match it too, which is why CheckAndAccept tests the value
    // again.
    edtRmbPrice->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,4})?")), edtRmbPrice));
    edtRmbPrice->setText(QStringLiteral("1.0000"));

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账户名称："), edtAcctName);
    form->addRow(QStringLiteral("客户号："), edtClientNo);
    form->addRow(QStringLiteral("注册卡号："), edtCardNum);
    form->addRow(QStringLiteral("下挂账号："), edtSubAccount);
    layout->addLayout(form);
    auto *group = new QGroupBox(QStringLiteral("本币币种"), this);
    auto *currency = new QFormLayout(group);
    currency->addRow(QStringLiteral("币种名称："), edtCurrName);
    currency->addRow(QStringLiteral("英文缩写："), edtEnAbbr);
    currency->addRow(QStringLiteral("对人民币汇率："), edtRmbPrice);
    layout->addWidget(group);
    lblAttach = new QLabel(QStringLiteral("<a href=\"attach\">关联到一个现有的账户</a>"), this);
    lblAttach->setObjectName(QStringLiteral("lblAttach"));
    lblAttach->setToolTip(QStringLiteral("选择一个现有的账户与之关联，可以不必创建新的账户，而使现有的账户成为联网账户。\n"
                                         "如果现有账户已经是联网账户，则它的联网账号将被新的取代。\n"
                                         "您也可以直接输入一个现有账户名来关联现有账户。"));
    connect(lblAttach, &QLabel::linkActivated, this, [this] { AttachToExisting(); });
    layout->addWidget(lblAttach);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确 定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewAcctInfoDlg::CheckAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(380, 0);
}

// The read-only state of the rate is more than looks: CheckAndAccept reads it and leaves out the
// rate test while it is set.
void TNewAcctInfoDlg::SetCurrencyKnown(bool Known)
{
    edtEnAbbr->setReadOnly(Known);
    edtRmbPrice->setReadOnly(Known);
}

void TNewAcctInfoDlg::CheckAndAccept()
{
    const auto refuse = [this](const QString &Text, QLineEdit *Focus) {
        plugmsg::Show(this, Text, QStringLiteral("联网建帐"), QMessageBox::Warning);
        Focus->setFocus();
    };
    const QString name = edtAcctName->text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入账户名称！"), edtAcctName);
    // With the OriginalName "Card A", an entry of "card a" skips the lookup, while "Card B" is
    // passed to NameTaken. When no NameTaken function is set, other rows are not considered.
    if (name.compare(OriginalName, Qt::CaseInsensitive) != 0 && NameTaken && NameTaken(name))
        return refuse(QStringLiteral("账户名称已存在！"), edtAcctName);
    // A typed name of a book account joins that account: only one that can take this statement.
    if (const QString refusal = AttachRefusal(m_parse, name, edtCurrName->text(), AcctKind); !refusal.isEmpty())
        return refuse(refusal, edtAcctName);
    if (edtEnAbbr->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入本币的英文缩写！"), edtEnAbbr);
    // The parsed rate serves the test alone and the text stays as typed. "0.0000" parses but is
    // refused, as raw must be above zero.
    Currency rate;
    if (!edtRmbPrice->isReadOnly() && (!Currency::parse(edtRmbPrice->text().trimmed(), rate) || rate.raw <= 0))
        return refuse(QStringLiteral("请输入正确的对人民币汇率！"), edtRmbPrice);
    // The caller reads the field and not the local name, so the trimmed text that passed the tests
    // goes back before the dialog closes.
    edtAcctName->setText(name);
    accept();
}

void TNewAcctInfoDlg::AttachToExisting()
{
    // An empty answer means that no account was chosen, and the name typed so far stays.
    const QString name = ChooseExistingAcct(this, m_parse, edtCurrName->text(), AcctKind);
    if (!name.isEmpty())
        edtAcctName->setText(name);
}
