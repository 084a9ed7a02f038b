#pragma once
// Driving the account wizards in the tests: a template book with its dictionaries, a modal run
// whose steps happen inside the dialog's own loop, the fields found by their names, and the pages
// saved as pictures when LARKSPEND_SHOT_DIR names a folder.
#include "AccountsFixture.h"

#include "AcctDicAdapter.h"
#include "AcctGuideKit.h"
#include "AcctKinds.h"
#include "DicTable.h"
#include "UAcctGuideMain.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace accountstest {

class GuideBookTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        InstallDicAdapters();
        RebuildDicTables();
        RegisterCardAndAssetGuides();
    }
    void TearDown() override
    {
        // The factory is the process's: other tests find it as they would without these wizards.
        for (int kind : {3, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19})
            TAcctGuideMain::RegisterGuide(kind, {});
        for (int kind : {5, 13}) // the fixed-deposit and insurance wizards
            TAcctGuideMain::RegisterGuide(kind, {});
        FreeDicTables();
        RemoveDicAdapters();
        AccountsTest::TearDown();
    }

    // A money account made through the model, for the capital lists.
    template <class T = TCashAcct>
    int makeAcct(const QString &Name, int CurrType = 1)
    {
        T acct;
        acct.Name = Name;
        acct.CurrType = CurrType;
        EXPECT_TRUE(acct.Save()) << Name.toStdString();
        return acct.ID;
    }

    // Everything the wizards may write, to compare a book before and after a refused save.
    QString bookState()
    {
        QString text;
        for (const char *table : {"TBStdAcct", "TBAcctGroup", "TBAcctRelation", "TBCreditCardAcct", "TBAssetAcct",
                                  "TBSecurityAcct", "TBDepositAcct", "TBAcctDetail", "TBTransaction",
                                  "TBStatement", "TBRemindSetting", "TBRemindTypeSet", "TBStdPrice", "TBSchedule", "TBStdTransObject"})
            text += QString::fromLatin1(table) + QLatin1Char('\n')
                    + testenv::rowsText(*conn.GetConnection(), QStringLiteral("select * from ") + QLatin1String(table));
        return text;
    }

    // The rows of a select in SQLite's own SQL, cells joined by '|', one line each.
    QString rows(const QString &Sql) { return testenv::rowsText(*conn.GetConnection(), Sql); }

    // A save that the book refused: the wizard still open with "保存失败！", nothing written, and the
    // account dictionary without the account that was to be made.
    void expectRefused(int Result, bool StillOpen, const QString &Before)
    {
        EXPECT_EQ(Result, 0);
        EXPECT_TRUE(StillOpen);
        EXPECT_EQ(lastBox(), "保存失败！");
        EXPECT_EQ(bookState(), Before);
        const int next = rows(QStringLiteral("select coalesce(max(ID),0)+1 from TBStdAcct")).trimmed().toInt();
        EXPECT_EQ(DicTables->GetAcctTable()->IndexOfID(next), -1);
    }

    std::string lastBox() const { return boxes.empty() ? std::string() : boxes.back().text.toStdString(); }
};

template <class T>
T *field(QWidget &Guide, const char *Name)
{
    T *w = Guide.findChild<T *>(QString::fromLatin1(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

inline void next(TAcctGuideMain &Guide) { Guide.WizardCtrl()->NextButton()->click(); }
inline void back(TAcctGuideMain &Guide) { Guide.WizardCtrl()->BackButton()->click(); }
inline QString pageName(TAcctGuideMain &Guide)
{
    QStackedWidget *nb = Guide.WizardCtrl()->NoteBook();
    return nb && nb->currentWidget() ? nb->currentWidget()->objectName() : QString();
}

// A choice in a drop-down as the user makes it: the key, then the close-up.
inline void choose(shell::TLsDropDownList *DropDown, int Key)
{
    const int old = DropDown->Key();
    DropDown->SetKey(Key);
    if (DropDown->OnCloseUp && old != DropDown->Key())
        DropDown->OnCloseUp(DropDown);
}
inline void closeUp(shell::TLsDropDownList *DropDown)
{
    if (DropDown->OnCloseUp)
        DropDown->OnCloseUp(DropDown);
}
inline void typeAmount(TLsCalcuEdit *Edit, double Value) { Edit->SetValue(Value); }

// Runs the wizard; Steps runs inside its modal loop. The dialog is closed afterwards when the
// steps left it open; Execute's result is returned.
inline int runGuide(TAcctGuideMain &Guide, const std::function<void()> &Steps, int Mode = 0)
{
    QTimer::singleShot(0, &Guide, [&Guide, Steps] {
        Steps();
        if (Guide.isVisible())
            Guide.reject();
    });
    return Guide.Execute(Mode);
}

// Every page of the wizard as a picture, when a folder for them is named.
inline void shootPages(TAcctGuideMain &Guide, const QString &Prefix)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    QStackedWidget *nb = Guide.WizardCtrl()->NoteBook();
    if (dir.isEmpty() || !nb)
        return;
    const int current = nb->currentIndex();
    for (int i = 0; i < nb->count(); ++i) {
        nb->setCurrentIndex(i);
        Guide.WizardCtrl()->RefreshButtons();
        pump();
        const QString name = QStringLiteral("%1/%2-%3-%4").arg(dir, Prefix).arg(i).arg(nb->widget(i)->objectName());
        Guide.grab().save(name + QStringLiteral(".png"));
        // The other tabs of a tabbed page too.
        for (QTabWidget *tabs : nb->widget(i)->findChildren<QTabWidget *>()) {
            const int shown = tabs->currentIndex();
            for (int t = 1; t < tabs->count(); ++t)
                if (tabs->isTabVisible(t)) {
                    tabs->setCurrentIndex(t);
                    pump();
                    Guide.grab().save(name + QStringLiteral("-tab%1.png").arg(t));
                }
            tabs->setCurrentIndex(shown);
        }
    }
    nb->setCurrentIndex(current);
    Guide.WizardCtrl()->RefreshButtons();
}

} // namespace accountstest

inline void PrintTo(const QString &Text, std::ostream *Out) { *Out << '"' << Text.toStdString() << '"'; }
