/*
 * Drives the account-kind chooser, the account detail sheet and the group editor through their
 * widgets, then checks message boxes, SQL rows and the secret store. The chooser and the sheet
 * block their caller while open, so a test first queues a callback with onChooser or onSheet and
 * then makes the call that opens the window. The callback runs in that window's event loop and has
 * to close it, or the call does not return. Wizards and the group editor go through drive, which
 * runs a script on the open window and returns the saved ID, or 0 when nothing was saved.
 */
#include "MoneyGuideFixture.h"

#include "DlgNewAcctType.h"
#include "EditAccountGroup.h"
#include "UAcctDetailDlg.h"
#include "PlainTextCheck.h"
#include "UMoneyGuide.h"
#include "UNewCreditCardAcct.h"
#include "UNewSecurityAcct.h"

#include "AcctDetail.h"
#include "Gbk.h"
#include "StdGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace acct_setup_dialogs_test {

using namespace accountstest;

namespace {

// Keeps the order of the entries, so that a joined or direct comparison checks order and content
// together.
QStringList captions(const QList<TAcctKindEntry> &Entries)
{
    QStringList list;
    for (const TAcctKindEntry &e : Entries)
        list << e.Caption;
    return list;
}

// Runs Then on the chooser once ChooseAcctKind has put it on screen.
void onChooser(const std::function<void(TNewAcctTypeDlg &)> &Then)
{
    // The zero timer fires when events are next processed, which is inside the modal loop of the
    // call that follows. Then is captured by value because onChooser has returned by that time.
    QTimer::singleShot(0, [Then] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TNewAcctTypeDlg *>(top); dialog && dialog->isVisible()) {
                // Then has to close the dialog; otherwise ChooseAcctKind keeps waiting and the
                // test hangs.
                Then(*dialog);
                return;
            }
        // Reached when no visible chooser was found. ADD_FAILURE marks the test as failed without
        // throwing or returning from the test body.
        ADD_FAILURE() << "no chooser on screen";
    });
}

// Runs Then on the detail sheet once it is on screen.
void onSheet(const std::function<void(TAcctDetailDlg &)> &Then)
{
    QTimer::singleShot(0, [Then] {
        // Instance is the sheet now open, or null when there is none, so no search through the
        // top-level widgets is needed.
        TAcctDetailDlg *sheet = TAcctDetailDlg::Instance();
        if (!sheet) {
            ADD_FAILURE() << "no detail sheet on screen";
            return;
        }
        Then(*sheet);
    });
}

// Length of the text in GBK bytes rather than in characters: an ASCII letter takes one byte, a
// Chinese character two.
int gbkBytes(const QString &Text) { return int(gbk::encode(Text).size()); }

} // namespace

// ------------------------------------------------------------------------------------------------
// The kind chooser

using KindChooserTest = MoneyGuideTest;

