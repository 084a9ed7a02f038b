/*
 * Lets the user pick a bank plug-in and runs it to create accounts. The constructor scans the
 * plug-ins into the combo box, with the plug-in's ID as item data; Execute preselects one, shows
 * the dialog modally and, once the finish handler has accepted it, reads the ID back and starts
 * the plug-in. A single guarded pointer, shared by Execute and Current, marks the wizard being
 * shown and keeps Execute from opening a second one.
 */
#include "UNewOnlineBankAcct.h"

#include "AcctGuideKit.h"
#include "PluginList.h"
#include "UpdatePluginDlg.h"
#include "tvUtils.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

using namespace acctguide;

namespace {

// A QPointer goes back to null by itself when the wizard it holds is destroyed; returning a
// reference lets Execute set and clear it.
QPointer<TNewOnlineBankAcct> &current()
{
    static QPointer<TNewOnlineBankAcct> instance;
    return instance;
}

} // namespace

TNewOnlineBankAcct::TNewOnlineBankAcct(QWidget *parent) : TAcctGuideMain(parent), Plugins(TPluginList::Create())
{
    setObjectName(QStringLiteral("NewOnlineBankAcct"));
    setWindowTitle(QStringLiteral("新建网银联网账户"));
    QStackedWidget *book = MakeNoteBook(this, 520, 300);
    QWidget *page = AddPage(book, QStringLiteral("OnlineBank"));
    QGroupBox *group = AddGroup(page, QStringLiteral(" 建立网银联网账户 "));
    TRows rows(group);
    cbBankList = new QComboBox(group);
    cbBankList->setObjectName(QStringLiteral("cbBankList"));
    cbBankList->setEditable(false);
    rows.Place(QStringLiteral("网银列表"), cbBankList);
    lbInfo = new QLabel(group);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setStyleSheet(QStringLiteral("color: red"));
    // The light marks the explanation, as in the other account wizards; above it the information has
    // two lines (a refused plug-in folder is named with its path).
    const int noteY = rows.Y + 34, noteX = rows.LabelX + 22;
    lbInfo->setWordWrap(true);
    lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbInfo->setGeometry(rows.LabelX, rows.Y, group->width() - 2 * rows.LabelX, noteY - rows.Y - 2);
    AddHintImage(this, group, rows.LabelX, noteY, QStringLiteral("imgHint"));
    AddNote(group,
            {QStringLiteral("请您从网银列表中选择您将建立的联网账户所属网银，"),
             QStringLiteral("在您确定后系统将自动联网并取得您的账户列表。")},
            noteX, noteY, group->width() - noteX - rows.LabelX, QStringLiteral("lbExplain"));
    // One page and no page turns: Back is the plug-in update, forward is the finish.
    WizardCtrl()->SetNoteBook(nullptr);
    WizardCtrl()->SetCaptionOfBack(QStringLiteral("更新插件"));
    WizardCtrl()->OnBackClick = [this](TWizardCtrl *, bool &AllowChange) {
        AllowChange = false;
        UpdatePlugins();
    };
    FillBankList();
}

TNewOnlineBankAcct::~TNewOnlineBankAcct() = default;

TNewOnlineBankAcct *TNewOnlineBankAcct::Current() { return current(); }

// Clears before adding, so a repeated call after an update leaves no duplicates, but the user's
// previous choice is lost with the old items.
void TNewOnlineBankAcct::FillBankList()
{
    Plugins->ScanFolder();
    cbBankList->clear();
    for (int i = 0; i < Plugins->Count(); ++i) {
        const TPluginInfo *plugin = Plugins->GetPlugin(i);
        if (plugin->Name != QStringLiteral("社保"))
            cbBankList->addItem(plugin->Name, plugin->Id);
    }
    lbInfo->setText(cbBankList->count() == 0 ? Plugins->NoPluginText(QStringLiteral("没有发现网银插件，请联网更新插件")) : QString());
}

void TNewOnlineBankAcct::WizardCtrlFinishClick(TWizardCtrl *)
{
    // The index is -1 when the list is empty, so without a plug-in to choose the dialog stays
    // open.
    if (cbBankList->currentIndex() < 0) {
        ShowMsgBox(QStringLiteral("请选择联网银行！"));
        return;
    }
    accept();
}

void TNewOnlineBankAcct::UpdatePlugins()
{
    if (ShowUpdatePluginDlg(false, 0, 1))
        FillBankList();
}

bool TNewOnlineBankAcct::Execute(int Param, QWidget *Owner)
{
    // One wizard at a time.
    if (current())
        return false;
    TNewOnlineBankAcct wizard(Owner);
    current() = &wizard;
    if (wizard.cbBankList->count() > 0)
        wizard.cbBankList->setCurrentIndex(0);
    // findData gives -1 for an ID not in the list, such as that of a plug-in filtered out, and the
    // first entry chosen above then stays.
    if (const int at = wizard.cbBankList->findData(Param); at >= 0)
        wizard.cbBankList->setCurrentIndex(at);
    const bool ok = wizard.exec() == QDialog::Accepted;
    current() = nullptr;
    if (!ok)
        return false;
    // Read while the wizard still exists, since both the combo box and the plug-in list belong to
    // it.
    const int id = wizard.cbBankList->currentData().toInt();
    return wizard.Plugins->RunPlugin(id, QString(), QString(), QString(), TPluginList::OptCreateAccounts);
}
