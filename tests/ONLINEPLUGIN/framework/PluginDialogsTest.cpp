// The account-mapping dialogs, the date-range and card-type dialogs and the balloon tip, offscreen.
#include "AttachAcctDlgUnt.h"
#include "BalloonHint.h"
#include "CardTypeSupportedDlg.h"
#include "EventWait.h"
#include "ExchangeXml.h"
#include "LogUtils.h"
#include "NetBankAccount.h"
#include "NewAcctConfirmDlgUnt.h"
#include "NewAcctDlgUnt.h"
#include "NewAcctInfoDlgUnt.h"
#include "PluginIdentity.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SelDataRangeDlg.h"
#include "SysInfoUnt.h"

#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace plugdialogs_test {
namespace {

// Drives the plug-in's dialogs without a user. A modal window blocks its caller, so a test first
// queues a step with onModal and then opens the window; the step runs inside that window's event
// loop, fills fields, calls the handlers and closes it. The fixture's hook replaces message boxes
// by a record of their texts, which is how refusals are observed. The account dialogs compare the
// book parsed in SetUp with the online accounts made by add, whose kind a test can set.
class Acct : public TNetBankAccount
{
public:
    QString GetAcctNo() const override { return CardNo; }
    bool FillResultAcct(TResultAcctInfo &) const override { return true; }
    int GetAcctKind() const override { return Kind; }
    int Kind = 0;
};

// Saves a picture of a window when LARKSPEND_GRAB_DIR names a folder.
void grab(QWidget *W, const char *Name)
{
    const QString folder = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    // QWidget::grab also renders a widget that has not been shown, so a dialog can be pictured
    // without running it.
    if (!folder.isEmpty())
        W->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(Name) + QStringLiteral(".png"));
}

// Runs Step on the next modal window once it is shown.
void onModal(std::function<void(QWidget *)> Step)
{
    // The timer fires once an event loop runs, normally the one of the window opened next, so this
    // is called before opening it. A step that queues another must open its window right after,
    // because until then the outer window is still the active modal one. Step is copied, but what
    // it captures by reference has to live until it has run.
    QTimer::singleShot(0, [Step] {
        QWidget *modal = nullptr;
        testwait::waitFor([&modal] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
        // If no window comes up, the step is skipped without a failure; a test that depends on it
        // needs a result only the step can produce.
        if (modal)
            Step(modal);
    });
}

class PluginDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        plugid::SetId(4);
        // No box is opened while the hook is set; each question is answered with OK at once. The
        // hook captures this, so it must be removed before the fixture goes.
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &Caption, QMessageBox::Icon,
                                QMessageBox::StandardButtons) {
            messages << Text;
            captions << Caption;
            return QMessageBox::Ok;
        });
        // Types 1, 2 and 3 are cash, current and credit card accounts. Only 工资卡 is online under
        // the plug-in's id 4. 欧元 is missing from the currency list, which makes it a new currency
        // in the tests below.
        ASSERT_TRUE(doc.FromText(QStringLiteral(
            "<SysInfo><AcctList>"
            "<AcctInfo Name=\"工资卡\" Type=\"2\" AcctNo=\"CARD1\" InstID=\"4\" CurrName=\"人民币\" IsOnline=\"True\"/>"
            "<AcctInfo Name=\"美元卡\" Type=\"2\" AcctNo=\"X1\" InstID=\"1\" CurrName=\"美元\" Descri=\"出差\"/>"
            "<AcctInfo Name=\"美元现金\" Type=\"1\" CurrName=\"美元\"/>"
            "<AcctInfo Name=\"港币\" Type=\"2\" CurrName=\"港元\"/>"
            "<AcctInfo Name=\"家用信用卡\" Type=\"3\" CurrName=\"人民币\"/>"
            "<AcctInfo Name=\"零钱\" Type=\"1\" CurrName=\"人民币\"/>"
            "</AcctList><CurrList><Currency CNNAME=\"人民币\" ENABBR=\"RMB\" RMBPRICE=\"1\" CASHORBILL=\"0\"/>"
            "<Currency CNNAME=\"美元\" ENABBR=\"USD\" RMBPRICE=\"8.02\" CASHORBILL=\"0\"/></CurrList></SysInfo>")));
        parse = std::make_unique<TSysInfoParse>(&doc);
        parse->ParseAll();
    }
    void TearDown() override
    {
        plugmsg::SetHook({});
        plugid::SetId(0);
        pluglog::SetLogFolder(QString());
    }
    // The list owns the account; the returned pointer is good until the list is cleared.
    TNetBankAccount *add(const QString &Card, const QString &CurrName, Currency Balance = Currency())
    {
        TNetBankAccount *a = accounts.Add();
        a->CardNo = Card;
        a->SetCurrName(CurrName);
        a->AcctTypeName = QStringLiteral("活期");
        a->Balance = Balance;
        return a;
    }
    QTemporaryDir dir;
    TXmlDocument doc;
    // Works on doc through a pointer. Members are destroyed in reverse order, so doc has to stay
    // declared above it.
    std::unique_ptr<TSysInfoParse> parse;
    TNetBankAccountList accounts{[] { return std::make_unique<Acct>(); }};
    QStringList messages, captions;
};