TEST_F(KindChooserTest, ListsItsEntriesInOrderEachCaptionOnce)
{
    // An argument of 0 means no filter and gives the full list of 18 entries.
    EXPECT_EQ(captions(AcctKindEntries(0)).join(QLatin1Char(',')),
              QStringLiteral("现金,活期,信用卡,定期,一卡通,活期一本通,定期一本通,双币信用卡,借款与贷款,重大资产,股票,国债,"
                             "基金,家居物品,外汇,保险,黄金,理财产品"));
    // 0xFFFE has bits 1 to 15 set and gives the same list as 0, including the kinds 16 to 19 that
    // have no bit of their own in a 16-bit mask.
    EXPECT_EQ(captions(AcctKindEntries(0xFFFE)), captions(AcctKindEntries(0)));
    // Bit n asks for kind n, but some kinds come along with another: bits 2 and 5 give kinds 2 and
    // 5 and also 16, 17 and 18.
    EXPECT_EQ(captions(AcctKindEntries((1 << 2) | (1 << 5))).join(QLatin1Char(',')),
              QStringLiteral("活期,定期,一卡通,活期一本通,定期一本通"));
    // No entry has kind 4, so a mask with just that bit leaves an empty list instead of falling
    // back to the full one.
    EXPECT_TRUE(AcctKindEntries(1 << 4).isEmpty());
    QList<int> kinds;
    for (const TAcctKindEntry &e : AcctKindEntries(0))
        kinds << e.Kind;
    // The display order is not numeric: 16 to 19 stand between 5 and 6. A row number therefore
    // can't be used as a kind.
    EXPECT_EQ(kinds, QList<int>({1, 2, 3, 5, 16, 17, 18, 19, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(KindChooserTest, ReturnsTheChosenKindTheFirstWithoutSelectionAndNoneOnCancel)
{
    struct Case
    {
        const char *what;
        quint16 bits;
        std::function<void(TNewAcctTypeDlg &)> act;
        int kind;
    };
    // Expected kinds follow from the filtered list. Row 2 of the full list is kind 3. Row 2 under
    // bits 2 and 5 is kind 16, after 2 and 5. Bits 8 and 12 without a selection give 8, the first
    // entry shown. Cancel gives 0 even though row 3, kind 5, is selected.
    const Case cases[] = {
        {"third entry", 0,
         [](TNewAcctTypeDlg &D) {
             w<QListWidget>(D, "lvAcctType")->setCurrentRow(2);
             w<QPushButton>(D, "btnOK")->click();
         },
         3},
        {"double click", (1 << 2) | (1 << 5),
         [](TNewAcctTypeDlg &D) {
             QListWidgetItem *item = w<QListWidget>(D, "lvAcctType")->item(2);
             // The signal is emitted directly, which spares the test any mouse coordinates. The
             // dialog has to accept on it alone, as no OK click follows.
             emit w<QListWidget>(D, "lvAcctType")->itemDoubleClicked(item);
         },
         16},
        {"nothing selected", (1 << 12) | (1 << 8),
         [](TNewAcctTypeDlg &D) {
             w<QListWidget>(D, "lvAcctType")->clearSelection();
             w<QPushButton>(D, "btnOK")->click();
         },
         8},
        {"empty list", 1 << 4, [](TNewAcctTypeDlg &D) { w<QPushButton>(D, "btnOK")->click(); }, 0},
        {"cancel", 0,
         [](TNewAcctTypeDlg &D) {
             w<QListWidget>(D, "lvAcctType")->setCurrentRow(3);
             w<QPushButton>(D, "btnCancel")->click();
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must be queued before ChooseAcctKind, which does not return until the dialog has closed.
        onChooser(c.act);
        EXPECT_EQ(ChooseAcctKind(c.bits), c.kind);
    }
}

TEST_F(KindChooserTest, ShowsTheSelectedEntrysDescriptionInEitherView)
{
    // Built and shown directly rather than through ChooseAcctKind, so nothing blocks and the
    // checks can run step by step in the test body.
    TNewAcctTypeDlg dialog(0);
    dialog.show();
    pump();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新建账户"));
    EXPECT_EQ(w<QLabel>(dialog, "lblHeader")->text(), QStringLiteral("选择一种账户类型"));
    EXPECT_EQ(w<QListWidget>(dialog, "lvAcctType")->count(), 18);
    EXPECT_EQ(w<QListWidget>(dialog, "lvAcctType")->currentRow(), 0);
    EXPECT_EQ(w<QListWidget>(dialog, "lvAcctType")->viewMode(), QListView::IconMode);
    EXPECT_TRUE(w<QToolButton>(dialog, "btnIcon")->isChecked());
    EXPECT_TRUE(w<QLabel>(dialog, "lblDescription")->text().startsWith(QStringLiteral("现金账户用于")));
    // Row 16 is the gold account, whose kind is 14. In the icon view the description is also
    // offered as a tooltip.
    EXPECT_EQ(w<QListWidget>(dialog, "lvAcctType")->item(16)->toolTip(), QStringLiteral("专做黄金交易使用的账户。"));
    shot(dialog, QStringLiteral("KindChooser-Icons"));
    w<QListWidget>(dialog, "lvAcctType")->setCurrentRow(16);
    EXPECT_EQ(w<QLabel>(dialog, "lblDescription")->text(), QStringLiteral("专做黄金交易使用的账户。"));
    w<QToolButton>(dialog, "btnList")->click();
    EXPECT_EQ(w<QListWidget>(dialog, "lvAcctType")->viewMode(), QListView::ListMode);
    // Switching to the list view has to take the tooltips away again.
    EXPECT_TRUE(w<QListWidget>(dialog, "lvAcctType")->item(16)->toolTip().isEmpty());
    shot(dialog, QStringLiteral("KindChooser-List"));
    // In Qt, clearSelection leaves the current row where it was, here 16. The general advice
    // appearing in the label shows that the text follows the selection and not the current row.
    w<QListWidget>(dialog, "lvAcctType")->clearSelection();
    EXPECT_EQ(w<QLabel>(dialog, "lblDescription")->text(),
              QStringLiteral("银行一卡通，一本通账户，应首先建立账户组和多户卡，然后建其中的活期定期子账户。"));
    dialog.reject();
}

// ------------------------------------------------------------------------------------------------
// The detail sheet

using DetailSheetTest = MoneyGuideTest;

TEST_F(DetailSheetTest, NamesTheAccountOrGroupAndUnnamedOnes)
{
    struct Case
    {
        const char *name, *prefix, *caption, *header;
    };
    // The prefix supplies the wording of both the window title and the header, so one sheet serves
    // accounts and groups. An empty name is shown as 未命名.
    const Case cases[] = {{"", "账户", "账户详细资料", "账户名称：未命名"},
                          {"", "账户组", "账户组详细资料", "账户组名称：未命名"},
                          {"工资卡", "账户", "账户详细资料", "账户名称：工资卡"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        TAcctDetail detail;
        QString caption, header;
        // The texts are copied out while the sheet is open and compared after ShowDetail has
        // returned. Capturing by reference works because ShowDetail runs the callback before these
        // locals go out of scope.
        onSheet([&](TAcctDetailDlg &S) {
            caption = S.windowTitle();
            header = w<QLabel>(S, "lbAcctName")->text();
            // isHidden looks at the widget's own hidden state, so the result does not depend on
            // whether its parents are on screen.
            EXPECT_TRUE(w<QCheckBox>(S, "ckbIsOnline")->isHidden());
            EXPECT_EQ(w<QLineEdit>(S, "edtPassword")->echoMode(), QLineEdit::Password);
            S.reject();
        });
        EXPECT_FALSE(TAcctDetailDlg::ShowDetail(QString::fromUtf8(c.name), detail, QString::fromUtf8(c.prefix)));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(header, QString::fromUtf8(c.header));
    }
    // Once closed, the sheet must no longer be reachable through Instance, or a later onSheet
    // could pick up a stale one.
    EXPECT_EQ(TAcctDetailDlg::Instance(), nullptr);
}

TEST_F(DetailSheetTest, TheHeaderShowsTheNameAsTyped)
{
    plaintext::HostileNames hostile;
    for (const QString &name : hostile.names()) {
        TAcctDetail detail;
        onSheet([&](TAcctDetailDlg &S) {
            // A QLabel left on its default text format detects rich text by itself, so a name
            // containing markup would be rendered instead of shown. The header must carry the name
            // character for character.
            EXPECT_TRUE(plaintext::ShowsAsTyped(w<QLabel>(S, "lbAcctName"), QStringLiteral("账户名称：") + name));
            S.reject();
        });
        EXPECT_FALSE(TAcctDetailDlg::ShowDetail(name, detail, QStringLiteral("账户")));
    }
}

TEST_F(DetailSheetTest, CancelLeavesTheRecordAndOkStoresItCutToItsLimits)
{
    TAcctDetail detail;
    detail.InstitutionID = 2;
    detail.SetAcctNo(QStringLiteral("111"));
    detail.SetNote(QStringLiteral("旧备注"));
    // First pass: fields are changed and then cancelled. The sheet may write to the record on OK
    // alone, so number, institution and note must come back as they were set above.
    onSheet([](TAcctDetailDlg &S) {
        EXPECT_EQ(w<shell::TLsDropDownList>(S, "edtBank")->Key(), 2);
        EXPECT_EQ(w<QLineEdit>(S, "edtAcctNo")->text(), QStringLiteral("111"));
        w<QLineEdit>(S, "edtAcctNo")->setText(QStringLiteral("222"));
        w<shell::TLsDropDownList>(S, "edtBank")->SetKey(3);
        w<QPushButton>(S, "btnCancel")->click();
    });
    EXPECT_FALSE(TAcctDetailDlg::ShowDetail(QStringLiteral("卡"), detail, QStringLiteral("账户")));
    EXPECT_EQ(detail.AcctNo, QStringLiteral("111"));
    EXPECT_EQ(detail.InstitutionID, 2);
    EXPECT_EQ(detail.Note, QStringLiteral("旧备注"));

    // Second pass, on the same record: each long text goes in over its limit and OK is expected to
    // cut it silently, not to refuse it.
    onSheet([this](TAcctDetailDlg &S) {
        w<shell::TLsDropDownList>(S, "edtBank")->SetKey(3);
        w<QLineEdit>(S, "edtClientNo")->setText(QStringLiteral("C").repeated(60));
        w<QLineEdit>(S, "edtCardNo")->setText(QStringLiteral("6222"));
        w<QLineEdit>(S, "edtTele")->setText(QStringLiteral("0").repeated(30));
        w<QLineEdit>(S, "edtContact")->setText(QStringLiteral("联").repeated(30));
        w<QLineEdit>(S, "edtPassword")->setText(QStringLiteral("pw").repeated(15));
        w<QLineEdit>(S, "edtNote")->setText(QStringLiteral("注").repeated(150));
        w<TLsCalcuEdit>(S, "edtRate")->setText(QStringLiteral("3.25"));
        shot(S, QStringLiteral("DetailSheet"));
        w<QPushButton>(S, "btnOK")->click();
    });
    EXPECT_TRUE(TAcctDetailDlg::ShowDetail(QStringLiteral("卡"), detail, QStringLiteral("账户")));
    EXPECT_EQ(detail.InstitutionID, 3);
    // The limits fit a count in GBK bytes. 60 letters are cut to 50, which is 50 bytes; 30
    // two-byte characters in Contact are cut to 25, again 50 bytes; 150 in Note are cut to 100,
    // which is 200 bytes.
    EXPECT_EQ(detail.ClientNo, QStringLiteral("C").repeated(50));
    EXPECT_EQ(detail.CardNo, QStringLiteral("6222"));
    EXPECT_EQ(detail.Tele, QStringLiteral("0").repeated(20));
    EXPECT_EQ(detail.Contact, QStringLiteral("联").repeated(25));
    // 30 typed letters, "pw" fifteen times, come back as 20 bytes.
    EXPECT_EQ(gbkBytes(detail.Password), 20);
    EXPECT_EQ(detail.Note, QStringLiteral("注").repeated(100));
    EXPECT_DOUBLE_EQ(detail.Rate, 3.25);
}

// A rate that is no number is refused by name on "确定" and the sheet stays open; the record keeps
// its rate (no 0, no infinite rate).
TEST_F(DetailSheetTest, ARateThatIsNoNumberIsRefusedByName)
{
    TAcctDetail detail;
    detail.Rate = 1.5;
    // "inf" and "NaN" are words that number parsers often accept, and 1e309 lies beyond the
    // largest double, about 1.8e308, so it would turn into infinity. The last value, about 1.2e19,
    // is finite and still refused, so a test for finiteness alone would not be enough.
    for (const char *typed : {"abc", "inf", "NaN", "1e309", "12345678901234567890"}) {
        // Emptied on each pass so that the box checked below belongs to this input and not to the
        // one before.
        boxes.clear();
        bool open = false;
        onSheet([&](TAcctDetailDlg &S) {
            w<TLsCalcuEdit>(S, "edtRate")->setText(QString::fromLatin1(typed));
            w<QPushButton>(S, "btnOK")->click();
            // Read between OK and Cancel. ShowDetail returns false in either case, so this flag is
            // what tells a refused OK from a sheet that closed.
            open = S.isVisible();
            w<QPushButton>(S, "btnCancel")->click();
        });
        EXPECT_FALSE(TAcctDetailDlg::ShowDetail(QStringLiteral("卡"), detail, QStringLiteral("账户"))) << typed;
        EXPECT_TRUE(open) << typed;
        ASSERT_FALSE(boxes.empty()) << typed;
        EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("利率"))) << boxes.back().text.toStdString();
        EXPECT_DOUBLE_EQ(detail.Rate, 1.5) << typed;
    }
}

TEST_F(DetailSheetTest, AnOnlineRecordWithAnUnknownBankShowsNoBankAndStoresNone)
{
    TAcctDetail detail;
    detail.IsOnline = true;
    detail.BankID = 3;
    detail.InstitutionID = 5;
    // For an online record the bank combo takes the place of the institution list. It has no
    // entries here, so bank 3 cannot be matched and the index stays at -1.
    onSheet([](TAcctDetailDlg &S) {
        EXPECT_FALSE(w<QComboBox>(S, "edtOnlineBank")->isHidden());
        EXPECT_TRUE(w<shell::TLsDropDownList>(S, "edtBank")->isHidden());
        EXPECT_EQ(w<QComboBox>(S, "edtOnlineBank")->currentIndex(), -1);
        EXPECT_EQ(w<QComboBox>(S, "edtOnlineBank")->count(), 0);
        w<QPushButton>(S, "btnOK")->click();
    });
    EXPECT_TRUE(TAcctDetailDlg::ShowDetail(QStringLiteral("网银"), detail, QStringLiteral("账户组")));
    EXPECT_TRUE(detail.IsOnline);
    // OK stores what the combo shows, so the unmatched 3 becomes 0. The institution keeps its 5
    // because its own list was hidden and took no part.
    EXPECT_EQ(detail.BankID, 0);
    EXPECT_EQ(detail.InstitutionID, 5);
}

TEST_F(DetailSheetTest, TheWizardsPasswordGoesToTheSecretStoreNeverToTheBook)
{
    // Fills the factory; CreateGuide finds a wizard by its kind among those registered.
    RegisterMoneyGuides();
    // CreateGuide hands over a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(2));
    const int id = drive(*guide, 0, [&] {
        edit(*guide, "edtAcctName")->setText(QStringLiteral("网银卡"));
        next(*guide);
        drop(*guide, "edtBank")->SetKey(2);
        edit(*guide, "edtAcctNo")->setText(QStringLiteral("777"));
        // Queued before btnDetail is clicked, since the click stays inside the open sheet until
        // the callback has closed it. The sheet must start with what was already typed in the
        // wizard.
        onSheet([](TAcctDetailDlg &S) {
            EXPECT_EQ(w<QLabel>(S, "lbAcctName")->text(), QStringLiteral("账户名称：网银卡"));
            EXPECT_EQ(w<shell::TLsDropDownList>(S, "edtBank")->Key(), 2);
            EXPECT_EQ(w<QLineEdit>(S, "edtAcctNo")->text(), QStringLiteral("777"));
            w<shell::TLsDropDownList>(S, "edtBank")->SetKey(4);
            w<QLineEdit>(S, "edtAcctNo")->setText(QStringLiteral("888"));
            w<QLineEdit>(S, "edtPassword")->setText(QStringLiteral("s3cret"));
            w<QLineEdit>(S, "edtCardNo")->setText(QStringLiteral("6222"));
            w<QPushButton>(S, "btnOK")->click();
        });
        w<QPushButton>(*guide, "btnDetail")->click();
        // Values confirmed in the sheet flow back into the wizard's fields; otherwise saving would
        // store the older 2 and 777.
        EXPECT_EQ(drop(*guide, "edtBank")->Key(), 4);
        EXPECT_EQ(edit(*guide, "edtAcctNo")->text(), QStringLiteral("888"));
        next(*guide);
    });
    ASSERT_GT(id, 0);
    // The iif turns a null password into empty text, so it can be joined with the other columns.
    // The expected string ends at its last bar: bank, account number and card number are in the
    // row, the password is not.
    EXPECT_EQ(value(QStringLiteral("select InstitutionID & \"|\" & AcctNo & \"|\" & CardNo & \"|\" & iif(isnull(Password), \"\", Password) as R "
                                   "from TBAcctDetail where AcctID=%1").arg(id),
                    QStringLiteral("R")),
              QStringLiteral("4|888|6222|"));
    EXPECT_EQ(secrets.secrets.size(), 1);
    EXPECT_EQ(secrets.secrets.values().value(0), QStringLiteral("s3cret"));
    TAcctDetail stored;
    // LoadRow has to bring the two places together again: the row holds no password, yet the
    // loaded record has it.
    ASSERT_TRUE(stored.LoadRow(id));
    EXPECT_EQ(stored.Password, QStringLiteral("s3cret"));
}

// A wizard whose save is refused after the account was stored forgets the online-banking password
// the detail sheet kept for it: the account's ID is free again for the next account.
TEST_F(DetailSheetTest, ARefusedWizardSaveForgetsThePasswordItKept)
{
    // The refusal hits the statement lines, not the account row. That is why both wizards below
    // get an opening balance other than zero, -300 and 500, so that there is a line to insert.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    // Opens the sheet from the wizard's own button and confirms a password, so the wizard holds
    // one at the time its save fails.
    auto typePassword = [](TAcctGuideMain &Guide) {
        onSheet([](TAcctDetailDlg &S) {
            w<QLineEdit>(S, "edtPassword")->setText(QStringLiteral("s3cret"));
            w<QPushButton>(S, "btnOK")->click();
        });
        w<QPushButton>(Guide, "btnDetail")->click();
    };
    {
        SCOPED_TRACE("credit card");
        boxes.clear();
        TNewCreditCardAcct card;
        const int id = drive(card, 0, [&] {
            edit(card, "edtAcctName")->setText(QStringLiteral("网银信用卡"));
            typePassword(card);
            next(card);
            amount(card, "edtOpenBalance")->SetValue(-300);
            next(card);
            next(card);
            next(card);
        });
        // A failed save gives 0, leaves the wizard open for another try and reports one general
        // message.
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(stillOpen);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败！"));
        // An entry left here would be found by whichever account receives this ID next.
        EXPECT_TRUE(secrets.secrets.isEmpty());
    }
    {
        SCOPED_TRACE("securities");
        boxes.clear();
        TNewSecurityAcct stock;
        const int id = drive(stock, 0, [&] {
            edit(stock, "edtAcctName")->setText(QStringLiteral("网银证券"));
            typePassword(stock);
            next(stock);
            amount(stock, "edtOpenBala")->SetValue(500);
            w<QRadioButton>(stock, "rbSelf")->setChecked(true);
            next(stock);
            next(stock);
        });
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(stillOpen);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败！"));
        EXPECT_TRUE(secrets.secrets.isEmpty());
    }
}

// ------------------------------------------------------------------------------------------------
// The group editor

using GroupEditorTest = MoneyGuideTest;

TEST_F(GroupEditorTest, AddsAGroupAfterItsChecks)
{
    TEditAccountGroupFm editor;
    // An ID that belongs to no group starts a new one: -1 here, 0 in the tests below. A real ID,
    // such as 7, opens that group for renaming.
    editor.Prepare(-1);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("添加账户组"));
    QStringList texts;
    const int id = drive(editor, 0, [&] {
        // The editor is a wizard with a single page, so Next acts as OK and Back is hidden.
        EXPECT_EQ(editor.WizardCtrl()->NextButton()->text(), QStringLiteral("确定"));
        EXPECT_TRUE(editor.WizardCtrl()->BackButton()->isHidden());
        EXPECT_TRUE(editor.pnlLeft->isHidden());
        EXPECT_NE(editor.findChild<QStackedWidget *>(QStringLiteral("Notebook")), nullptr);
        auto *name = edit(editor, "RzEditName");
        // Three refusals in a row: blanks count as no name, 家庭 is already in the book, and the
        // same name inside blanks is trimmed before it is compared.
        name->setText(QStringLiteral("  "));
        next(editor);
        name->setText(QStringLiteral("家庭"));
        next(editor);
        name->setText(QStringLiteral(" 家庭 "));
        next(editor);
        // Collected before the last click, so the list holds the boxes of the three refused
        // attempts.
        for (const Box &b : boxes)
            texts << b.text;
        // A double and a single quote in one name break any SQL text that pastes it in unescaped.
        // The row is read back by ID so that the query itself need not quote it.
        name->setText(QStringLiteral("a\"b'c"));
        shot(editor, QStringLiteral("GroupEditor"));
        next(editor);
    });
    EXPECT_EQ(texts, QStringList({QStringLiteral("请输入账户组名称！"),
                                  QStringLiteral("已有相同名称的账户组存在，请重新输入账户组名称！"),
                                  QStringLiteral("已有相同名称的账户组存在，请重新输入账户组名称！")}));
    EXPECT_FALSE(stillOpen);
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select Name from TBAcctGroup where ID=%1").arg(id), QStringLiteral("Name")),
              QStringLiteral("a\"b'c"));
}

TEST_F(GroupEditorTest, RenamesAGroupAndAcceptsItsOwnName)
{
    // The first pass saves the name unchanged, which works only if the duplicate check leaves out
    // the group being edited. The second pass gives it a new name.
    for (const char *name : {"家庭", "家人"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        TEditAccountGroupFm editor;
        editor.Prepare(7);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("修改账户组"));
        const int id = drive(editor, 0, [&] {
            // The expected text is taken from what the book holds at that moment. In both passes
            // this is 家庭, as the first one saved the same name again.
            EXPECT_EQ(edit(editor, "RzEditName")->text(), count(QStringLiteral("from TBAcctGroup where Name=\"家庭\"")) ? QStringLiteral("家庭") : QStringLiteral("家人"));
            edit(editor, "RzEditName")->setText(QString::fromUtf8(name));
            next(editor);
        });
        EXPECT_EQ(id, 7);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(value(QStringLiteral("select Name from TBAcctGroup where ID=7"), QStringLiteral("Name")), QString::fromUtf8(name));
    }
    // Still one group, so renaming changed the row and added none.
    EXPECT_EQ(count(QStringLiteral("from TBAcctGroup")), 1);
}

TEST_F(GroupEditorTest, ARefusedSaveKeepsTheEditorOpenAndWritesNothing)
{
    // Saving a group also inserts a detail row, even when no details were entered. Refusing that
    // insert makes the save fail partway.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBAcctDetail"));
    // Taken after the refusal is in place, so that the later comparison shows changes made by the
    // save alone.
    const QString before = dumpAll();
    TEditAccountGroupFm editor;
    editor.Prepare(0);
    const int id = drive(editor, 0, [&] {
        edit(editor, "RzEditName")->setText(QStringLiteral("新组"));
        next(editor);
    });
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败！"));
    // A group row left behind without its details would show up here; the save has to be undone as
    // a whole.
    EXPECT_EQ(dumpAll(), before);
}

TEST_F(GroupEditorTest, DetailsEnteredAreSavedWithTheGroupAndLostOnCancel)
{
    // Cancel comes first on purpose: had it stored the group, the second pass would be refused for
    // its duplicate name.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TEditAccountGroupFm editor;
        editor.Prepare(0);
        const int id = drive(editor, 0, [&] {
            edit(editor, "RzEditName")->setText(QStringLiteral("一本通"));
            onSheet([](TAcctDetailDlg &S) {
                EXPECT_EQ(w<QLabel>(S, "lbAcctName")->text(), QStringLiteral("账户组名称：一本通"));
                w<QLineEdit>(S, "edtAcctNo")->setText(QStringLiteral("555"));
                w<QPushButton>(S, "btnOK")->click();
            });
            // OK in the sheet merely hands the details to the editor. They reach the book when the
            // editor itself is confirmed.
            w<QPushButton>(editor, "btnDetail")->click();
            if (confirm)
                next(editor);
            else
                editor.WizardCtrl()->CancelButton()->click();
        });
        if (!confirm) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(count(QStringLiteral("from TBAcctGroup where Name=\"一本通\"")), 0);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where GroupID=%1").arg(id), QStringLiteral("AcctNo")),
                  QStringLiteral("555"));
    }
}

TEST_F(GroupEditorTest, TheCurrentWizardsGroupListAddsANewGroup)
{
    RegisterMoneyGuides();
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(2));
    int newGroup = 0;
    drive(*guide, 0, [&] {
        next(*guide);
        auto *groups = drop(*guide, "edtAcctGroup");
        // Looks for the editor among the top-level windows, because the list's handler creates it
        // and the test has no pointer to it.
        QTimer::singleShot(0, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<TEditAccountGroupFm *>(top); editor && editor->isVisible()) {
                    edit(*editor, "RzEditName")->setText(QStringLiteral("新账户组"));
                    next(*editor);
                    return;
                }
            ADD_FAILURE() << "no group editor on screen";
        });
        int id = 0;
        bool show = true;
        // Calls the list's handler directly. It returns after the editor has closed, with the new
        // group's ID in id and show set to false; by then the list has already selected the new
        // entry.
        groups->OnAddNew(groups, id, show);
        newGroup = id;
        EXPECT_FALSE(show);
        EXPECT_EQ(groups->Key(), id);
        EXPECT_EQ(groups->text(), QStringLiteral("新账户组"));
    });
    EXPECT_GT(newGroup, 0);
    EXPECT_EQ(value(QStringLiteral("select Name from TBAcctGroup where ID=%1").arg(newGroup), QStringLiteral("Name")),
              QStringLiteral("新账户组"));
}
} // namespace acct_setup_dialogs_test
