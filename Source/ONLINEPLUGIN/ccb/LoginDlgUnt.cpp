#include "LoginDlgUnt.h"

#include "PluginMsg.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Bounds on what the user types and on the picture the bank sends.
constexpr int MaxField = 64;
constexpr qint64 MaxPicture = 512 * 1024;
} // namespace

TLoginDlg::TLoginDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("LoginDlg"));
    setWindowTitle(QStringLiteral("登录"));
    setFixedSize(310, 190);
    RzGroupBox1 = new QGroupBox(QStringLiteral(" 客户登录 "), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *label1 = new QLabel(QStringLiteral("证件号码"), RzGroupBox1);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("登录密码"), RzGroupBox1);
    label2->setObjectName(QStringLiteral("Label2"));
    auto *label3 = new QLabel(QStringLiteral("附加码"), RzGroupBox1);
    label3->setObjectName(QStringLiteral("Label3"));
    edtName = new QLineEdit(RzGroupBox1);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtPass = new QLineEdit(RzGroupBox1);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    edtAddPass = new QLineEdit(RzGroupBox1);
    edtAddPass->setObjectName(QStringLiteral("edtAddPass"));
    for (QLineEdit *e : {edtName, edtPass, edtAddPass})
        e->setMaxLength(MaxField);
    ImgFjm = new QLabel(RzGroupBox1);
    ImgFjm->setObjectName(QStringLiteral("ImgFjm"));
    ImgFjm->setFixedSize(60, 30);
    ImgFjm->setScaledContents(true);
    ImgFjm->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(RzGroupBox1);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(edtPass, 1, 1, 1, 2);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(edtAddPass, 2, 1);
    grid->addWidget(ImgFjm, 2, 2);
    btnOk = new QPushButton(QStringLiteral("确 定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TLoginDlg::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzGroupBox1);
    layout->addLayout(buttons);
}

bool TLoginDlg::CheckLoginInput()
{
    const struct
    {
        QLineEdit *edit;
        const char16_t *message;
    } checks[] = {{edtName, u"请输入用户号！"}, {edtPass, u"请输入登录密码！"}, {edtAddPass, u"请输入附加码！"}};
    for (const auto &c : checks)
        if (c.edit->text().trimmed().isEmpty()) {
            plugmsg::Show(this, QString::fromUtf16(c.message), windowTitle(), QMessageBox::Information);
            c.edit->setFocus();
            return false;
        }
    return true;
}

void TLoginDlg::btnOkClick()
{
    if (CheckLoginInput())
        accept();
}

void TLoginDlg::LoadVerifyImage(const QString &FileName)
{
    ImgFjm->clear();
    QFile file(FileName);
    if (FileName.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxPicture)
        return;
    QImageReader reader(&file);
    reader.setAllocationLimit(16);
    const QImage image = reader.read();
    if (!image.isNull())
        ImgFjm->setPixmap(QPixmap::fromImage(image));
}

bool ShowLoginDialog(QString &UserNo, QString &Password, QString &VerifyCode, const QString &ImageFile, QWidget *Parent)
{
    TLoginDlg dlg(Parent);
    dlg.LoadVerifyImage(ImageFile);
    dlg.edtName->setText(UserNo);
    dlg.edtPass->setText(Password);
    dlg.edtAddPass->clear();
    const bool ok = dlg.exec() == QDialog::Accepted;
    UserNo = dlg.edtName->text();
    Password = dlg.edtPass->text();
    VerifyCode = dlg.edtAddPass->text();
    dlg.edtPass->clear();
    return ok;
}

QByteArray EncodeUrlText(const QByteArray &Text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    for (const char ch : Text) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 0x20 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E)) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else
            out += ch;
    }
    return out;
}
