/*
 * Keeps a four-tab copy of the bank's login fields and maps a tab's index to the login letter, and
 * that letter to the page's field name. The online window fills it while polling the login page:
 * option lists and their selected entries, then the number and the verify image. The number and
 * the image go to all four tabs, so a later switch of tab loses neither. The tab order is the
 * common key: the letter mapping and the number lookup both rely on it.
 */
#include "LoginFrm.h"

#include "BrowserHelpers.h"
#include "LogUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

namespace cmb {

QString LoginTypeLetter(int TabIndex)
{
    switch (TabIndex) {
    // The letters cross the widget suffixes: the credit card tab gives "C" though its widgets end
    // in _B, and the passbook tab gives "B" though its widgets end in _C.
    case 1:
        return QStringLiteral("C");
    case 2:
        return QStringLiteral("B");
    case 3:
        return QStringLiteral("D");
    default:
        return QStringLiteral("A");
    }
}

QString LoginNumberField(const QString &Letter)
{
    if (Letter == QLatin1String("C"))
        return QStringLiteral("IdNo_Ctrl");
    if (Letter == QLatin1String("B"))
        return QStringLiteral("BookNo_Ctrl");
    if (Letter == QLatin1String("D"))
        return QStringLiteral("NetBankUser_Ctrl");
    return QStringLiteral("DebitCardNo_Ctrl");
}

} // namespace cmb

namespace {

QLineEdit *edit(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setMaxLength(64);
    return e;
}

QComboBox *combo(QWidget *Parent, const char *Name)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

QLabel *image(QWidget *Parent, const char *Name)
{
    auto *l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    return l;
}

// Picks the first entry equal to Text without regard to case; with no match the current entry
// stays, so the list has to be filled before this is called.
void selectText(QComboBox *Box, const QString &Text)
{
    for (int i = 0; i < Box->count(); ++i)
        if (Box->itemText(i).compare(Text, Qt::CaseInsensitive) == 0) {
            Box->setCurrentIndex(i);
            return;
        }
}

void fill(QComboBox *Box, const QStringList &Texts)
{
    // The login page poll may fill the same list several times before it succeeds; without
    // clearing, the entries would pile up.
    Box->clear();
    for (const QString &t : Texts.mid(0, 500))
        Box->addItem(t.left(64));
}

} // namespace

TFrmLogin::TFrmLogin(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("招行网银登录"));
    pcLoginTypes = new QTabWidget(this);
    pcLoginTypes->setObjectName(QStringLiteral("pcLoginTypes"));
    // The order of the sheet calls fixes the tab indexes, from 0 for the debit card to 3 for the
    // user name. The online window's own tabs use the same order, and the index is copied from
    // there.
    const auto sheet = [&](const char *Name, const QString &Caption) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(Name));
        pcLoginTypes->addTab(w, Caption);
        return new QFormLayout(w);
    };
    QFormLayout *a = sheet("tsDebitCard", QStringLiteral("一卡通"));
    a->addRow(QStringLiteral("开 户 地："), cmbBranch_A = combo(this, "cmbBranch_A"));
    a->addRow(QStringLiteral("卡　　号："), edtCardNum_A = edit(this, "edtCardNum_A"));
    a->addRow(QStringLiteral("附 加 码："), imgVerifyCode_A = image(this, "imgVerifyCode_A"));
    QFormLayout *b = sheet("tsCreditCard", QStringLiteral("信用卡"));
    b->addRow(QStringLiteral("卡片类型："), cmbCreditCardType_B = combo(this, "cmbCreditCardType_B"));
    b->addRow(QStringLiteral("证件类型："), cmbIDType_B = combo(this, "cmbIDType_B"));
    b->addRow(QStringLiteral("卡　　号："), edtCardNum_B = edit(this, "edtCardNum_B"));
    b->addRow(QStringLiteral("附 加 码："), imgVerifyCode_B = image(this, "imgVerifyCode_B"));
    QFormLayout *c = sheet("tsBook", QStringLiteral("存折"));
    c->addRow(QStringLiteral("开 户 地："), cmbBranch_C = combo(this, "cmbBranch_C"));
    c->addRow(QStringLiteral("存折账号："), edtCardNum_C = edit(this, "edtCardNum_C"));
    c->addRow(QStringLiteral("附 加 码："), imgVerifyCode_C = image(this, "imgVerifyCode_C"));
    QFormLayout *d = sheet("tsUser", QStringLiteral("一网通用户"));
    d->addRow(QStringLiteral("登 录 名："), edtCardNum_D = edit(this, "edtCardNum_D"));
    d->addRow(QStringLiteral("附 加 码："), imgVerifyCode_D = image(this, "imgVerifyCode_D"));
}

void TFrmLogin::SetBranches(const QStringList &Texts)
{
    fill(cmbBranch_A, Texts);
    fill(cmbBranch_C, Texts);
}

void TFrmLogin::SetCreditCardTypes(const QStringList &Texts) { fill(cmbCreditCardType_B, Texts); }
void TFrmLogin::SetIdTypes(const QStringList &Texts) { fill(cmbIDType_B, Texts); }

void TFrmLogin::SelectBranch(const QString &Text)
{
    selectText(cmbBranch_A, Text);
    selectText(cmbBranch_C, Text);
}

void TFrmLogin::SelectCreditCardType(const QString &Text) { selectText(cmbCreditCardType_B, Text); }
void TFrmLogin::SelectIdType(const QString &Text) { selectText(cmbIDType_B, Text); }

// Writes all four edits, so GetCardNumber gives the same number whichever tab is active; each edit
// keeps at most 64 characters.
void TFrmLogin::SetCardNumber(const QString &Text)
{
    for (QLineEdit *e : {edtCardNum_A, edtCardNum_B, edtCardNum_C, edtCardNum_D})
        e->setText(Text);
}

QString TFrmLogin::GetCardNumber() const
{
    // Listed in tab order, since the tab index picks the edit: index 2 reads the passbook's. With
    // no current tab (-1) the first edit is read.
    const QLineEdit *edits[] = {edtCardNum_A, edtCardNum_B, edtCardNum_C, edtCardNum_D};
    const int i = pcLoginTypes->currentIndex();
    return edits[i >= 0 && i < 4 ? i : 0]->text();
}

QString TFrmLogin::CurrentLoginTypeCode() const { return cmb::LoginTypeLetter(pcLoginTypes->currentIndex()); }

// The first img of that name decides the result: if its capture fails, false is returned at once
// and the login page poll tries again later. PageDocument is set even then.
bool TFrmLogin::CaptureVerifyImage(IHtmlDom &Dom, THtmlNode Document)
{
    PageDocument = Document;
    for (THtmlNode e : Dom.ElementsByName(Document, QStringLiteral("ImgExtraPwd"))) {
        if (Dom.TagName(e) != QLatin1String("img"))
            continue;
        pluglog::Log(QStringLiteral("capture htmlimg"));
        QImage picture;
        if (!CaptureImage(Dom, e, picture))
            return false;
        pluglog::Log(QStringLiteral("capture htmlimg succeeded"));
        SetVerifyImage(picture);
        return true;
    }
    return false;
}

void TFrmLogin::SetVerifyImage(const QImage &Picture)
{
    const QPixmap pixmap = QPixmap::fromImage(Picture);
    for (QLabel *l : {imgVerifyCode_A, imgVerifyCode_B, imgVerifyCode_C, imgVerifyCode_D})
        l->setPixmap(pixmap);
}
