#pragma once
// What the entry tests share: a book made from the template with a few accounts, its dictionaries
// and balance cache, the message boxes and event sounds recorded, a current page that counts its
// data-change notices, and the driving of the modal dialogs.
#include "TransDlg.h"

#include "ChildFormUnt.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainUnit.h"
#include "PageHost.h"
#include "PopupWindow.h"
#include "RefusingDisk.h"
#include "TemplateBook.h"
#include "ThemeUI.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "PriceMemory.h"
#include "Category.h"
#include "DicTable.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

// Readable texts in the failure messages.
inline void PrintTo(const QString &Text, std::ostream *os) { *os << '"' << Text.toStdString() << '"'; }
inline void PrintTo(const QStringList &List, std::ostream *os) { *os << List.join(QStringLiteral(" ; ")).toStdString(); }

namespace entrytest {

// Accounts of the fixture book.
constexpr int CashAcct = 1;     // 现金, RMB
constexpr int BankAcct = 2;     // 工资卡, RMB
constexpr int DollarAcct = 3;   // 美元现金, USD
constexpr int ExchangeAcct = 4; // 外汇账户
constexpr int RMB = 1;
constexpr int USD = 2;

// Categories of the template: an expense child with its parent, another expense, an income.
constexpr int Meals = 111;     // 早午晚餐, under 110 食品酒水
constexpr int MealsTop = 110;
constexpr int Clothes = 129;   // 衣服裤子, under 128
constexpr int Windfall = 109;  // 意外来钱 (income), under 105
constexpr int WindfallTop = 105;

// A page that counts the data-change notices it receives.
class TCountingPage : public TChildForm
{
    Q_OBJECT
public:
    using TChildForm::TChildForm;
    QString GetTitle() override { return QStringLiteral("测试页"); }
    int notices = 0;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override
    {
        if (Message.msg() == UM_DATACHANGED)
            ++notices;
        return TChildForm::HandleMessage(Message);
    }
};

struct Box
{
    QString text;
    int flags;
};

inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs Step on the modal dialog once it is up (cast to T, nullptr when none or another kind); a
// dialog the step leaves open is cancelled after a while so that a failing test cannot hang.
template <class T>
void whenModal(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        Step(qobject_cast<T *>(dialog.data()));
        if (dialog && dialog->isVisible())
            QTimer::singleShot(3000, dialog, [dialog] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
    });
}

// Runs Step on the running popup (the program's popups run their own loop); a popup the step
// leaves open is cancelled after a while.
template <class T>
void whenPopup(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<TPopupWindow> popup = TPopupWindow::Current();
        Step(qobject_cast<T *>(popup.data()));
        if (popup && popup->Running())
            QTimer::singleShot(3000, popup, [popup] {
                if (popup && popup->Running())
                    popup->CloseWith(TPopupWindow::mrCancel);
            });
    });
}

// The named child of a dialog.
template <class T>
T *child(QWidget *Dialog, const char *Name)
{
    T *w = Dialog ? Dialog->findChild<T *>(QString::fromLatin1(Name)) : nullptr;
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

inline void setKey(QWidget *Dialog, const char *Name, int Key)
{
    if (auto *d = child<shell::TLsDropDownList>(Dialog, Name))
        d->SetKey(Key);
}
inline void setText(QWidget *Dialog, const char *Name, const QString &Text)
{
    if (auto *e = child<QLineEdit>(Dialog, Name))
        e->setText(Text);
}
inline void click(QWidget *Dialog, const char *Name)
{
    if (auto *b = child<QPushButton>(Dialog, Name))
        b->click();
}

// Saves the dialog as it looks to $LARKSPEND_SHOT_DIR/<Name>.png when that variable is set.
inline void shot(QWidget *Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty() && Widget)
        Widget->grab().save(QDir(dir).filePath(Name + QStringLiteral(".png")));
}

// While it lives, the price cache knows one dollar as worth 7.8 yuan (and nothing else).
class TKnownDollarRate
{
public:
    TKnownDollarRate() : m_saved(PriceMemory)
    {
        PriceMemory = new TPriceMemory;
        PriceMemory->AddRecord({jetdate::today(), RMB, Currency::fromRaw(78000), USD, Currency::fromUnits(1)});
    }
    ~TKnownDollarRate()
    {
        delete PriceMemory;
        PriceMemory = m_saved;
    }
    TKnownDollarRate(const TKnownDollarRate &) = delete;
    TKnownDollarRate &operator=(const TKnownDollarRate &) = delete;

private:
    TPriceMemory *m_saved;
};

// Leaves an edit as the user would (its exit handler runs).
inline void leave(QWidget *Edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(Edit, &out);
}

// A new entry of one kind as the user fills it, for the tables of refused saves.
struct RefusedEntry
{
    const char *name;
    int kind, acct;
    std::function<void(TTransDlgFm *)> fill;
    int object = 0;
};

