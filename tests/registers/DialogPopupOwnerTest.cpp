// Every entry dialog's field that opens a popup (a lookup list, the calendar, the calculator, a
// combo box's list), opened and then the dialog closed under it as the window manager closes a
// window (a close request from outside): the dialog ends cancelled and its popup is gone at once,
// not left on the screen. The benefit dialog (领取保费) also by Esc and by its 取消 button.
#include "DealFixture.h"

#include "EntryDialogs.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "RegisterDialogs.h"
#include "TransDlgFactory.h"
#include "TransType.h"
#include "tvDatetimePicker.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace dialog_popup_owner_test {

using namespace entrytest;
using namespace registertest;

namespace {

// The fields of a dialog that open a popup, by name, in the order found.
QStringList popupFields(QWidget *Dialog)
{
    QStringList names;
    for (QWidget *w : Dialog->findChildren<QWidget *>()) {
        const auto *combo = qobject_cast<QComboBox *>(w);
        const auto *amount = qobject_cast<TLsCalcuEdit *>(w);
        const bool opens = qobject_cast<shell::TLsDropDownList *>(w) || qobject_cast<TLsDatetimePicker *>(w)
                           || (amount && !amount->isReadOnly()) // a figure the program shows opens no calculator
                           || (combo && combo->count() > 0);    // an empty list opens nothing
        if (opens && w->isVisible() && w->isEnabled() && !w->objectName().isEmpty() && !names.contains(w->objectName()))
            names << w->objectName();
    }
    return names;
}

void openFrom(QWidget *Field)
{
    Field->setFocus();
    if (auto *list = qobject_cast<shell::TLsDropDownList *>(Field))
        list->DropDown();
    else if (auto *date = qobject_cast<TLsDatetimePicker *>(Field))
        date->DropDown();
    else if (auto *amount = qobject_cast<TLsCalcuEdit *>(Field))
        amount->DropDown();
    else if (auto *combo = qobject_cast<QComboBox *>(Field))
        combo->showPopup();
}

QWidget *openPopup()
{
    if (TPopupWindow *popup = TPopupWindow::Current(); popup && popup->isVisible())
        return popup;
    return QApplication::activePopupWidget();
}

enum class TClose { WindowManager, Esc, CancelButton };

void closeDialog(QDialog *Dialog, TClose How)
{
    switch (How) {
    case TClose::WindowManager: {
        QCloseEvent close;
        QCoreApplication::sendEvent(Dialog->windowHandle(), &close);
        break;
    }
    case TClose::Esc: {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(Dialog, &esc);
        break;
    }
    case TClose::CancelButton: click(Dialog, "btnCancel"); break;
    }
}

class DialogPopupOwner : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterEntryDialogs();
        RegisterRegisterDialogs();
    }
    // Opens the new-entry dialog of Kind, opens the popup of its field Name and closes the dialog
    // under it; what is wrong is said in Faults.
    void closeUnderPopup(int Kind, const QString &Name, TClose How, QStringList &Faults)
    {
        bool opened = false, wentAtOnce = false;
        whenModal<TTransDlgFm>([&](TTransDlgFm *Dialog) {
            QWidget *field = Dialog ? Dialog->findChild<QWidget *>(Name) : nullptr;
            if (!field)
                return;
            QTimer::singleShot(0, Dialog, [&, Dialog] {
                QPointer<QWidget> popup = openPopup();
                opened = popup;
                closeDialog(Dialog, How);
                wentAtOnce = !popup || !popup->isVisible();
                // A popup left open is closed a while later, so that a failing case cannot hang.
                QTimer::singleShot(3000, [popup] {
                    if (popup && popup->isVisible())
                        popup->close();
                });
            });
            openFrom(field);
        });
        const int result = TTransDlgFm::NewTransaction(Kind, 0, 0, 0);
        pump();
        const QString where = QStringLiteral("%1 %2 (%3)").arg(Kind).arg(Name).arg(int(How));
        if (!opened)
            Faults << where + QStringLiteral(": no popup opened");
        else if (!wentAtOnce)
            Faults << where + QStringLiteral(": the popup stayed after its dialog closed");
        if (result != 2)
            Faults << where + QStringLiteral(": the dialog ended with %1").arg(result);
        if (openPopup())
            Faults << where + QStringLiteral(": a popup is still open");
    }
};

} // namespace

TEST_F(DialogPopupOwner, APopupGoesWhenItsDialogIsClosedUnderIt)
{
    QStringList faults;
    int fields = 0, dialogs = 0;
    for (int kind = 0; kind <= 69; ++kind) {
        if (!IsTransDialogRegistered(kind))
            continue;
        QStringList names;
        whenModal<TTransDlgFm>([&names](TTransDlgFm *Dialog) {
            if (!Dialog)
                return;
            names = popupFields(Dialog);
            click(Dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(kind, 0, 0, 0);
        pump();
        if (names.isEmpty())
            continue;
        ++dialogs;
        for (const QString &name : std::as_const(names)) {
            ++fields;
            closeUnderPopup(kind, name, TClose::WindowManager, faults);
        }
    }
    EXPECT_GE(dialogs, 50);
    EXPECT_GE(fields, 150);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DialogPopupOwner, TheBenefitDialogsPopupGoesHoweverTheDialogCloses)
{
    QStringList names;
    whenModal<TTransDlgFm>([&names](TTransDlgFm *Dialog) {
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("领取保费"));
        names = popupFields(Dialog);
        click(Dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_InsureGetFee, 0, 0, 0);
    pump();
    for (const char *field : {"SelAcct", "SelFundAcct", "edAmount", "edTransDate"})
        EXPECT_TRUE(names.contains(QLatin1String(field))) << field;
    QStringList faults;
    for (const TClose how : {TClose::WindowManager, TClose::Esc, TClose::CancelButton})
        for (const QString &name : std::as_const(names))
            closeUnderPopup(TTT_InsureGetFee, name, how, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace dialog_popup_owner_test
