// The login dialog, the hint question, the bank form's download list and its start hint, offscreen.
#include "BalloonHint.h"
#include "EventWait.h"
#include "HaspelFixture.h"
#include "TestEnv.h"
#include "LoginDlgUnt.h"
#include "MyQuestion.h"
#include "ResultXmlUnt.h"
#include "WebMainFm.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace haspeldialogs_test {
namespace {

using namespace haspeltest;

class HaspelDialogsTest : public HaspelTest
{
protected:
    // Runs Act on the next modal window.
    void onModal(std::function<void(QWidget *)> Act)
    {
        QTimer::singleShot(0, [Act] {
            if (QWidget *w = QApplication::activeModalWidget())
                Act(w);
        });
    }
    void grab(QWidget &W, const char *Name)
    {
        W.show();
        QApplication::processEvents();
        const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
        if (!out.isEmpty())
            W.grab().save(out + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png"));
        EXPECT_FALSE(W.grab().isNull());
        W.hide();
    }
};

TEST_F(HaspelDialogsTest, EncodeUrlTextKeepsLettersDigitsAndDoubleByteCharacters)
{
    const QByteArray han = gbk::encode(QStringLiteral("建"));
    const struct
    {
        QByteArray in, out;
    } cases[] = {{"aZ09", "aZ09"}, {" ", "%20"}, {"/", "%2f"}, {"@", "%40"}, {"~", "%7e"},
                 {"a b", "a%20b"}, {han, han}, {"\x01", "\x01"}, {"[`{", "%5b%60%7b"}};
    for (const auto &c : cases)
        EXPECT_EQ(EncodeUrlText(c.in), c.out) << c.in.constData();
}

TEST_F(HaspelDialogsTest, LoginChecksEachFieldInOrderAndKeepsTheDialogOpen)
{
    TLoginDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(dlg.edtPass->echoMode(), QLineEdit::Password);
    const struct
    {
        const char *name, *pass, *code;
        const char16_t *message;
        const char *focus;
    } cases[] = {{" ", "p", "c", u"请输入用户号！", "edtName"},
                 {"n", "  ", "c", u"请输入登录密码！", "edtPass"},
                 {"n", "p", " ", u"请输入附加码！", "edtAddPass"}};
    for (const auto &c : cases) {
        boxes.clear();
        dlg.edtName->setText(QLatin1String(c.name));
        dlg.edtPass->setText(QLatin1String(c.pass));
        dlg.edtAddPass->setText(QLatin1String(c.code));
        EXPECT_FALSE(dlg.CheckLoginInput());
        EXPECT_EQ(boxes, QStringList{QString::fromUtf16(c.message)});
        EXPECT_EQ(dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString(), QLatin1String(c.focus));
    }
    dlg.edtAddPass->setText(QStringLiteral("ab12"));
    EXPECT_TRUE(dlg.CheckLoginInput());
}

TEST_F(HaspelDialogsTest, ShowLoginDialogHandsBackWhatWasTypedAlsoOnCancel)
{
    QString user = UserNo, pass = QStringLiteral("old"), code;
    onModal([](QWidget *W) {
        auto *dlg = qobject_cast<TLoginDlg *>(W);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->ImgFjm->pixmap().isNull());
        EXPECT_EQ(dlg->edtPass->text(), QStringLiteral("old"));
        EXPECT_TRUE(dlg->edtAddPass->text().isEmpty());
        dlg->edtPass->setText(QStringLiteral("new"));
        dlg->edtAddPass->setText(QStringLiteral("x9"));
        dlg->btnCancel->click();
    });
    EXPECT_FALSE(ShowLoginDialog(user, pass, code, dir.filePath(QStringLiteral("missing.gif"))));
    EXPECT_EQ(pass, QStringLiteral("new"));
    EXPECT_EQ(code, QStringLiteral("x9"));

