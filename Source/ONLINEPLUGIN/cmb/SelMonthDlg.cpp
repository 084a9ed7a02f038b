/*
 * Builds a small fixed-size picker, a drop-down in a group box above a confirm and a cancel
 * button. The constructor leaves the drop-down empty, so the entries have to be put in from
 * outside through the public cbMonth.
 */
#include "SelMonthDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSelMonthForm::TSelMonthForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelMonthForm"));
    setWindowTitle(QStringLiteral("招行联网数据更新"));
    setFixedSize(247, 122);
    auto *group = new QGroupBox(QStringLiteral(" 请选择下载交易的月份"), this);
    cbMonth = new QComboBox(group);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    cbMonth->setEditable(false);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(cbMonth);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(RzBitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The buttons only end the dialog with a result code; the selection stays in cbMonth and is
    // read there after an accept.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}
