/*
 * Lets the user pick an exchange file and the kinds of data to take from it, then runs TImport on
 * that file. The constructor ticks the boxes from the stored options; BtnOkClick checks the input,
 * copies the boxes into a fresh TImport and runs it inside the click handler. While it runs,
 * SetWorking locks the tagged controls, HandleMessage moves the progress bar, and m_running lets
 * the abort button reach the importer. The result code decides whether the dialog closes.
 */
#include "ImportDataUFM.h"

#include "ImportUt.h"

#include "FileChooser.h"
#include "MainCtrl.h"

#include "ErrProcess.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

QString ImportDataS(const char *Text) { return QString::fromUtf8(Text); }

// Marks a control that SetWorking must lock during an import; SetWorking tests for the same value
// 9, so both places have to change together.
void importDataTag(QWidget *Control) { Control->setProperty("Tag", 9); }

// Ties each visible box to its data kind. The row order only sets the place in the grid; kind is
// the index into m_kindBoxes and must stay below its 14 slots.
constexpr struct
{
    const char *name;
    int kind;
} ImportDataOptionBoxes[] = {
    {"chkTransInfo", ekTransInfo}, {"chkAcctInfo", ekAcctInfo}, {"chkPersons", ekPerson},
    {"chkCurrency", ekCurrency},   {"chkPrac", ekPrac},         {"chkTransFee", ekTransFee},
    {"chkDebt", ekDebt},           {"chkPlanDiary", ekPlanDiary}, {"chkBudget", ekBudget},
    {"chkFund", ekFund},           {"chkRemindSet", ekRemindSet}, {"chkSecurity", ekSecurity},
    {"chkCategory", ekCategory},
};

} // namespace

TImportDataFm::TImportDataFm(QWidget *parent) : TOkCancelDialogFm(parent)
{
    setObjectName(QStringLiteral("TImportDataFm"));
    setWindowTitle(ImportDataS("导入数据"));
    QWidget *client = ClientPanel();
    client->resize(460, 296);
    Panel1()->resize(460, 56);
    auto *title = new QLabel(ImportDataS("从数据交换文件中导入数据到当前账簿。"), Panel1());
    title->setObjectName(QStringLiteral("lbTitle"));
    title->setGeometry(64, 18, 380, 20);

    auto *nameLabel = new QLabel(ImportDataS("导入文件名:"), client);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setGeometry(12, 66, 80, 20);
    edName = new QLineEdit(client);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(92, 64, 264, 22);
    edName->setMaxLength(255);
    importDataTag(edName);
    edBrowser = new QPushButton(ImportDataS("浏览..."), client);
    edBrowser->setObjectName(QStringLiteral("edBrowser"));
    edBrowser->setGeometry(362, 63, 86, 24);
    importDataTag(edBrowser);

    OPtionsGroup = new QGroupBox(ImportDataS(" 导入数据选项 "), client);
    OPtionsGroup->setObjectName(QStringLiteral("OPtionsGroup"));
    OPtionsGroup->setGeometry(12, 96, 436, 150);
    int index = 0;
    for (const auto &box : ImportDataOptionBoxes) {
        auto *check = new QCheckBox(ExchangeKindCaption(box.kind), OPtionsGroup);
        check->setObjectName(QString::fromLatin1(box.name));
        check->setGeometry(16 + (index % 3) * 140, 24 + (index / 3) * 24, 130, 20);
        m_kindBoxes[size_t(box.kind)] = check;
        ++index;
    }
    // Fills the slot the table leaves open, because the loops over ExchangeKindCount dereference
    // the slots without a null check. As a child of client and not of OPtionsGroup, it does not
    // count when BtnOkClick looks for a ticked box.
    auto *exchangePrice = new QCheckBox(ExchangeKindCaption(ekExchangePrice), client);
    exchangePrice->setObjectName(QStringLiteral("chkExchangePrice"));
    exchangePrice->setGeometry(12, 250, 120, 20);
    exchangePrice->hide();
    m_kindBoxes[ekExchangePrice] = exchangePrice;

    P = new QProgressBar(client);
    P->setObjectName(QStringLiteral("P"));
    P->setGeometry(12, 250, 436, 16);
    P->setTextVisible(false);
    P->hide();

    btnAbort = new QPushButton(ImportDataS("中止"), client);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setGeometry(127, 268, 75, 25);
    btnAbort->hide();
    // Only raises a flag in the running importer, which has to notice it itself; outside an import
    // m_running is null and a click does nothing.
    connect(btnAbort, &QPushButton::clicked, this, [this] {
        if (m_running)
            m_running->AbortRequested = true;
    });

    BtnOk()->move(210, 268);
    BtnCancel()->move(293, 268);
    BtnHelp()->move(376, 268);
    for (QWidget *w : {static_cast<QWidget *>(BtnOk()), static_cast<QWidget *>(BtnCancel()),
                       static_cast<QWidget *>(BtnHelp())})
        importDataTag(w);
    for (const char *name : {"btnCaptionClose", "btnCaptionHelp"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            importDataTag(w);

    const QString dataPath = Settings ? Settings->GetUserDataPath() : QString();
    // The name the export dialog proposes today.
    edName->setText(dataPath + DateToChineseText(jetdate::today()) + QStringLiteral(".xml"));
    TImport options;
    options.OptionSection = QStringLiteral("TImportDataFm");
    options.LoadOptions();
    for (int kind = 0; kind < ExchangeKindCount; ++kind)
        m_kindBoxes[size_t(kind)]->setChecked(options.HasKind(kind));

    connect(BtnOk(), &QPushButton::clicked, this, &TImportDataFm::BtnOkClick);
    connect(edBrowser, &QPushButton::clicked, this, &TImportDataFm::BtnBrowserClick);
}

TImportDataFm::~TImportDataFm() = default;

bool TImportDataFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // A step past the end is held at the maximum, so a total announced too low just leaves the bar
    // full.
    if (Message.msg() == UM_PROGRESSSTEP) {
        P->setValue(std::min(P->value() + 1, P->maximum()));
        return true;
    }
    // A total of zero or less keeps the old range but still counts as handled; a larger one is
    // capped at INT_MAX, as the bar works with int.
    if (Message.msg() == UM_PROGRESSMAX) {
        if (Message.wParam() > 0) {
            P->setRange(0, int(std::min<qint64>(Message.wParam(), INT_MAX)));
            P->setValue(0);
        }
        return true;
    }
    return TOkCancelDialogFm::HandleMessage(Message);
}

// findChildren searches all levels, so a tagged control is found wherever it sits. Controls
// without the property read as 0 and are left alone, btnAbort among them.
void TImportDataFm::SetWorking(bool Working)
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("Tag").toInt() == 9)
            w->setEnabled(!Working);
    for (QCheckBox *box : OPtionsGroup->findChildren<QCheckBox *>())
        box->setEnabled(!Working);
    P->setValue(0);
    P->setVisible(Working);
    btnAbort->setVisible(Working);
    btnAbort->setEnabled(Working);
    // The import runs inside the click handler, so the locked state is painted at once instead of
    // waiting for the event loop.
    if (Working)
        repaint();
}

