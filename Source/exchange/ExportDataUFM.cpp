/*
 * Builds the export dialog and carries one export from the form's fields to a finished file. The
 * constructor lays out two tabs and fills them with defaults, the open accounts and the saved data
 * kinds. BtnOkClick checks the fields, locks the controls with SetWorking and calls RunExport,
 * which settles the path, copies the form into a TExport and runs it. While that works, progress
 * messages come back to the dialog through HandleMessage and move the bar. The sign of the result
 * then decides the ending: -1 keeps the dialog open for a correction, another negative value
 * reports failure and closes it, and zero or more reports success.
 */
#include "ExportDataUFM.h"

#include "ExportUt.h"

#include "FileChooser.h"
#include "tvDatetimePicker.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "UserFolders.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString S(const char *Text) { return QString::fromUtf8(Text); }

QLabel *label(QWidget *Parent, const char *Name, const char *Text, int X, int Y, int W = 120)
{
    auto *l = new QLabel(S(Text), Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setGeometry(X, Y, W, 20);
    return l;
}

// Controls marked to be disabled while the dialog works.
void tag(QWidget *Control) { Control->setProperty("Tag", 9); }

// The check boxes on the options page, in the order of the form.
constexpr struct
{
    // The object name given to the check box. The entry's position in the table sets its place in
    // the grid, while kind sets its slot in m_kindBoxes, so entries can be reordered without
    // changing what they select.
    const char *name;
    int kind;
} OptionBoxes[] = {
    {"chkTransInfo", ekTransInfo}, {"chkAcctInfo", ekAcctInfo}, {"chkPersons", ekPerson},
    {"chkCurrency", ekCurrency},   {"chkPrac", ekPrac},         {"chkTransFee", ekTransFee},
    {"chkDebt", ekDebt},           {"chkPlanDiary", ekPlanDiary}, {"chkBudget", ekBudget},
    {"chkFund", ekFund},           {"chkRemindSet", ekRemindSet}, {"chkSecurity", ekSecurity},
    {"chkCategory", ekCategory},
};

} // namespace

