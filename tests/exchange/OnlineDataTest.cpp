// Files of the online bookkeeping service: what is read from them, and the import of the records
// assigned to accounts through the assignment dialog's menu.
#include "ExchangeFixture.h"
#include "ADUnit.h"
#include "ExchangeInstall.h"
#include "ImportLsOnlineData.h"
#include "Upgrade.h"
#include "UpgradeCheck.h"

#include "HTMLNavigate.h"
#include "SigningKey.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "OnlineData.h"

#include "Gbk.h"

#include <QAction>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace online_data_test {
namespace {

using namespace exchangetest;

// Each test builds an XML document in memory with record(), incExp() and fundKind(), writes it
// with save(), and then hands the path either to ReadOnlineDataFile or to the assignment dialog's
// OpenFile. Message boxes are read back from boxes, so a test that checks the number of boxes has
// to know what was shown before.
class OnlineDataTest : public ExchangeTest
{
protected:
    // A record element with FIID and ORDER (either left out when empty).
    TXmlNode *record(const QString &Fiid, const QString &Order = QStringLiteral("1"))
    {
        // The root is made with the first record, so the order in which a test adds its records is
        // their order in the file. Their ORDER attribute is set apart from that.
        if (!file.Root())
            file.SetRoot(QStringLiteral("LSONLINEDATA"));
        TXmlNode *node = file.Root()->AppendChild(QStringLiteral("RECORD"));
        if (!Fiid.isEmpty())
            node->SetAttr(QStringLiteral("FIID"), Fiid);
        if (!Order.isEmpty())
            node->SetAttr(QStringLiteral("ORDER"), Order);
        return node;
    }
    // Adds the income/expense element to a record. With Type 2 a positive Sum is read as an
    // expense and a negative one as income. An empty Father still writes FATHERNAME, with an empty
    // value.
    TXmlNode *incExp(TXmlNode *Record, const QString &Sum, const QString &Name, int Type,
                     const QString &Father = QString())
    {
        TXmlNode *node = Record->AppendChild(QStringLiteral("INCEXP"));
        node->SetAttr(QStringLiteral("TRANSDATETIME"), "2026-5-3 10:20:00");
        node->SetAttr(QStringLiteral("DESCRIPTION"), "午饭");
        node->SetAttr(QStringLiteral("SUM"), Sum);
        TXmlNode *category = node->AppendChild(QStringLiteral("CATEGORY"));
        category->SetAttr(QStringLiteral("NAME"), Name);
        category->SetAttr(QStringLiteral("TYPE"), QString::number(Type));
        category->SetAttr(QStringLiteral("FATHERNAME"), Father);
        return node;
    }
    // Adds a fund element named Kind. Each name in Attrs gets the value 2, so a test picks which
    // attributes are present, not what they hold; another value must be set on the returned node.
    TXmlNode *fundKind(TXmlNode *Record, const char *Kind, std::initializer_list<const char *> Attrs, bool WithFund = true,
                       const QString &Code = QStringLiteral("000001"))
    {
        TXmlNode *node = Record->AppendChild(QString::fromLatin1(Kind));
        node->SetAttr(QStringLiteral("TRANSDATETIME"), "2026-5-3");
        for (const char *attr : Attrs)
            node->SetAttr(QString::fromLatin1(attr), "2");
        if (WithFund) {
            TXmlNode *fund = node->AppendChild(QStringLiteral("FUND"));
            fund->SetAttr(QStringLiteral("CODE"), Code);
            fund->SetAttr(QStringLiteral("NAME"), "新基金");
        }
        return node;
    }
    // Writes the tree as it stands now, to the same path on each call. Records added after save()
    // are not in the file until it is called again.
    QString save()
    {
        const QString name = folder.file(QStringLiteral("out/online.xml"));
        testenv::writeAll(name, file.ToBytes());
        return name;
    }

