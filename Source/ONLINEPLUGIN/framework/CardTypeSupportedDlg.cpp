/*
 * Builds and shows a box that lists card types above a fixed notice and the support's phone and
 * e-mail. The constructor lays out the widgets but leaves the list empty; ShowCardTypes fills it
 * through the public lbCardTypes and then stays in exec() until the user closes the box.
 */
#include "CardTypeSupportedDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TCardTypeSupportedForm::TCardTypeSupportedForm(QWidget *Parent, const QString &Phone, const QString &Email) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TCardTypeSupportedForm"));
    setWindowTitle(QStringLiteral("插件使用说明"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("该插件目前支持的卡类型有"), this);
    auto *inner = new QVBoxLayout(group);
    lbCardTypes = new QListWidget(group);
    lbCardTypes->setObjectName(QStringLiteral("lbCardTypes"));
    inner->addWidget(lbCardTypes);
    layout->addWidget(group);
    // One running text cut into five pieces, some of them in the middle of a word, so they must
    // keep this order to read on from label to label.
    for (const char16_t *line : {u"如果您使用的卡不是以上的卡，有可能在使用中遇", u"见问题，例如无法获取账号，或者下载数据不成功",
                                 u"等等。如果出现这样的问题，欢迎您和Tovrin公司联", u"系。在您协助我们解决了问题后，我们会准备一份",
                                 u"精美的小礼品送上。"}) {
        auto *label = new QLabel(QString::fromUtf16(line), this);
        label->setStyleSheet(QStringLiteral("color: blue"));
        layout->addWidget(label);
    }
    layout->addWidget(new QLabel(QStringLiteral("联系方式"), this));
    auto *contact = new QFormLayout;
    auto *phone = new QLabel(Phone, this);
    phone->setObjectName(QStringLiteral("lblPhone"));
    auto *email = new QLineEdit(Email, this);
    email->setObjectName(QStringLiteral("edtEmail"));
    // Read-only still lets the user select and copy the address.
    email->setReadOnly(true);
    contact->addRow(QStringLiteral("电话："), phone);
    contact->addRow(QStringLiteral("电子邮件："), email);
    layout->addLayout(contact);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确 定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void ShowCardTypes(QWidget *Parent, const QStringList &Names, const QString &Phone, const QString &Email)
{
    // On the stack, so the form and the widgets it owns are gone when the function returns; exec()
    // blocks, which keeps the form alive while it is shown.
    TCardTypeSupportedForm form(Parent, Phone, Email);
    form.lbCardTypes->addItems(Names);
    form.exec();
}