TExportDataFm::TExportDataFm(QWidget *parent) : TOkCancelDialogFm(parent)
{
    setObjectName(QStringLiteral("TExportDataFm"));
    setWindowTitle(S("数据导出"));
    QWidget *client = ClientPanel();
    client->resize(460, 318);
    Panel1()->resize(460, 56);
    label(Panel1(), "lbTitle", "将账簿中的数据导出为数据交换文件，可以在其他账簿中导入。", 64, 18, 380);

    RzPageControl1 = new QTabWidget(client);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setGeometry(8, 60, 444, 206);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    tbsOptions = new QWidget;
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    RzPageControl1->addTab(TabSheet1, S("基本"));
    RzPageControl1->addTab(tbsOptions, S("数据选项"));
    tag(RzPageControl1);

    label(TabSheet1, "Label1", "导出文件名称:", 10, 12);
    edName = new QLineEdit(TabSheet1);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(130, 10, 210, 22);
    edName->setMaxLength(255);
    tag(edName);
    auto *btnBrowser = new QPushButton(S("浏览..."), TabSheet1);
    btnBrowser->setObjectName(QStringLiteral("btnBrowser"));
    btnBrowser->setGeometry(346, 9, 80, 24);
    tag(btnBrowser);

    label(TabSheet1, "Label2", "导出数据账户:", 10, 46);
    cbAccount = new QComboBox(TabSheet1);
    cbAccount->setObjectName(QStringLiteral("cbAccount"));
    cbAccount->setGeometry(130, 44, 210, 22);
    tag(cbAccount);

    label(TabSheet1, "Label3", "导出数据起止日期:", 10, 80);
    dpkBeginDate = new TLsDatetimePicker(TabSheet1);
    dpkBeginDate->setObjectName(QStringLiteral("dpkBeginDate"));
    dpkBeginDate->setGeometry(130, 78, 100, 22);
    tag(dpkBeginDate);
    label(TabSheet1, "Label4", "到", 236, 80, 20);
    dpkEndDate = new TLsDatetimePicker(TabSheet1);
    dpkEndDate->setObjectName(QStringLiteral("dpkEndDate"));
    dpkEndDate->setGeometry(258, 78, 100, 22);
    tag(dpkEndDate);

    label(TabSheet1, "Label5", "导入时时间段内数据", 10, 114);
    cbAddTransType = new QComboBox(TabSheet1);
    cbAddTransType->setObjectName(QStringLiteral("cbAddTransType"));
    cbAddTransType->setGeometry(130, 112, 120, 22);
    cbAddTransType->addItems({S("增加"), S("删除并覆盖")});
    tag(cbAddTransType);

    chkUpdateAcctBala = new QCheckBox(S("导入时更新账户余额"), TabSheet1);
    chkUpdateAcctBala->setObjectName(QStringLiteral("chkUpdateAcctBala"));
    chkUpdateAcctBala->setGeometry(10, 146, 200, 20);
    chkUpdateAcctBala->hide();
    tag(chkUpdateAcctBala);

    int index = 0;
    // Boxes fill a grid of three columns, 140 apart, with rows 30 apart. Index 4 (chkPrac) gives
    // column 1 and row 1, so it sits at x = 16 + 140 = 156 and y = 12 + 30 = 42.
    for (const auto &box : OptionBoxes) {
        auto *check = new QCheckBox(ExchangeKindCaption(box.kind), tbsOptions);
        check->setObjectName(QString::fromLatin1(box.name));
        check->setGeometry(16 + (index % 3) * 140, 12 + (index / 3) * 30, 130, 20);
        tag(check);
        m_kindBoxes[size_t(box.kind)] = check;
        ++index;
    }
    // The fourteenth kind has no place in the table above. Its box is hidden and belongs to the
    // client panel, not to tbsOptions, yet it must exist: the loops over ExchangeKindCount use
    // each slot of m_kindBoxes without a null check, and its loaded state is still passed to the
    // exporter.
    auto *exchangePrice = new QCheckBox(ExchangeKindCaption(ekExchangePrice), client);
    exchangePrice->setObjectName(QStringLiteral("chkExchangePrice"));
    exchangePrice->setGeometry(8, 272, 120, 20);
    exchangePrice->hide();
    m_kindBoxes[ekExchangePrice] = exchangePrice;

    P = new QProgressBar(client);
    P->setObjectName(QStringLiteral("P"));
    P->setGeometry(8, 272, 444, 16);
    P->setTextVisible(false);
    P->setRange(0, 100);
    // Hidden until SetWorking shows it for the length of an export.
    P->hide();

    BtnOk()->move(210, 290);
    BtnCancel()->move(293, 290);
    BtnHelp()->move(376, 290);
    for (QWidget *w : {static_cast<QWidget *>(BtnOk()), static_cast<QWidget *>(BtnCancel()),
                       static_cast<QWidget *>(BtnHelp())})
        tag(w);
    // These buttons are looked up by name because the dialog has no accessor for them here; one
    // that isn't found is skipped.
    for (const char *name : {"btnCaptionClose", "btnCaptionHelp"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            tag(w);

    // The dialog's state on creation.
    const QString dataPath = Settings ? Settings->GetUserDataPath() : QString();
    // The folder and the date are joined as they are, with no separator added. Without Settings
    // the text is a bare file name, which RunExport places in the folder of the open book.
    edName->setText(dataPath + DateToChineseText(jetdate::today()) + QStringLiteral(".xml"));
    cbAddTransType->setCurrentIndex(0);
    chkUpdateAcctBala->setChecked(false);
    // The item data is the account ID that RunExport hands over as AcctFilter; 0 is the entry for
    // all accounts.
    cbAccount->addItem(S("<所有账户>"), 0);
    {
        // Finished, hidden and written-off accounts are left out of the list. If the select is
        // refused, the list still has the entry for all accounts, so the dialog stays usable.
        TLsQuery query;
        if (query.OpenSQL(QStringLiteral("select ID,Name from TBStdAcct where Finished=0 and HideFlag=0 and "
                                         "WriteOff=0 order by AcctType,ID"))) {
            for (; !query.Eof(); query.Next())
                cbAccount->addItem(query.FieldByName(u"Name")->AsString(), query.FieldByName(u"ID")->AsInteger());
        }
        query.Close();
    }
    cbAccount->setCurrentIndex(0);
    // The default window runs from 1 January of the current year to today.
    const QDate today = QDate::currentDate();
    dpkEndDate->SetDate(jetdate::today());
    dpkBeginDate->SetDate(jetdate::encodeDate(today.year(), 1, 1));
    // This exporter serves just to read the saved kinds. Its section name must stay the same as
    // the one RunExport saves under, or the choices would not come back the next time.
    TExport options;
    options.OptionSection = QStringLiteral("TExportDataFm");
    options.LoadOptions();
    for (int kind = 0; kind < ExchangeKindCount; ++kind)
        m_kindBoxes[size_t(kind)]->setChecked(options.HasKind(kind));

    connect(BtnOk(), &QPushButton::clicked, this, &TExportDataFm::BtnOkClick);
    connect(btnBrowser, &QPushButton::clicked, this, &TExportDataFm::BtnBrowserClick);
}

TExportDataFm::~TExportDataFm() = default;

bool TExportDataFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // The value is capped at the maximum, so surplus steps leave the bar full.
    if (Message.msg() == UM_PROGRESSSTEP) {
        P->setValue(std::min(P->value() + 1, P->maximum()));
        return true;
    }
    if (Message.msg() == UM_PROGRESSMAX) {
        // A count of zero or less leaves the range alone, since a range of 0 to 0 would turn the
        // bar into Qt's busy indicator. Larger counts are cut to INT_MAX because the bar takes an
        // int.
        if (Message.wParam() > 0) {
            P->setRange(0, int(std::min<qint64>(Message.wParam(), INT_MAX)));
            P->setValue(0);
        }
        return true;
    }
    return TOkCancelDialogFm::HandleMessage(Message);
}

// The page is switched first because a control on a hidden tab can't show the focus. The control
// is also remembered: during RunExport it is disabled and setFocus has no effect, so BtnOkClick
// repeats the call later.
void TExportDataFm::FocusOn(QWidget *Page, QWidget *Control)
{
    RzPageControl1->setCurrentWidget(Page);
    Control->setFocus();
    m_refocus = Control;
}

// Locks or unlocks the controls carrying the tag value 9, found by a search through all
// descendants. A new control that must not change during an export needs tag() in the constructor.
// The progress bar has no tag; it is reset here and is visible just while working.
void TExportDataFm::SetWorking(bool Working)
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("Tag").toInt() == 9)
            w->setEnabled(!Working);
    for (QCheckBox *box : tbsOptions->findChildren<QCheckBox *>())
        box->setEnabled(!Working);
    P->setValue(0);
    P->setVisible(Working);
}