void TImportDataFm::BtnBrowserClick()
{
    TFileChoice choice;
    choice.Filter = ImportDataS("XML文件(*.xml)");
    choice.Folder = edName->text();
    const QString file = ChooseFile(choice);
    if (!file.isEmpty())
        edName->setText(file);
}

void TImportDataFm::BtnOkClick()
{
    const QString name = edName->text().trimmed();
    const auto refuse = [this](const char *Text, QWidget *Focus) {
        ShowMsgBox(ImportDataS(Text));
        if (Focus == edName)
            edName->selectAll();
        Focus->setFocus();
    };
    if (name.isEmpty())
        return refuse("请输入导入文件路径和文件名！", edName);
    if (!QFileInfo(name).isFile())
        return refuse("您输入的数据文件不存在！", edName);
    bool anyKind = false;
    for (QCheckBox *box : OPtionsGroup->findChildren<QCheckBox *>())
        anyKind = anyKind || box->isChecked();
    if (!anyKind)
        return refuse("请至少选择一种导入数据！", KindBox(ekAcctInfo));

    SetWorking(true);
    int result = -1;
    QString reason, notes;
    try {
        TImport importer;
        importer.OptionSection = QStringLiteral("TImportDataFm");
        importer.AskBeforeImport = true;
        importer.ShowResultText = false;
        importer.DataKinds = 0;
        for (int kind = 0; kind < ExchangeKindCount; ++kind)
            importer.SetKind(kind, m_kindBoxes[size_t(kind)]->isChecked());
        // Points to a local object, so it is set only around the call and cleared on the normal
        // and the exception path; a later abort click must not reach a destroyed importer.
        m_running = &importer;
        result = importer.ImportFromFile(name, this);
        m_running = nullptr;
        // The choice of kinds is stored only after a successful import; a failed or stopped one
        // leaves the saved options alone.
        if (result >= 0)
            importer.SaveOptions();
        reason = importer.FailReason;
        notes = importer.ResultText();
    } catch (const std::exception &e) {
        m_running = nullptr;
        LogEntityError(e, QStringLiteral("TImportDataFm"));
        result = -1;
    }
    SetWorking(false);
    edName->setFocus();
    BtnOk()->setFocus();
    // Zero and above is success and closes with accept(); -1 reports the failure and rejects; -3
    // keeps the dialog open; any other code closes it without a message from here.
    if (result >= 0) {
        if (MainCtrl && MainCtrl->MainWindowHandle)
            win::PostMessageToWindow(MainCtrl->MainWindowHandle, UM_REFRESHNAVBAR);
        // Records passed over are said with the success, never hidden by it.
        if (notes.isEmpty())
            ShowMsgBox(ImportDataS("导入成功"), QString(), MB_ICONINFORMATION);
        else
            ShowMsgBox(ImportDataS("导入成功") + QLatin1Char('\n') + notes, QString(), MB_ICONWARNING);
        accept();
    } else if (result == -1) {
        ShowErrorBox(reason.isEmpty() ? ImportDataS("导入失败！") : ImportDataS("导入失败！") + QLatin1Char('\r') + reason, QStringLiteral("E_01001"));
        reject();
    } else if (result == -3) {
        // Stopped: nothing was kept, and the user may choose again.
        ShowMsgBox(ImportDataS("导入已中止，账簿没有改变。"), QString(), MB_ICONINFORMATION);
    } else {
        reject();
    }
}

void ShowImportDataDlg(QWidget *Owner)
{
    TImportDataFm dialog(Owner);
    if (dialog.exec() == QDialog::Accepted && MainCtrl)
        MainCtrl->RefreshCurrentPage();
}