    // A picture file is shown; a damaged one leaves the picture empty.
    const QString picture = dir.filePath(QStringLiteral("v.gif"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picture, "PNG"));
    TLoginDlg dlg;
    dlg.LoadVerifyImage(picture);
    EXPECT_FALSE(dlg.ImgFjm->pixmap().isNull());
    testenv::writeAll(picture, "GIF89a broken");
    dlg.LoadVerifyImage(picture);
    EXPECT_TRUE(dlg.ImgFjm->pixmap().isNull());
    dlg.edtName->setText(UserNo);
    dlg.LoadVerifyImage(dir.filePath(QStringLiteral("none")));
    img.save(picture, "PNG");
    dlg.LoadVerifyImage(picture);
    grab(dlg, "LoginDlg");
}

TEST_F(HaspelDialogsTest, HintAnswerAsTypedOrEmptyOnCancel)
{
    onModal([](QWidget *W) {
        auto *form = qobject_cast<TMyQuestionForm *>(W);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lblQuestion->text(), QStringLiteral("您的小学叫什么？"));
        form->edtAnswer->setText(QStringLiteral("   "));
        form->btnGO->click();
    });
    EXPECT_EQ(AskHintAnswer(QStringLiteral("您的小学叫什么？")), QStringLiteral("   "));
    onModal([](QWidget *W) {
        auto *form = qobject_cast<TMyQuestionForm *>(W);
        ASSERT_NE(form, nullptr);
        form->edtAnswer->setText(QStringLiteral("答案"));
        form->btnCancel->click();
    });
    EXPECT_TRUE(AskHintAnswer(QStringLiteral("?")).isEmpty());
    TMyQuestionForm form;
    form.lblQuestion->setText(QStringLiteral("您的小学叫什么？"));
    grab(form, "MyQuestionForm");
}

TEST_F(HaspelDialogsTest, DownloadListTakesTheUsersOnlineAccountsOfTheRequest)
{
    SysInfo info;
    TResultXml result;
    const struct
    {
        const char16_t *acctNo, *acctName;
        QStringList expected;
    } cases[] = {
        {u"", u"", {QStringLiteral("4367420011112222"), QStringLiteral("4367420033334444")}},
        {u"4367420011112222,\"4367420033334444\"", u"", {QStringLiteral("4367420011112222"), QStringLiteral("4367420033334444")}},
        {u"4367420033334444", u"", {QStringLiteral("4367420033334444")}},
        {u"", u"建行工资卡", {QStringLiteral("4367420011112222")}},
        {u"4367420099998888", u"", {}},
        {u"4367420077776666", u"", {}},
    };
    for (const auto &c : cases) {
        TWebMainFm form(nullptr, info.parse.get(), &result, 4, UserNo);
        form.BuildDownloadList(QString::fromUtf16(c.acctNo), QString::fromUtf16(c.acctName));
        QStringList got;
        for (const RDownAcctInfo &d : form.DownloadList())
            got.append(d.AcctNo);
        EXPECT_EQ(got, c.expected) << QString::fromUtf16(c.acctNo).toStdString();
    }
    TWebMainFm form(nullptr, info.parse.get(), &result, 4, UserNo);
    form.BuildDownloadList(QString(), QString());
    EXPECT_EQ(form.DownloadList().value(0).LastDown, jetdate::encodeDate(2006, 3, 1));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("中国建设银行网银"));
    EXPECT_EQ(form.btnGO->text(), QStringLiteral("开 始"));
    grab(form, "WebMainFm");
}

TEST_F(HaspelDialogsTest, ProgressTextsAndExitBeforeStarting)
{
    SysInfo info;
    TResultXml result;
    TWebMainFm form(nullptr, info.parse.get(), &result, 1, UserNo);
    emit form.ProgressText(QStringLiteral("取得账户列表"));
    EXPECT_EQ(form.lbInfo->text(), QStringLiteral("正在取得账户列表,请稍等..."));
    // An account number of the bank in a progress text is shown as it came, never as markup.
    EXPECT_EQ(form.lbInfo->textFormat(), Qt::PlainText);
    // A shipped plug-in's window calls itself no test version.
    for (const QLabel *l : form.findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("测试版"))) << l->text().toStdString();
    form.show();
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(form.User().Cancelled);
}

TEST_F(HaspelDialogsTest, TheStartHintOnlyWhileStartWasNotPressed)
{
    SysInfo info;
    TResultXml result;
    for (const bool pressed : {false, true}) {
        TWebMainFm form(nullptr, info.parse.get(), &result, 1, UserNo);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(testwait::waitFor([&] { return QApplication::activeWindow() == &form; }));
        form.btnGO->setEnabled(!pressed);
        form.tmStart.start(1);
        ASSERT_TRUE(testwait::waitFor([&] { return !form.tmStart.isActive(); }));
        auto *balloon = form.findChild<TBalloonHintWindow *>();
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->Shown(), !pressed);
        form.hide();
    }
}

} // namespace
} // namespace haspeldialogs_test
