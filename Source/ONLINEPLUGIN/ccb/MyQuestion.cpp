#include "MyQuestion.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMyQuestionForm::TMyQuestionForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("MyQuestionForm"));
    setWindowTitle(QStringLiteral("请回答您设定的登录提示问题"));
    setFixedSize(340, 133);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    lblQuestion->setTextFormat(Qt::PlainText);
    edtAnswer = new QLineEdit(this);
    edtAnswer->setObjectName(QStringLiteral("edtAnswer"));
    edtAnswer->setMaxLength(200);
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    btnGO = new QPushButton(QStringLiteral("确 定"), this);
    btnGO->setObjectName(QStringLiteral("btnGO"));
    btnGO->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnGO, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGO);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(edtAnswer);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
}

QString AskHintAnswer(const QString &Question, QWidget *Parent)
{
    TMyQuestionForm form(Parent);
    form.lblQuestion->setText(Question.left(500));
    return form.exec() == QDialog::Accepted ? form.edtAnswer->text() : QString();
}
