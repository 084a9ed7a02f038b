#pragma once
// A register for the tests of the register base: the rows of a money account through the cash list,
// income and expense rows typed into the grid and posted as income and expense transactions, and
// the answers of the message boxes as the test tells them.
#include "EntryFixture.h"

#include "DealForm.h"

#include "ClipBoardRecord.h"
#include "IncExp.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "TranslList.h"
#include "tvInspector.h"

#include "RefusingDisk.h"

#include <QTreeWidget>

#include <deque>
#include <functional>
#include <ostream>

// Texts in the failure messages.
inline std::ostream &operator<<(std::ostream &os, const QString &Text) { return os << Text.toStdString(); }

namespace registertest {

using namespace entrytest;

class TTestRegisterFm : public registers::TDealFm
{
    Q_OBJECT
public:
    using TDealFm::TDealFm;

    int GetAcctList(QStringList &Names, QList<int> &Ids) override
    {
        Names << QStringLiteral("现金") << QStringLiteral("工资卡");
        Ids << CashAcct << BankAcct;
        return 2;
    }
    void InitColumns() override
    {
        TDealFm::InitColumns();
        AmountColumns << QStringLiteral("Inc") << QStringLiteral("Exp");
        AmountChanged.resize(2);
    }
    void RefreshGrid() override
    {
        TDealFm::RefreshGrid();
        if (DBGrid->RowModel()->columnCount() == 0) {
            auto column = [](const char *Field, const char *Caption, int Width, bool Calculated = false) {
                shell::TLsGridColumn c;
                c.FieldName = QLatin1String(Field);
                c.Caption = QString::fromUtf8(Caption);
                c.Width = Width;
                c.Calculated = Calculated;
                return c;
            };
            SetGridColumns({column("TransDate", "日期", 90), column("TransType", "类型", 120, true),
                            column("CategoryID", "收支项目", 100), column("Inc", "收入", 80), column("Exp", "支出", 80),
                            column("Bala", "余额", 90, true), column("Description", "备注", 140)});
        }
        TranslList()->OpenCashTransList(AcctID(), Acct() ? Acct()->CurrType : 1, Range.BeginDate, Range.EndDate);
        AfterOpen();
        GoToEnd();
    }
    bool RowChanged() override { return true; }
    bool CheckRow() override
    {
        ++checks;
        return !failCheck;
    }
    int PostRow() override
    {
        ++posts;
        if (failPost)
            return -1;
        TIncExp t;
        const int id = Rows.State() == registers::TDealRowState::Insert ? 0 : CurrentRowId();
        if (id > 0 && !t.Load(id))
            return -1;
        const double inc = GetRowValue(QStringLiteral("Inc")), exp = GetRowValue(QStringLiteral("Exp"));
        t.SetCategory(inc > 0 ? Windfall : Meals);
        t.SetAcctID(AcctID());
        t.SetSum(Currency::fromDouble(inc > 0 ? inc : exp));
        t.SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
        if (Rows.HasField(QStringLiteral("PersonId")))
            t.PersonID = Rows.Value(QStringLiteral("PersonId")).toInt();
        if (!t.Save())
            return -1;
        PostAmount = inc > 0 ? inc : -exp;
        return t.ID;
    }
    void UpdateTotals() override
    {
        TDealFm::UpdateTotals();
        if (!BalanceLoaded)
            return;
        EditInc->setText(QString::number(IterBalance.InSum().toDouble(), 'f', 2));
        EditEXp->setText(QString::number(IterBalance.OutSum().toDouble(), 'f', 2));
        editBaba->setText(QString::number(IterBalance.EndBalance.toDouble(), 'f', 2));
    }
    void RefreshOverview() override
    {
        TDealFm::RefreshOverview();
        tvInspAttr->setProperty("attached", false);
        tvInspAttr->clear();
        tvInspAttr->AddRow(QStringLiteral("账户名称"), Acct() ? Acct()->Name : QString());
        tvInspAttr->setProperty("attached", true);
        tvInspStat->clear();
        tvInspStat->AddRow(QStringLiteral("账户余额"), QStringLiteral("-5.00"), nullptr, true);
        SizeAttrPanel();
        SizeStatPanel();
    }
    bool CheckAttr(QTreeWidgetItem *) override { return !failCheckAttr; }
    bool SaveAttr(QTreeWidgetItem *Row) override
    {
        ++attrSaves;
        if (failSaveAttr || !Acct())
            return false;
        Acct()->Name = Row->text(TtvInspector::ColValue);
        return Acct()->Save();
    }

    // Types into a field of the current row as the grid's editor does.
    void type(const char *Field, const QString &Text) { Rows.SetText(QLatin1String(Field), Text); }
    QString cell(int Row, const char *Field) const
    {
        const int c = DBGrid->ColumnOf(QLatin1String(Field));
        return c < 0 ? Rows.Text(Row, QLatin1String(Field)) : DBGrid->RowModel()->CellText(Row, c);
    }
    QString bala(int Row) const { return cell(Row, "Bala"); }
    int rowOfId(int Id) const
    {
        for (int r = 0; r < Rows.StoredCount(); ++r)
            if (Rows.Value(r, QStringLiteral("ID")).toInt() == Id)
                return r;
        return -1;
    }