TEST_F(PluginDialogsTest, AllAccountsKnownShowNoDialog)
{
    add(QStringLiteral("card1"), QStringLiteral("人民币"));
    for (const bool silent : {false, true}) {
        // Only messages is cleared. The caption of the first, not silent, pass stays in captions
        // for the check after the loop.
        messages.clear();
        // No step is queued here: a dialog that opened after all would wait for input and stall
        // the test.
        EXPECT_EQ(RunNewAcctDialog(nullptr, &accounts, parse.get(), QStringLiteral("C01"), silent), 1);
        EXPECT_EQ(messages.size(), silent ? 0 : 1);
    }
    EXPECT_EQ(captions.value(0), QStringLiteral("联网操作"));
    EXPECT_TRUE(messages.isEmpty());
    // The number card1 found CARD1 in the book, and the account took that name.
    EXPECT_EQ(accounts.Items(0)->AcctName, QStringLiteral("工资卡"));
    // The log names the account by its last digits only.
    QFile trace(pluglog::TracePath());
    EXPECT_FALSE(trace.exists() && trace.open(QIODevice::ReadOnly) && trace.readAll().contains("card1"));
}

TEST_F(PluginDialogsTest, NewAccountsAreNamedCheckedAndConfirmed)
{
    add(QStringLiteral("card1"), QStringLiteral("人民币"), Currency::fromUnits(10));
    // 现汇 and 现钞 both reduce to 欧元, so rows 1 and 2 share one new currency.
    add(QStringLiteral("N2"), QStringLiteral("欧元现汇"), Currency::fromUnits(20));
    add(QStringLiteral("N3"), QStringLiteral("欧元现钞"), Currency::fromUnits(30));
    TNewAcctDlg dlg(nullptr, &accounts, parse.get(), QStringLiteral("C01"));
    // Set only in the confirmation window, which proves that the innermost step was reached.
    bool checked = false;
    // Runs inside dlg.Execute() further down, while that call blocks.
    onModal([&](QWidget *Modal) {
        ASSERT_EQ(Modal, &dlg);
        QTableWidget *grid = dlg.findChild<QTableWidget *>(QStringLiteral("lstAcct"));
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(0, TNewAcctDlg::lstAcctIsExist)->text(), QStringLiteral("是"));
        EXPECT_EQ(grid->item(1, TNewAcctDlg::lstAcctIsExist)->text(), QStringLiteral("否"));
        // A new account is first offered its card number as its name, and a currency without a
        // known abbreviation shows its Chinese name in that column.
        EXPECT_EQ(grid->item(1, TNewAcctDlg::lstAcctName)->text(), QStringLiteral("N2"));
        EXPECT_EQ(grid->item(1, TNewAcctDlg::lstAcctCurrEnAbbr)->text(), QStringLiteral("欧元"));
        grab(&dlg, "TNewAcctDlg");
        // A row already in the book cannot be edited.
        grid->setCurrentCell(0, 1);
        dlg.EditRow();
        EXPECT_EQ(messages.value(0), QStringLiteral("该联网账户已建立，不能进行修改！"));

        // Row 2: another row's name is refused, its own name in other letter case accepted; the
        // abbreviation of the new currency goes to every row of that currency.
        grid->setCurrentCell(1, 1);
        onModal([&](QWidget *Info) {
            auto *info = qobject_cast<TNewAcctInfoDlg *>(Info);
            ASSERT_NE(info, nullptr);
            // The book does not know 欧元, so its abbreviation and rate can be entered here.
            EXPECT_FALSE(info->edtEnAbbr->isReadOnly());
            grab(info, "TNewAcctInfoDlg");
            // The name belongs to row 0. A refusal leaves the window open, so the following
            // attempts go on in the same one.
            info->edtAcctName->setText(QStringLiteral("工资卡"));
            info->CheckAndAccept();
            EXPECT_EQ(messages.last(), QStringLiteral("账户名称已存在！"));
            EXPECT_TRUE(info->isVisible());
            // A name of blanks alone counts as empty.
            info->edtAcctName->setText(QStringLiteral(" "));
            info->CheckAndAccept();
            EXPECT_EQ(messages.last(), QStringLiteral("请输入账户名称！"));
            // Equal to the row's own N2 apart from case, so the name passes and the check moves on
            // to the empty abbreviation.
            info->edtAcctName->setText(QStringLiteral("n2"));
            info->edtEnAbbr->setText(QString());
            info->CheckAndAccept();
            EXPECT_EQ(messages.last(), QStringLiteral("请输入本币的英文缩写！"));
            info->edtEnAbbr->setText(QStringLiteral("EUR"));
            info->edtRmbPrice->setText(QStringLiteral("0"));
            info->CheckAndAccept();
            EXPECT_EQ(messages.last(), QStringLiteral("请输入正确的对人民币汇率！"));
            info->edtRmbPrice->setText(QStringLiteral("9.5"));
            info->CheckAndAccept();
            EXPECT_EQ(info->result(), QDialog::Accepted);
        });
        dlg.EditRow();
        EXPECT_EQ(grid->item(1, TNewAcctDlg::lstAcctName)->text(), QStringLiteral("n2"));
        // Row 2 was never edited; it has the abbreviation and the rate through its shared
        // currency.
        EXPECT_EQ(grid->item(2, TNewAcctDlg::lstAcctCurrEnAbbr)->text(), QStringLiteral("EUR"));
        EXPECT_EQ(grid->item(2, TNewAcctDlg::lstAcctCurrRMBRate)->text(), QStringLiteral("9.5"));

        // Two new rows of one name are refused at the next step.
        grid->item(2, TNewAcctDlg::lstAcctName)->setText(QStringLiteral("N2"));
        dlg.NextStep();
        EXPECT_EQ(messages.last(), QStringLiteral("账户名称已存在！"));
        grid->item(2, TNewAcctDlg::lstAcctName)->setText(QStringLiteral("欧元钞"));
        onModal([&](QWidget *Confirm) {
            auto *c = qobject_cast<TNewAcctConfirmDlg *>(Confirm);
            ASSERT_NE(c, nullptr);
            // Rows 1 and 2 are new. The known 工资卡 is unchanged and appears in neither list.
            EXPECT_EQ(c->lstAcctNew->rowCount(), 2);
            EXPECT_EQ(c->lstAcctModify->rowCount(), 0);
            grab(c, "TNewAcctConfirmDlg");
            checked = true;
            c->accept();
        });
        dlg.NextStep();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_TRUE(checked);
    EXPECT_EQ(accounts.Items(1)->AcctName, QStringLiteral("n2"));
    EXPECT_EQ(accounts.Items(2)->AcctName, QStringLiteral("欧元钞"));
    // Currency keeps four decimal places in raw: 30 units are 30 * 10000 = 300000.
    EXPECT_EQ(accounts.Items(2)->Balance.raw, 300000);
    EXPECT_TRUE(dlg.NameExists(QStringLiteral("N2")));
    EXPECT_TRUE(dlg.RowIsExisting(QStringLiteral("工资卡")));
    // n2 is a name in the grid, but of a new row; only a row the book already had counts as
    // existing.
    EXPECT_FALSE(dlg.RowIsExisting(QStringLiteral("n2")));
}

TEST_F(PluginDialogsTest, ChooseExistingListsOnlyAccountsOfTheSameCurrencyWhoseKindFits)
{
    // The variant spelling 美圆 has to find the accounts kept in 美元.
    TAttachAcctDlg dlg(nullptr, parse.get(), QStringLiteral("美圆"));
    grab(&dlg, "TAttachAcctDlg");
    // The cash account in 美元 is no account an online statement can refresh: not offered.
    ASSERT_EQ(dlg.lstAcct->rowCount(), 1);
    EXPECT_EQ(dlg.lstAcct->item(0, 0)->text(), QStringLiteral("美元卡"));
    EXPECT_EQ(dlg.lstAcct->item(0, 2)->text(), QStringLiteral("活期账户"));
    EXPECT_EQ(dlg.lstAcct->item(0, 3)->text(), QStringLiteral("出差"));
    // Nothing is selected when the dialog opens, and that gives an empty name.
    EXPECT_EQ(dlg.SelectedName(), QString());
    onModal([](QWidget *W) {
        auto *d = qobject_cast<TAttachAcctDlg *>(W);
        d->lstAcct->setCurrentCell(0, 0);
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_EQ(ChooseExistingAcct(nullptr, parse.get(), QStringLiteral("美元现汇")), QStringLiteral("美元卡"));
    // A kind without a name gives an empty text.
    EXPECT_EQ(AcctKindName(14), QString());
    // Given the online account's kind, only book accounts of that kind.
    EXPECT_EQ(TAttachAcctDlg(nullptr, parse.get(), QStringLiteral("美元"), 2).lstAcct->rowCount(), 1);
    // The book has no credit card account in 美元, so kind 3 leaves the list empty.
    EXPECT_EQ(TAttachAcctDlg(nullptr, parse.get(), QStringLiteral("美元"), 3).lstAcct->rowCount(), 0);
    // With online kind 0 the book kinds 2, 3 and 5 fit, while 1, 4 and 6 do not. With a kind
    // given, the two must be equal: 2 with 2 fits, 3 with 2 does not.
    const struct
    {
        int book, online;
        bool fits;
    } kinds[] = {{2, 0, true}, {3, 0, true}, {5, 0, true}, {1, 0, false}, {4, 0, false}, {6, 0, false},
                 {2, 2, true}, {3, 2, false}, {1, 3, false}, {3, 3, true}};
    for (const auto &k : kinds)
        EXPECT_EQ(AcctKindFits(k.book, k.online), k.fits) << k.book << " " << k.online;
}

// An online account joins only a book account of its own kind and currency, whether chosen from the
// list or typed as a name, in the account's settings or in the grid.
TEST_F(PluginDialogsTest, AnOnlineAccountJoinsOnlyABookAccountOfItsOwnKind)
{
    // 新的信用卡 is not in the book, so it names a new account and nothing can conflict. 美元卡 has the
    // right kind but the wrong currency, and its message says so. Kind 0 still refuses a cash
    // account.
    const struct
    {
        int kind;
        const char *name;
        const char *refusal; // empty: accepted
    } cases[] = {
        {3, "工资卡", "现有账户“工资卡”是活期账户，不能与这个联网账户关联！"},
        {3, "家用信用卡", ""},
        {3, "新的信用卡", ""},
        {2, "家用信用卡", "现有账户“家用信用卡”是信用卡账户，不能与这个联网账户关联！"},
        {2, "零钱", "现有账户“零钱”是现金账户，不能与这个联网账户关联！"},
        {2, "美元卡", "现有账户“美元卡”的币种是美元，不能与这个联网账户关联！"},
        {2, "工资卡", ""},
        {0, "零钱", "现有账户“零钱”是现金账户，不能与这个联网账户关联！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture, and each case needs a grid of exactly one row.
        accounts.Clear();
        messages.clear();
        // The cast holds because the fixture's factory makes nothing but Acct.
        static_cast<Acct *>(add(QStringLiteral("N%1").arg(c.kind), QStringLiteral("人民币")))->Kind = c.kind;
        TNewAcctDlg dlg(nullptr, &accounts, parse.get(), QStringLiteral("C01"));
        QString offered;
        // Three windows are nested here: the grid, the account's settings and the list of book
        // accounts. Each step is queued just before the call that opens its window.
        onModal([&](QWidget *) {
            QTableWidget *grid = dlg.findChild<QTableWidget *>(QStringLiteral("lstAcct"));
            grid->setCurrentCell(0, TNewAcctDlg::lstAcctName);
            onModal([&](QWidget *Modal) {
                auto *info = qobject_cast<TNewAcctInfoDlg *>(Modal);
                ASSERT_NE(info, nullptr);
                // The list of existing accounts offers the kinds that fit.
                onModal([&](QWidget *List) {
                    auto *attach = qobject_cast<TAttachAcctDlg *>(List);
                    ASSERT_NE(attach, nullptr);
                    for (int r = 0; r < attach->lstAcct->rowCount(); ++r)
                        offered += attach->lstAcct->item(r, 0)->text() + QLatin1Char(' ');
                    // Only the offer is of interest. Rejecting the list leaves the name to be
                    // typed in below.
                    attach->reject();
                });
                info->AttachToExisting();
                info->edtAcctName->setText(QString::fromUtf8(c.name));
                info->CheckAndAccept();
                // value(0) gives an empty string when there was no message, which matches the
                // empty refusal of an accepted name.
                EXPECT_EQ(messages.value(0), QString::fromUtf8(c.refusal));
                EXPECT_EQ(info->result(), *c.refusal ? QDialog::Rejected : QDialog::Accepted);
                // Closes the window when the name was refused. The result is checked before this,
                // since reject would overwrite an acceptance.
                info->reject();
            });
            dlg.EditRow();
            // The same name typed into the grid is refused at the next step.
            messages.clear();
            // Goes straight into the cell, past the settings window, so that NextStep has to find
            // the conflict itself.
            grid->item(0, TNewAcctDlg::lstAcctName)->setText(QString::fromUtf8(c.name));
            // An accepted name would take NextStep on to the confirmation window, for which no
            // step is waiting.
            if (*c.refusal) {
                dlg.NextStep();
                EXPECT_EQ(messages.value(0), QString::fromUtf8(c.refusal));
            }
            dlg.reject();
        });
        dlg.Execute();
        // Only accounts in 人民币 are offered, in the book's order. Kind 0 brings both the current
        // and the credit card account, but never the cash account 零钱.
        EXPECT_EQ(offered, c.kind == 3   ? QStringLiteral("家用信用卡 ")
                           : c.kind == 2 ? QStringLiteral("工资卡 ")
                                         : QStringLiteral("工资卡 家用信用卡 "));
    }
}

// Each refused case is built so that its message shows the order of the checks. An end of 0 also
// lies before the beginning, yet the missing date is reported; today + 3 to today + 2 lies in the
// future, yet the reversed order is reported.
TEST_F(PluginDialogsTest, DateRangeChecksInOrder)
{
    const TDateTime today = jetdate::today();
    const struct
    {
        TDateTime begin, end;
        // How many checks are run. With 3 the comparisons with today are left out: today - 1 to
        // today + 1 is refused with 5 and accepted with 3.
        int checks;
        const char *message; // nullptr: accepted
    } cases[] = {{0, today, 5, "请选择下载起始日期！"},
                 {today, 0, 5, "请选择下载结束日期！"},
                 {today + 3, today + 2, 5, "结束日期不能小于起始日期！"},
                 {today + 1, today + 2, 5, "起始日期不能大于今日日期！"},
                 {today - 1, today + 1, 5, "结束日期不能大于今日日期！"},
                 {today, today, 5, nullptr},
                 {today - 1, today + 1, 3, nullptr},
                 {today + 3, today + 2, 3, "结束日期不能小于起始日期！"}};
    for (const auto &c : cases) {
        messages.clear();
        TDlgSelDataRange dlg(nullptr, QStringLiteral("下载交易"), c.checks);
        dlg.SetDates(c.begin, c.end);
        dlg.CheckAndAccept();
        if (c.message) {
            // Comparing the whole list also proves that checking stops at the first failure.
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(captions.last(), QStringLiteral("下载交易"));
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
    }
    TDlgSelDataRange shown(nullptr, QStringLiteral("下载交易"));
    shown.SetDates(today - 30, today);
    grab(&shown, "TDlgSelDataRange");
    TDateTime begin = today - 7, end = today;
    onModal([](QWidget *W) { W->findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); });
    // The dates go in as the proposal and come back through the same variables. The result is 1
    // for OK and 2 for Cancel.
    EXPECT_EQ(SelectDateRange(nullptr, QStringLiteral("下载"), begin, end), 1);
    EXPECT_EQ(begin, today - 7);
    onModal([](QWidget *W) { W->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
    EXPECT_EQ(SelectDateRange(nullptr, QStringLiteral("下载"), begin, end), 2);
}

// The plug-in's message boxes show a text of the bank (an alert, a name it gives) as it is: markup in it
// is never drawn.
TEST_F(PluginDialogsTest, MessageBoxesShowTheBanksTextsAsText)
{
    // The fixture's hook would swallow the box, and this test needs the real one.
    plugmsg::SetHook({});
    const QString text = QStringLiteral("<img src=\"x.png\">账户<b>甲</b>");
    // Starts with a value the test does not accept, so a step that never ran fails it. With
    // AutoText, Qt would take this string for rich text.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        // Ends the box's event loop; without it Show would not return.
        box->done(QMessageBox::Ok);
    });
    plugmsg::Show(nullptr, text, QStringLiteral("联网操作"), QMessageBox::Information);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

// The plug-in windows make their tip with the window as owner and never delete it: a window closed
// while the tip counts down takes the tip and its countdown with it.
TEST_F(PluginDialogsTest, ABalloonGoesWithItsWindow)
{
    // Created with new because the test itself deletes the window while the tip is still counting
    // down.
    auto *owner = new QWidget;
    auto *button = new QPushButton(QStringLiteral("开始"), owner);
    owner->show();
    QApplication::setActiveWindow(owner);
    // QPointer turns null when its object is destroyed, so the check after the delete does not
    // touch freed memory.
    QPointer<TBalloonHintWindow> tip = new TBalloonHintWindow(owner, 1);
    tip->SetTip(button, button->rect(), QStringLiteral("提示"), QStringLiteral("请选择数据来源，然后点击这个按钮开始。"));
    tip->ShowFor(50);
    EXPECT_TRUE(tip->Shown());
    delete owner;
    EXPECT_TRUE(tip.isNull()) << "the tip outlived its window";
    QEventLoop loop;
    // 200 ms is well past the 50 ms countdown, so a timer left behind would fire in this loop.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec(); // the countdown's end, had it outlived the window
}

TEST_F(PluginDialogsTest, CardTypesAndBalloon)
{
    TCardTypeSupportedForm form(nullptr, QStringLiteral("010-12345678"), QStringLiteral("support@example.com"));
    form.lbCardTypes->addItems({QStringLiteral("灵通卡"), QStringLiteral("理财金账户")});
    grab(&form, "TCardTypeSupportedForm");
    // ShowCardTypes builds a form of its own, so this step finds the two names passed to it, not
    // the items of the form above.
    onModal([](QWidget *W) {
        EXPECT_EQ(W->findChild<QListWidget *>(QStringLiteral("lbCardTypes"))->count(), 2);
        W->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    ShowCardTypes(nullptr, {QStringLiteral("灵通卡"), QStringLiteral("信用卡")}, QString(), QString());

    QWidget owner, other;
    auto *button = new QPushButton(QStringLiteral("开始"), &owner);
    owner.resize(300, 200);
    owner.show();
    other.show();
    // Declared after its owner, so it is destroyed first and leaves the owner's children. In the
    // other order the owner would delete an object on the stack.
    TBalloonHintWindow tip(&owner, 1);
    tip.SetTip(button, button->rect(), QStringLiteral("提示"), QStringLiteral("请选择数据来源，然后点击这个按钮开始。"));
    // While another window is active the tip must not appear; once its owner is active, the same
    // tip does.
    QApplication::setActiveWindow(&other);
    tip.Show();
    EXPECT_FALSE(tip.Shown());
    QApplication::setActiveWindow(&owner);
    tip.ShowFor(5000);
    EXPECT_TRUE(tip.Shown());
    grab(tip.TipHandle(), "BalloonHint");
    // The second ShowFor restarts the countdown.
    tip.ShowFor(60000);
    // Had the first countdown gone on, at most 5000 ms would remain. More than 50000 is possible
    // only after a restart with 60000.
    EXPECT_GT(tip.HideTimer()->remainingTime(), 50000);
    // A shorter time replaces the longer one as well: the tip has to go after about 10 ms, not
    // after a minute.
    tip.ShowFor(10);
    EXPECT_TRUE(testwait::waitFor([&tip] { return !tip.Shown(); }));
}

} // namespace
} // namespace plugdialogs_test

namespace plugmsg_title_test {

// A plug-in's short message is wide enough for its whole caption in a title bar (its larger, bold
// face beside the icon and buttons): no window manager cuts it to "Tovrin L... Brellan版".
TEST(PluginMessageTitle, AShortMessageIsWideEnoughForItsWholeCaption)
{
    const QString caption = QStringLiteral("Tovrin Larkspend Brellan版");
    // Stays 0 if the box never appears, and the comparison at the end then fails.
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        // The width is read before this click, which closes the box.
        box->button(QMessageBox::Ok)->click();
    });
    plugmsg::SetHook({});
    // The text is a single character, so the width has to come from the caption.
    plugmsg::Show(nullptr, QStringLiteral("好"), caption, QMessageBox::Information);
    QFont title = QApplication::font();
    title.setBold(true);
    // Estimates a title bar's font as bold and a quarter larger than the application's; the 100
    // pixels added below are room for the icon and the buttons.
    title.setPointSizeF(title.pointSizeF() * 1.25);
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(caption) + 100);
}

} // namespace plugmsg_title_test

namespace confirm_columns_test {

// Puts one line in each grid, with the same long name in both, and compares the column widths with
// the text measured in the grid's own font. The widths are read after show().
TEST(NewAccountConfirmation, ShowsABanksLongAccountNamesWhole)
{
    TNewAcctConfirmDlg dlg(nullptr);
    const QString name = QStringLiteral("工行0000111122223333-00001");
    dlg.AddLine(false, name, QStringLiteral("人民币"), QStringLiteral("活期账户"), QStringLiteral("8,325.47"));
    dlg.AddLine(true, name, QStringLiteral("人民币"), QStringLiteral("信用卡"), QStringLiteral("-1,050.00"));
    dlg.show();
    for (QTableWidget *grid : {dlg.lstAcctNew, dlg.lstAcctModify}) {
        const QFontMetrics metrics(grid->font());
        EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(name)) << grid->objectName().toStdString();
        // The third column is held to the same rule, so a wide first column must not be paid for
        // by cutting this one.
        EXPECT_GE(grid->columnWidth(2), metrics.horizontalAdvance(grid->item(0, 2)->text()));
    }
}

} // namespace confirm_columns_test