void TExportDataFm::BtnBrowserClick()
{
    TFileChoice choice;
    choice.Save = true;
    choice.Filter = S("XML文件(*.xml)");
    choice.DefaultSuffix = QStringLiteral("xml");
    // The whole text of the field is passed as the starting place, file name included.
    choice.Folder = edName->text();
    const QString file = ChooseFile(choice);
    // An empty answer leaves the typed name as it was.
    if (!file.isEmpty())
        edName->setText(file);
}

// The checks run in the order of the form and stop at the first failure, with a message and the
// focus on the field at fault. Nothing is locked until they have passed.
void TExportDataFm::BtnOkClick()
{
    if (edName->text().trimmed().isEmpty()) {
        ShowMsgBox(S("请输入导出文件名！"));
        FocusOn(TabSheet1, edName);
        edName->selectAll();
        return;
    }
    if (cbAccount->currentIndex() < 0) {
        ShowMsgBox(S("请选择需要导出数据的账户！"));
        FocusOn(TabSheet1, cbAccount);
        return;
    }
    // Both dates must be valid before they are compared below.
    for (TLsDatetimePicker *picker : {dpkBeginDate, dpkEndDate})
        if (!IsValidDate(picker->Date())) {
            ShowMsgBox(S("请输入正确的日期格式！"));
            FocusOn(TabSheet1, picker);
            return;
        }
    // Equal dates pass, which exports a single day.
    if (dpkBeginDate->Date() > dpkEndDate->Date()) {
        ShowMsgBox(S("请输入正确的时间段，结束日期不能小于开始日期！"));
        FocusOn(TabSheet1, dpkEndDate);
        return;
    }
    // The search covers the options page alone, so the hidden exchange price box can't satisfy
    // this check by itself.
    bool anyKind = false;
    for (QCheckBox *box : tbsOptions->findChildren<QCheckBox *>())
        anyKind = anyKind || box->isChecked();
    if (!anyKind) {
        ShowMsgBox(S("请至少选择一种导出数据！"));
        FocusOn(tbsOptions, KindBox(ekAcctInfo));
        return;
    }
    // TInOut runs pending events while it reports progress, so the controls have to be disabled
    // first; otherwise a second click on OK could start another export inside this one.
    SetWorking(true);
    // Cleared so that a control remembered from an earlier refusal doesn't take the focus after
    // this run.
    m_refocus = nullptr;
    int result = -1;
    m_failReason.clear();
    // The exception is caught here so that SetWorking(false) below still runs. It becomes -2
    // rather than -1, because -1 would keep the dialog open without a word about the failure.
    try {
        result = RunExport();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TExportDataFm"));
        result = -2;
    }
    SetWorking(false);
    // Disabled controls lose the focus, so OK gets it back, unless a refusal below names another
    // control.
    BtnOk()->setFocus();
    if (result == -1) {
        // A name refused while the controls were disabled gets the focus once they are back.
        if (m_refocus)
            m_refocus->setFocus();
        return;
    }
    if (result < 0) {
        ShowErrorBox(m_failReason.isEmpty() ? S("导出失败！") : S("导出失败！") + QLatin1Char('\n') + m_failReason,
                     QStringLiteral("E_00902"));
        reject();
        return;
    }
    ShowMsgBox(S("导出成功"), QString(), MB_ICONINFORMATION);
    accept();
}