    int checks = 0;
    int posts = 0;
    int attrSaves = 0;
    bool failCheck = false;
    bool failPost = false;
    bool failCheckAttr = false;
    bool failSaveAttr = false;
};

class DealTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        registers::TDealFm::DealOptionFileOverride() = folder.path() + QStringLiteral("/DealOption.ini");
        m_savedToday = registers::TDealFm::TodaySource();
        registers::TDealFm::TodaySource() = [this] { return today; };
        m_savedSettings = Settings;
        TDBConnect *book = CurrentConnection; // the settings designate a connection of their own
        m_settings = std::make_unique<TSettings>(true, folder.path());
        CurrentConnection = book;
        Settings = m_settings.get();
        Settings->SetDelConf(false);
        Settings->SetAllowGridEdit(true);
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, flags});
            captions << caption;
            if (answers.empty())
                return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        boxes.clear(); // the settings' own notice about this test installation
    }
    void TearDown() override
    {
        delete reg.data();
        FreeBookClipBoard();
        registers::TDealFm::TodaySource() = m_savedToday;
        registers::TDealFm::DealOptionFileOverride().clear();
        Settings = m_savedSettings;
        m_settings.reset();
        EntryTest::TearDown();
    }

    // A stored income (Amount > 0) or expense of an account on a day.
    int addTrans(int Acct, double Amount, TDateTime Day)
    {
        TIncExp t;
        t.SetCategory(Amount > 0 ? Windfall : Meals);
        t.SetAcctID(Acct);
        t.SetSum(Currency::fromDouble(std::abs(Amount)));
        t.SetTransDate(Day);
        EXPECT_TRUE(t.Save()) << logText();
        return t.ID;
    }
    static TDateTime day(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }

    // The register of an account, shown and loaded.
    TTestRegisterFm *open(int Acct = CashAcct)
    {
        reg = new TTestRegisterFm;
        reg->PageId = Acct;
        reg->resize(900, 600);
        reg->show();
        reg->RefreshData();
        pump();
        return reg;
    }
    int bookCount() { return count(QStringLiteral("from TBTransaction")); }
    // The text of a save refused by Disk: the disk's reason, the book's folder and what to do.
    QString refusedSaveText(const testenv::DiskRefusal &Disk) const
    {
        return QStringLiteral("保存失败\n") + PlacedFailureReason(Disk.Errno, testenv::RefusingDisk::WrittenFile(book));
    }
    // Opens a register and types a row (Open) on the book reopened on a disk that refuses the write
    // as Disk does, then posts it: the register says why and where, keeps the row in editing with
    // what was typed, and the book keeps its rows; the same post, once the disk takes the write,
    // stores the row once. The register is closed before the book is reopened as it was.
    void postOnRefusingDisk(const testenv::DiskRefusal &Disk, const std::function<registers::TDealFm *()> &Open)
    {
        const QString before = bookState();
        const int transactions = bookCount();
        {
            testenv::RefusingDisk refusing(conn, book);
            QPointer<registers::TDealFm> page = Open();
            ASSERT_TRUE(page && page->Rows.State() == registers::TDealRowState::Insert);
            const QString typed = rowText(*page);
            boxes.clear();
            refusing.failNextWrite(Disk.Errno);
            EXPECT_FALSE(page->Rows.Post());
            refusing.failNothing();
            EXPECT_EQ(page->Rows.State(), registers::TDealRowState::Insert) << "the refused row stays in editing";
            EXPECT_EQ(rowText(*page), typed);
            EXPECT_TRUE(page->isVisible());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, refusedSaveText(Disk));
            EXPECT_EQ(bookState(), before);
            boxes.clear();
            EXPECT_TRUE(page->Rows.Post()) << (boxes.empty() ? QString() : boxes.back().text);
            EXPECT_EQ(bookCount(), transactions + 1) << "the row is stored once";
            delete page.data();
        }
    }
    // The values of the current row of Page's grid, field by field.
    static QString rowText(const registers::TDealFm &Page)
    {
        QStringList cells;
        for (const QString &field : Page.Rows.FieldNames())
            cells << field + QLatin1Char('=') + Page.Rows.Value(field).toString();
        return cells.join(QLatin1Char(' '));
    }
    QString iniValue(const QString &Key)
    {
        TLsIniFile ini;
        ini.FileName = registers::TDealFm::DealOptionFile();
        return ini.ReadString(QStringLiteral("TTestRegisterFm"), Key, QStringLiteral("<none>"));
    }
    void writeIni(const QString &Key, const QString &Value)
    {
        TLsIniFile ini;
        ini.FileName = registers::TDealFm::DealOptionFile();
        ini.WriteString(QStringLiteral("TTestRegisterFm"), Key, Value);
    }

    TDateTime today = day(2026, 12, 14); // a Monday
    std::deque<int> answers;
    QStringList captions;
    QPointer<TTestRegisterFm> reg;

private:
    std::function<TDateTime()> m_savedToday;
    TSettings *m_savedSettings = nullptr;
    std::unique_ptr<TSettings> m_settings;
};

} // namespace registertest