    // Opens the assignment dialog on the file and assigns every shown record of the tab to Acct.
    void assignAll(TImportLsOnlineDataSetAcctFM &Dialog, int Tab, int Acct)
    {
        // The tab is switched before anything is selected, because the account list follows the
        // current tab.
        auto *tabs = Dialog.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        tabs->setCurrentIndex(Tab);
        auto *grid = Dialog.findChild<QTableWidget *>(Tab == 0 ? QStringLiteral("LsBGIncExp") : QStringLiteral("LsBGFundbuy"));
        grid->selectAll();
        auto *menu = Dialog.findChild<QMenu *>(QStringLiteral("pmAcctList"));
        // Menu entries are matched by the account number in their data, not by their text. An
        // action without data also reads as 0, so 0 is no usable Acct here.
        for (QAction *action : menu->actions())
            if (action->data().toInt() == Acct) {
                action->trigger();
                return;
            }
        // FAIL() returns from this helper only. The calling test goes on, with the failure
        // recorded.
        FAIL() << "no menu item for account " << Acct;
    }

    // FromWhere is the tail of a query, starting at the word "from". A quote inside a literal in
    // it must be doubled by the caller.
    int rows(const QString &FromWhere) { return testenv::TemplateBookTest::count(FromWhere); }

    // GoogleTest makes a new fixture object for each test, so records never carry over from one
    // test to the next.
    TXmlDocument file;
};

TEST_F(OnlineDataTest, RecordsAreReadByTheirElements)
{
    // Income/expense wins over a fund element; FUNDBUY wins over FUNDSELL.
    TXmlNode *both = record(QStringLiteral("A"), QStringLiteral("5"));
    incExp(both, QStringLiteral("-20"), QStringLiteral("早午晚餐"), 2);
    fundKind(both, "FUNDBUY", {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"});
    // B comes after A in the file but has the lower ORDER, 4 against 5, so it must be listed
    // first.
    incExp(record(QStringLiteral("B"), QStringLiteral("4")), QStringLiteral("20"), QStringLiteral("早午晚餐"), 2);
    // The sell element is written first here, so a result of the buy type shows that the kind
    // decides and not the position in the file.
    TXmlNode *buySell = record(QStringLiteral("C"), QStringLiteral("3"));
    fundKind(buySell, "FUNDSELL", {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"});
    fundKind(buySell, "FUNDBUY", {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"});
    // A fee is kept without a FUND element, while the bonus below, built the same way, is dropped
    // for lacking one.
    fundKind(record(QStringLiteral("D")), "FUNDFEE", {"SUM"}, false);
    fundKind(record(QStringLiteral("E")), "FUNDBONUS", {"SUM"}, false); // dropped: no FUND
    fundKind(record(QStringLiteral("F")), "FUNDIN", {"QUANT", "SUM"});   // dropped: no COST
    fundKind(record(QStringLiteral("G"), QStringLiteral("2")), "FUNDIN", {"QUANT", "COST"});
    // This FIID has 40 characters and is expected back cut to 32. ORDER 9 puts the record last.
    incExp(record(QString(40, QLatin1Char('x')), QStringLiteral("9")), QStringLiteral("1"), QStringLiteral("早午晚餐"), 2);
    incExp(record(QStringLiteral("H"), QString()), QStringLiteral("1"), QStringLiteral("早午晚餐"), 2); // no ORDER
    // An element name the reader does not know gives no entry in either list and does not make the
    // read fail.
    fundKind(record(QStringLiteral("I")), "FUNDWHAT", {"SUM"});

    const TOnlineRecords records = ReadOnlineDataFile(save());
    ASSERT_TRUE(records.Read);
    // Left are B, A and the long FIID, with ORDER 4, 5 and 9. H had a valid element but no ORDER,
    // and is missing.
    ASSERT_EQ(records.IncExp.size(), 3u);
    EXPECT_EQ(records.IncExp[0].GUID, QStringLiteral("B"));
    // The sum 20 with TYPE 2 lands in Exp and leaves Inc at zero. Record A below has -20 with the
    // same type, and its amount turns up in Inc as a positive 20.
    EXPECT_EQ(records.IncExp[0].Exp, Currency::fromUnits(20));
    EXPECT_EQ(records.IncExp[0].Inc, Currency());
    EXPECT_EQ(records.IncExp[1].GUID, QStringLiteral("A"));
    EXPECT_EQ(records.IncExp[1].Inc, Currency::fromUnits(20));
    EXPECT_EQ(records.IncExp[2].GUID, QString(32, QLatin1Char('x')));

    // D, G and C remain, sorted by ORDER 1, 2 and 3, though C was written first.
    ASSERT_EQ(records.Funds.size(), 3u);
    EXPECT_EQ(records.Funds[0].GUID, QStringLiteral("D"));
    EXPECT_EQ(records.Funds[0].TransType, 52);
    EXPECT_EQ(records.Funds[1].GUID, QStringLiteral("G"));
    EXPECT_EQ(records.Funds[1].TransType, 27);
    EXPECT_EQ(records.Funds[1].Sum, 2.0);
    EXPECT_EQ(records.Funds[2].GUID, QStringLiteral("C"));
    EXPECT_EQ(records.Funds[2].TransType, 29);
    EXPECT_FALSE(records.Funds[2].TransName.isEmpty());
}

TEST_F(OnlineDataTest, AFileThatIsNoXmlGivesNoRecords)
{
    const QString name = folder.file(QStringLiteral("out/bad.xml"));
    // Three ways to fail: text without markup, tags closed in the wrong order, and an empty file.
    // Each must clear Read and leave both lists empty, not half filled.
    for (const QByteArray &bytes : {QByteArray("not xml at all"), QByteArray("<a><b></a>"), QByteArray()}) {
        testenv::writeAll(name, bytes);
        const TOnlineRecords records = ReadOnlineDataFile(name);
        EXPECT_FALSE(records.Read);
        EXPECT_TRUE(records.IncExp.empty());
        EXPECT_TRUE(records.Funds.empty());
    }
    // A path that does not exist is reported through the same flag.
    EXPECT_FALSE(ReadOnlineDataFile(folder.file(QStringLiteral("missing.xml"))).Read);
}

TEST_F(OnlineDataTest, AssignedRecordsAreImportedOnce)
{
    // Holds both kinds of quote. It is used as a FIID and as the end of a category name, so both
    // values must pass through the import's database statements unchanged.
    const QString tricky = QStringLiteral("x' or 1=1 --\"");
    incExp(record(tricky, QStringLiteral("1")), QStringLiteral("12.5"), QStringLiteral("新项目") + tricky, 2,
           QStringLiteral("新大类"));
    incExp(record(QStringLiteral("G2"), QStringLiteral("2")), QStringLiteral("30"), QStringLiteral("早午晚餐"), 2);
    incExp(record(QStringLiteral("G3"), QStringLiteral("3")), QStringLiteral("8"), QStringLiteral("早午晚餐"), 2);
    fundKind(record(QStringLiteral("F1"), QStringLiteral("4")), "FUNDBUY", {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"},
             true, QStringLiteral("9'9\""));
    const QString name = save();
    // Counted once before both rounds, so the check after the loop covers their sum: three new
    // rows from the first round and none from the second.
    const int before = rows(QStringLiteral("from TBTransaction"));

    for (int round = 0; round < 2; ++round) {
        boxes.clear();
        // A new dialog for each round reads the file again, so the second round assigns the same
        // records anew, and only what is already in the book can keep them out.
        TImportLsOnlineDataSetAcctFM dialog;
        dialog.OpenFile(name);
        assignAll(dialog, 0, Cash);
        assignAll(dialog, 1, Funds);
        // One record taken back to the unassigned row is not imported.
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        tabs->setCurrentIndex(0);
        auto *accounts = dialog.findChild<QTableWidget *>(QStringLiteral("AcctList"));
        // Making an account the current row turns the grid to that account's records. Row 0 is the
        // unassigned row and row 1 the first real account, so the grid must now hold all three
        // records.
        accounts->setCurrentCell(1, 0); // 现金
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("LsBGIncExp"));
        ASSERT_EQ(grid->rowCount(), 3);
        grid->clearSelection();
        // The third row is G3, the record with the highest ORDER; its FIID is looked up after the
        // loop and must be absent.
        grid->selectRow(2);
        // Account 0 stands for "not assigned".
        dialog.AssignRecords(grid, 0);
        // The tab counts the records still without an account: G3 gives 1. The fund tab has none
        // left and shows its bare title.
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("收支  1  未设置"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("基金"));

        dialog.RzBitBtn1Click();
        ASSERT_FALSE(boxes.empty());
        // Of three income/expense records one was taken back, which leaves 2, plus 1 fund record.
        // In the second round the same three are assigned again but all counts are 0.
        if (round == 0)
            EXPECT_EQ(boxes.back().text, QStringLiteral("导入账户完成！\n2  条收支数据\n1  条基金数据"));
        else
            EXPECT_EQ(boxes.back().text, QStringLiteral("导入账户完成！\n0  条收支数据\n0  条基金数据"));
    }
    EXPECT_EQ(rows(QStringLiteral("from TBTransaction")), before + 3);
    EXPECT_EQ(rows(QStringLiteral("from TBTransaction where FIID='G3'")), 0);
    // The text from the file is stored as it was: the category under its new parent, the fund.
    EXPECT_EQ(rows(QStringLiteral("from TBTransaction where FIID='x'' or 1=1 --\"'")), 1);
    const QString parent = value(QStringLiteral("select ID from TBCategory where CName='新大类'"), QStringLiteral("ID"));
    // Without this check a missing parent and a missing child would both give an empty string, and
    // the comparison below would pass.
    ASSERT_FALSE(parent.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select ID1 from TBCategory where CName='新项目x'' or 1=1 --\"'"), QStringLiteral("ID1")),
              parent);
    EXPECT_EQ(rows(QStringLiteral("from TBOpenFund where Code='9''9\"' and ShortName='新基金'")), 1);
}

TEST_F(OnlineDataTest, ARecordWithoutACategoryIsSkippedNotStoredAsIncome)
{
    incExp(record(QStringLiteral("N1")), QStringLiteral("5"), QStringLiteral("拒绝项目"), 2);
    const QString name = save();
    // Makes inserts into the category table fail. It has to be in place before the import is
    // started, since that is when a category from the file gets its row.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBCategory"));
    const int before = rows(QStringLiteral("from TBTransaction"));
    TImportLsOnlineDataSetAcctFM dialog;
    dialog.OpenFile(name);
    assignAll(dialog, 0, Cash);
    dialog.RzBitBtn1Click();
    EXPECT_EQ(rows(QStringLiteral("from TBTransaction")), before);
    ASSERT_FALSE(boxes.empty());
    // The fourth line, with the number of records not imported, appears only when there are some;
    // the successful import above ends after the fund line.
    EXPECT_EQ(boxes.back().text, QStringLiteral("导入账户完成！\n0  条收支数据\n0  条基金数据\n1  条记录未能导入"));
}

TEST_F(OnlineDataTest, FinishingNeedsAssignedRecords)
{
    incExp(record(QStringLiteral("U1")), QStringLiteral("5"), QStringLiteral("早午晚餐"), 2);
    fundKind(record(QStringLiteral("U2")), "FUNDFEE", {"SUM"}, false);
    TImportLsOnlineDataSetAcctFM dialog;
    dialog.OpenFile(save());
    // Opening the file shows no message, so the single box comes from CanFinish(), which both
    // refuses and tells the user why.
    EXPECT_FALSE(dialog.CanFinish());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("请将需要导入的记录，拖放到左边对应的“账户”中"));
    // The account list of each tab: the unassigned row, then the fitting accounts still in use.
    auto *accounts = dialog.findChild<QTableWidget *>(QStringLiteral("AcctList"));
    QStringList names;
    for (int row = 0; row < accounts->rowCount(); ++row)
        names << accounts->item(row, 0)->text();
    // The order counts as well as the names: another test picks 现金 by its position, row 1.
    EXPECT_EQ(names, (QStringList{QStringLiteral("《未设置账户记录》"), QStringLiteral("现金"), QStringLiteral("工资卡"),
                                  QStringLiteral("隐藏账户"), QStringLiteral("美元现金")}));
    dialog.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    // The list was refilled for the fund tab: the unassigned row and one fitting account.
    EXPECT_EQ(accounts->rowCount(), 2);
    dialog.grab().save(folder.file(QStringLiteral("out/setacct.png")));
    dialog.show();
    QCoreApplication::processEvents();
    // With the variable set, a picture is kept for someone to look at. No check depends on it.
    if (qEnvironmentVariableIsSet("LS_SHOT_DIR"))
        dialog.grab().save(qEnvironmentVariable("LS_SHOT_DIR") + QStringLiteral("/setacct.png"));
    dialog.hide();
}

TEST_F(OnlineDataTest, RecordsDroppedOnAnAccountRowGoToThatAccount)
{
    incExp(record(QStringLiteral("D1"), QStringLiteral("1")), QStringLiteral("5"), QStringLiteral("早午晚餐"), 2);
    incExp(record(QStringLiteral("D2"), QStringLiteral("2")), QStringLiteral("6"), QStringLiteral("早午晚餐"), 2);
    fundKind(record(QStringLiteral("D3"), QStringLiteral("3")), "FUNDBUY", {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"});
    TImportLsOnlineDataSetAcctFM dialog;
    dialog.OpenFile(save());
    // The dialog needs a size and must be shown before the drops, because they are aimed at the
    // positions of rows on screen.
    dialog.resize(800, 500);
    dialog.show();
    QCoreApplication::processEvents();
    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    auto *accounts = dialog.findChild<QTableWidget *>(QStringLiteral("AcctList"));
    auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("LsBGIncExp"));
    ASSERT_EQ(grid->rowCount(), 2);
    // Looks the account up in the dialog's own records, not in the widgets. -1 means no such
    // record, which keeps it apart from 0, the unassigned state.
    const auto acctOf = [&dialog](const QString &Guid) {
        for (const TOnlineIncExp &r : dialog.Records().IncExp)
            if (r.GUID == Guid)
                return r.AcctNo;
        return -1;
    };
    const auto rowOf = [accounts](const QString &Name) {
        for (int row = 0; row < accounts->rowCount(); ++row)
            if (accounts->item(row, 0)->text() == Name)
                return row;
        return -1;
    };
    // The drag's data as the grid makes it for its selected rows; the drop as the window system
    // delivers it to the account list.
    const auto dragOf = [](QTableWidget *Grid, int Row) {
        Grid->clearSelection();
        Grid->selectRow(Row);
        // mimeData() returns a new object that belongs to the caller, hence the unique_ptr. It
        // must outlive the events, which only point to it.
        return std::unique_ptr<QMimeData>(Grid->model()->mimeData(Grid->selectionModel()->selectedIndexes()));
    };
    // Sends the enter event and then the drop to the viewport, in whose coordinates
    // visualItemRect() answers. The result tells only whether the enter was accepted. The drop is
    // sent even after a refusal, so the drop handler is tested on its own as well.
    const auto drop = [accounts](const QMimeData *Data, int Row) {
        const QPoint at = accounts->visualItemRect(accounts->item(Row, 0)).center();
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(accounts->viewport(), &enter);
        QDropEvent dropped(QPointF(at), Qt::MoveAction | Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(accounts->viewport(), &dropped);
        return enter.isAccepted();
    };
    const int cash = rowOf(QStringLiteral("现金"));
    // Rules out both -1, row not found, and 0, the unassigned row, where a drop would change
    // nothing.
    ASSERT_GT(cash, 0);

    const std::unique_ptr<QMimeData> first = dragOf(grid, 0);
    // The first column carries the record's GUID as user data. It is read before the drop, which
    // can change the rows the grid shows.
    const QString dragged = grid->item(0, 0)->data(Qt::UserRole).toString();
    const QString other = dragged == QStringLiteral("D1") ? QStringLiteral("D2") : QStringLiteral("D1");
    EXPECT_TRUE(drop(first.get(), cash));
    EXPECT_EQ(acctOf(dragged), Cash);
    EXPECT_EQ(acctOf(other), 0) << "only the dragged record";
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("收支  1  未设置"));

    // Anything else dragged over the list is refused and assigns nothing.
    QMimeData text;
    // The text is a real GUID, so the refusal has to come from the kind of data and not from an
    // unknown record.
    text.setText(QStringLiteral("D2"));
    EXPECT_FALSE(drop(&text, cash));
    QByteArray bytes;
    {
        // The same layout as a real drag, the name of the source widget and then the GUIDs, but
        // with the account list as source. The block ends the stream before its bytes are used.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringLiteral("AcctList") << QStringList{QStringLiteral("D2")};
    }
    for (const QByteArray &content : {bytes, QByteArray("LsBGIncExp\nD2")}) {
        QMimeData forged; // another widget's name, or not the drag's own form
        forged.setData(TImportLsOnlineDataSetAcctFM::RecordsMimeType(), content);
        EXPECT_FALSE(drop(&forged, cash));
    }
    // After all three refused drops the second record is still unassigned.
    EXPECT_EQ(acctOf(other), 0);

    // Dropped on the unassigned row, the record is taken back.
    accounts->setCurrentCell(cash, 0); // the grid now lists 现金's records
    // Only the record dropped earlier is listed here, so row 0 is the one to drag back.
    ASSERT_EQ(grid->rowCount(), 1);
    const std::unique_ptr<QMimeData> back = dragOf(grid, 0);
    EXPECT_TRUE(drop(back.get(), 0));
    EXPECT_EQ(acctOf(dragged), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("收支  2  未设置"));
    dialog.hide();
}

TEST_F(OnlineDataTest, TheFileDialogChecksTheName)
{
    TImportLsOnlineDataFM dialog;
    auto *next = dialog.findChild<QPushButton *>(QStringLiteral("btnNext"));
    ASSERT_NE(next, nullptr);
    // A name of two blanks counts as no name at all, and a path to no file gets a message of its
    // own.
    for (const auto &[name, message] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("  "), QStringLiteral("请输入导入文件路径和文件名！")},
                                                  {folder.file(QStringLiteral("none.xml")), QStringLiteral("您输入的数据文件不存在！")}}) {
        boxes.clear();
        dialog.edName->setText(name);
        next->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, message);
        // The result stays 0, so the click did not accept the dialog.
        EXPECT_EQ(dialog.result(), 0);
    }
    if (qEnvironmentVariableIsSet("LS_SHOT_DIR"))
        dialog.grab().save(qEnvironmentVariable("LS_SHOT_DIR") + QStringLiteral("/onlinefile.png"));
}

TEST_F(OnlineDataTest, TheMainWindowOffersTheImportTheUpgradeAndHoldsTheNoticeBrowser)
{
    // The hooks belong to the class and outlive the window. They are copied here, before
    // InstallExchange() runs, and put back at the end so that later tests find them as they were.
    const TMainFormHooks savedForm = TMainForm::Hooks();
    const auto savedExport = TMainCtrl::Hooks().ExportForUpgrade;
    InstallExchange();
    {
        TMainForm form;
        for (const char *name : {"mmiImportOnlineData", "mmiCheckUpdates", "mmiOfflineUpgrade"}) {
            QAction *item = form.findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->isEnabled()) << name;
        }
        // The notice browser lives with the window and is never shown.
        ASSERT_NE(TAdvertisement::Instance(), nullptr);
        // As a child of the window the browser is deleted with it, which is why Instance() must be
        // null once the block has ended.
        EXPECT_EQ(TAdvertisement::Instance()->parent(), &form);
        EXPECT_FALSE(TAdvertisement::Instance()->DataFm()->isVisible());

        // A refused upgrade sets nothing; a handed-over one keeps the book dialog shut.
        const QString patch = folder.file(QStringLiteral("out/patch.bin"));
        testenv::writeAll(patch, QByteArray(300, 'x') + "<PATCHINFO>P,1,0003,,9.99.20990101</PATCHINFO>");
        QByteArray key;
        QString tool = QStringLiteral("missing-tool");
        // Key and tool are captured by reference, so the steps below change them without setting
        // the hook again. While the key is empty, TrustedKey keeps the value it had.
        UpgradeSetupHook() = [this, &key, &tool](TUpgrade &Upgrade) {
            Upgrade.ProgramDir = folder.path();
            Upgrade.UpgradeProgram = tool;
            Upgrade.ToolWindowTimeout = 300;
            if (!key.isEmpty())
                Upgrade.TrustedKey = key;
        };
        ASSERT_NE(form.Ctrl(), nullptr);
        EXPECT_FALSE(CheckForUpgrade(false, patch)); // no signature
        EXPECT_FALSE(form.Ctrl()->Upgrading);
        // Signed with the key the program trusts, and agreed to, but the tool is missing: nothing
        // was handed over, the window goes on as before.
        testkeys::SigningKey signer;
        key = signer.publicKey();
        // The signature lies beside the patch under the same name plus .sig and covers its exact
        // bytes, so the patch must not be rewritten after this.
        testenv::writeAll(patch + QStringLiteral(".sig"), signer.sign(testenv::readAll(patch)));
        answerYes = true;
        EXPECT_FALSE(CheckForUpgrade(false, patch));
        EXPECT_FALSE(form.Ctrl()->Upgrading);
        // A tool that starts takes over.
        tool = QStringLiteral("upgrade-stub");
        // A script that ends at once is enough, since only the start of the tool matters here. It
        // needs the execute permission set below to be started.
        testenv::writeAll(folder.file(tool), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(folder.file(tool), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(CheckForUpgrade(false, patch));
        EXPECT_TRUE(form.Ctrl()->Upgrading);
        // The hook refers to local variables of this block and must be cleared before they go
        // away.
        UpgradeSetupHook() = nullptr;
    }
    EXPECT_EQ(TAdvertisement::Instance(), nullptr);
    // Gives the three commands an empty handler, since their registration does not end with the
    // window.
    THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_AutoUpgrade"), {});
    TMainCtrl::Hooks().ExportForUpgrade = savedExport;
    TMainForm::Hooks() = savedForm;
}

TEST_F(OnlineDataTest, RecordsWithDatesOrAmountsTypedInputCannotHaveAreRefusedAndCounted)
{
    // Four of the five entries are out of range, three by date and one by amount. The last is
    // ordinary and shows that a refusal drops one record, not the file.
    const struct
    {
        const char *date;
        const char *sum;
    } incomes[] = {{"9999-1-1", "20"}, {"1899-12-30", "20"}, {"2100-1-1 8:00:00", "20"}, {"2026-5-3", "1E20"}, {"2026-5-3", "20"}};
    int order = 0;
    for (const auto &i : incomes) {
        ++order;
        TXmlNode *node = incExp(record(QStringLiteral("R%1").arg(order), QString::number(order)), QString::fromLatin1(i.sum),
                                QStringLiteral("早午晚餐"), 2);
        // Replaces the fixed date that incExp() wrote.
        node->SetAttr(QStringLiteral("TRANSDATETIME"), i.date);
    }
    TXmlNode *fund = fundKind(record(QStringLiteral("F1"), QStringLiteral("9")), "FUNDOUT", {});
    // Set by hand because fundKind() writes only the value 2. F2 has the same kind and attribute
    // with 2 and is accepted, so the amount alone makes the difference.
    fund->SetAttr(QStringLiteral("QUANT"), "-3E15");
    fundKind(record(QStringLiteral("F2"), QStringLiteral("10")), "FUNDOUT", {"QUANT"});
    const QString name = save();
    const TOnlineRecords records = ReadOnlineDataFile(name);
    ASSERT_TRUE(records.Read);
    // R1 to R4 and F1.
    EXPECT_EQ(records.Refused, 5);
    ASSERT_EQ(records.IncExp.size(), 1u);
    EXPECT_EQ(records.IncExp[0].GUID, QStringLiteral("R5"));
    ASSERT_EQ(records.Funds.size(), 1u);
    EXPECT_EQ(records.Funds[0].GUID, QStringLiteral("F2"));
    // The dialog says so when it opens the file, and counts them with what was not imported.
    TImportLsOnlineDataSetAcctFM dialog;
    boxes.clear();
    dialog.OpenFile(name);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("文件中 5 条记录的日期或金额超出范围，不能导入。"));
    assignAll(dialog, 0, Cash);
    boxes.clear();
    dialog.RzBitBtn1Click();
    ASSERT_FALSE(boxes.empty());
    // R5 is the one record imported. The 5 are those refused on reading; F2 was read but never
    // assigned, and is not counted among them.
    EXPECT_EQ(boxes.back().text, QStringLiteral("导入账户完成！\n1  条收支数据\n0  条基金数据\n5  条记录未能导入"));
}

TEST_F(OnlineDataTest, AFileIsReadInTheEncodingItDeclaresOrRefusedWithAMessage)
{
    const QString name = folder.file(QStringLiteral("out/online.xml"));
    // Written out as text instead of with the helpers, so that the declared encoding and the
    // actual bytes can be set apart from each other.
    const QString body = QStringLiteral(
        "<LSONLINEDATA><RECORD FIID=\"U1\" ORDER=\"1\"><INCEXP TRANSDATETIME=\"2026-5-3\" SUM=\"8\" DESCRIPTION=\"王五请客\">"
        "<CATEGORY NAME=\"王五\" TYPE=\"2\"/></INCEXP></RECORD></LSONLINEDATA>");
    testenv::writeAll(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body.toUtf8());
    TOnlineRecords records = ReadOnlineDataFile(name);
    ASSERT_EQ(records.IncExp.size(), 1u);
    EXPECT_EQ(records.IncExp[0].CategoryName, QStringLiteral("王五"));
    EXPECT_EQ(records.IncExp[0].Description, QStringLiteral("王五请客"));

    const struct
    {
        const char *what;
        QByteArray bytes;
        // 0 leaves the file as written. A larger value stretches it to that size after writing, so
        // no content of that length has to be built in memory.
        qint64 size; // of a file made that long
        QString message;
    } refused[] = {
        {"an encoding not read", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + body.toUtf8(), 0,
         QStringLiteral("导入文件的编码“Shift_JIS”不能读取。")},
        {"GBK bytes declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + gbk::encode(body), 0,
         QStringLiteral("导入文件中有不能按其编码读取的字符。")},
        {"a file over the size read", QByteArray(), MaxOnlineFileSize + 1, QStringLiteral("导入文件超出了可以导入的范围。")},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        testenv::writeAll(name, r.bytes);
        if (r.size > 0) {
            QFile big(name);
            ASSERT_TRUE(big.open(QIODevice::ReadWrite));
            ASSERT_TRUE(big.resize(r.size));
        }
        records = ReadOnlineDataFile(name);
        EXPECT_FALSE(records.Read);
        EXPECT_TRUE(records.IncExp.empty());
        // The reader states the reason in Failure, and the dialog below must show that same text
        // in a single box.
        EXPECT_EQ(records.Failure, r.message);
        TImportLsOnlineDataSetAcctFM dialog;
        boxes.clear();
        dialog.OpenFile(name);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, r.message);
    }
}

} // namespace
} // namespace online_data_test