// Works in stages: split the typed name, settle the folder, test that the file can be made, then
// copy the form into the exporter. Each refusal before the exporter starts shows its own message
// or follows the user's "no", and returns -1.
int TExportDataFm::RunExport()
{
    QString name = edName->text().trimmed();
    if (name.isEmpty()) {
        ShowMsgBox(S("请输入或选择导出文件！"));
        FocusOn(TabSheet1, edName);
        return -1;
    }
    // Either kind of slash may be typed. For example, "out\book.xml" becomes "out/book.xml" with
    // the slash at 3, so the file name is "book.xml" and the folder "out/". With no slash the
    // index is -1, and mid(0) takes the whole text as the file name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString fileName = name.mid(slash + 1).trimmed();
    if (fileName.isEmpty()) {
        ShowMsgBox(S("请在路径后输入文件名！"));
        FocusOn(TabSheet1, edName);
        return -1;
    }
    QString folder = slash >= 0 ? name.left(slash + 1) : QString();
    // A name without a folder goes beside the open book. With no book open the folder stays empty
    // and is refused below.
    if (folder.trimmed().isEmpty()) {
        const QString book = CurrentConnection ? CurrentConnection->GetDatabase() : QString();
        folder = book.isEmpty() ? QString() : QFileInfo(book).absolutePath();
    }
    // A folder made here (maybe inside a folder other users may write) is used only when it came out
    // the user's alone, never through a name another user put there.
    QString why;
    // The order matters: an empty folder is refused before anything is created, a missing one is
    // made next, and the last test also refuses an existing path that is a file.
    if (folder.isEmpty()
        || (!QFileInfo(folder).exists() && !win::UsableOwnFolder(folder, &why))
        || !QFileInfo(folder).isDir()) {
        ShowMsgBox(WithReason(S("不能创建输入的路径，请重新输入！"), why));
        FocusOn(TabSheet1, edName);
        return -1;
    }
    // The book's absolutePath has no trailing separator while a typed folder keeps its own, so the
    // join goes through AddBackslash.
    const QString path = AddBackslash(folder) + fileName;
    // A name that is there counts even when it is a link that leads nowhere: the probe makes a new
    // file of its own under the name and never follows a link to create one elsewhere.
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0) {
        const int probe = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written = probe >= 0;
        // errno is read at once, before a later call can change it.
        const int refused = written ? 0 : errno;
        // The probe file is removed again; it only showed that the name can be created, and the
        // exporter writes the real file.
        if (written) {
            ::close(probe);
            ::unlink(native.constData());
        }
        if (!written) {
            // Unlocked before FocusOn, so the name field can take the focus. BtnOkClick unlocks
            // again, which does no harm.
            SetWorking(false);
            FocusOn(TabSheet1, edName);
            ShowErrorBox(WithReason(S("创建导出文件出现错误，请重新输入导出文件名！"), RefusalReason(refused)), QStringLiteral("E_00901"));
            return -1;
        }
    } else if (!AskYesNo(S("文件已经存在，是否覆盖？"))) {
        return -1;
    }
    TExport exporter;
    exporter.OptionSection = QStringLiteral("TExportDataFm");
    exporter.DataKinds = 0;
    for (int kind = 0; kind < ExchangeKindCount; ++kind)
        exporter.SetKind(kind, m_kindBoxes[size_t(kind)]->isChecked());
    // The list index counts from 0 and the exporter's value from 1: "增加" gives 1 and "删除并覆盖" gives
    // 2.
    exporter.SetAddTransType(cbAddTransType->currentIndex() + 1);
    // The meaning is inverted: a ticked box asks for balances to be updated, so an unticked one,
    // as set on creation, means keep them.
    exporter.SetKeepAcctOnlineBala(!chkUpdateAcctBala->isChecked());
    exporter.AcctFilter = cbAccount->currentData().toInt();
    exporter.BeginDate = dpkBeginDate->Date();
    exporter.EndDate = dpkEndDate->Date();
    // The dialog passes itself as the window for progress messages, which arrive in HandleMessage.
    const int result = exporter.ExportToFile(path, this);
    // Copied out because the exporter is a local object and BtnOkClick shows the reason after it
    // is gone.
    m_failReason = exporter.FailReason;
    // The choice of kinds is saved after a successful export; a failed one leaves the stored
    // options as they were.
    if (result >= 0)
        exporter.SaveOptions();
    return result;
}

void ShowExportDataDlg(QWidget *Owner)
{
    TExportDataFm dialog(Owner);
    dialog.exec();
}