class EntryTest : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        m_box = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &text, const QString &, int flags) {
            boxes.push_back({text, flags});
            return IDOK;
        });
        SetCategorySortModeSource([] { return 0; });
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                              "(1, '现金', 1, 1), (2, '工资卡', 2, 1), (3, '美元现金', 1, 2), (4, '外汇账户', 12, 1)"));
        RebuildDicTables();
        m_savedCache = AcctObjBalance;
        AcctObjBalance = nullptr;
        InitAcctObjBalance();
        CreateThemeHolder();
        m_savedSound = TMainForm::Hooks().PlayEventSound;
        TMainForm::Hooks().PlayEventSound = [this](int Event) { sounds << Event; };
        page = new TCountingPage;
        SetCurrentPageSource([this] { return page.data(); });
    }
    void TearDown() override
    {
        SetCurrentPageSource({});
        delete page.data();
        TMainForm::Hooks().PlayEventSound = m_savedSound;
        FreeThemeHolder();
        FreeAcctObjBalance();
        AcctObjBalance = m_savedCache;
        FreeDicTables();
        SetCategorySortModeSource({});
        SetMessageBoxHook(m_box);
        pump();
        TemplateBookTest::TearDown();
    }

    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
    int freq(int Category) { return value(QStringLiteral("select Freq from TBCategory where ID=%1").arg(Category), QStringLiteral("Freq")).toInt(); }
    double cached(int Acct, int Object)
    {
        const TAcctObjBalanceItem *item = AcctObjBalance->FindItem(Acct, Object);
        return item ? item->LastSum : 0;
    }
    int lastTransId() { return value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt(); }
    // The amounts (ten-thousandths) of an account's lines of one transaction, in line order.
    QString lineAmounts(int TransId, int Acct)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT CAST(ROUND(Amount*10000) AS INTEGER) FROM TBStatement WHERE TransId=%1 "
                                                "AND AcctID=%2 ORDER BY ID")
                                     .arg(TransId)
                                     .arg(Acct))
            .trimmed()
            .replace(QLatin1Char('\n'), QLatin1Char(','));
    }
    // The six transaction tables, the key counters and the use counts, as text.
    QString bookState()
    {
        QString text;
        for (const char *table : {"TBTransaction", "TBStatement", "TBPlanTransaction", "TBPlanStatement", "TBCategory"})
            text += testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        return text + testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM sqlite_sequence ORDER BY name"));
    }

    // The dialog of a new entry of Kind for Acct, filled by Fill and saved (保存退出) while the
    // book's next write fails as Disk fails it: the dialog must stay open, the box say "保存失败"
    // and why, in which folder and what to do, and the book keep what it had. The dialog is cancelled afterwards.
    void expectRefusedSaveSaysWhy(int Kind, int Acct, const std::function<void(TTransDlgFm *)> &Fill,
                                  const testenv::DiskRefusal &Disk, int Object = 0)
    {
        const QString before = bookState();
        bool opened = false, openAfter = false;
        {
            testenv::RefusingDisk disk(conn, book);
            whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
                ASSERT_NE(dialog, nullptr);
                opened = true;
                Fill(dialog);
                boxes.clear();
                disk.failNextWrite(Disk.Errno);
                click(dialog, "btnSaveExit");
                disk.failNothing();
                openAfter = dialog->isVisible();
                if (openAfter)
                    click(dialog, "btnCancel");
            });
            TTransDlgFm::NewTransaction(Kind, Acct, Object, 0);
            pump();
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(openAfter) << "the dialog stays with what was typed";
        QStringList said;
        for (const Box &b : boxes)
            said << b.text;
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败\n") + PlacedFailureReason(Disk.Errno, testenv::RefusingDisk::WrittenFile(book))) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bookState(), before);
        boxes.clear();
    }

    // expectRefusedSaveSaysWhy for every entry of Entries on every refusing disk; After checks
    // what else each refusal must have left as it was.
    void expectEveryRefusedSaveSaysWhy(const std::vector<RefusedEntry> &Entries, const std::function<void()> &After = {})
    {
        for (const RefusedEntry &entry : Entries)
            for (const testenv::DiskRefusal &disk : testenv::DiskRefusals) {
                SCOPED_TRACE(std::string(entry.name) + " " + disk.name);
                expectRefusedSaveSaysWhy(entry.kind, entry.acct, entry.fill, disk, entry.object);
                if (After)
                    After();
            }
    }

    std::vector<Box> boxes;
    QList<int> sounds;
    QPointer<TCountingPage> page;

private:
    MessageBoxHook m_box;
    TAcctObjBalance *m_savedCache = nullptr;
    std::function<void(int)> m_savedSound;
};

} // namespace entrytest
