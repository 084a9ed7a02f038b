#include "DiagnoseForm.h"

#include "DiagnoseData.h"
#include "ServicePages.h"
#include "WebPageKit.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "MainCtrl.h"
#include "WebBrowserEx.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

namespace {

const QString ImportIncExpWord = QStringLiteral("导入收支");
const QString ImportAssetsWord = QStringLiteral("导入资产");
const QString SaveReportWord = QStringLiteral("保存报告");

QString jsonArgs(const QStringList &Values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(Values)).toJson(QJsonDocument::Compact));
}

} // namespace

std::function<QString(QWidget *, const QString &)> &TDiagnoseFm::SaveFileDialog()
{
    static std::function<QString(QWidget *, const QString &)> dialog = [](QWidget *Parent, const QString &Proposed) {
        return QFileDialog::getSaveFileName(Parent, QStringLiteral("保存家庭财务诊断报告"), Proposed,
                                            QStringLiteral("Web档案，单一文件(*.mht)"));
    };
    return dialog;
}

TDiagnoseFm::TDiagnoseFm(QWidget *Parent) : TChildForm(Parent)
{
    setObjectName(QStringLiteral("DiagnoseFm"));
    setWindowTitle(GetTitle());
    lblName = webpagekit::AddTitle(this);
    Web = webpagekit::AddBrowser(this, "Web");
    servicepages::RouteServiceLinks(Web);
    Web->OnShowMessage = [this](const QString &Text, const QString &, quint32 Type, int &Result, bool &Handled) {
        Handled = true;
        if (command(Text)) {
            Result = IdOk;
            return;
        }
        Result = AppMessageBox(Text, ProductTitle(), int(Type)) == IDOK ? IdOk : IdCancel;
    };
    connect(Web, &TWebBrowserEx::DocumentComplete, this, [this] { documentComplete(); });
    servicepages::ShowNoticeOnFailedLoad(Web, NoticeText(), GetTitle());
}

TDiagnoseFm::~TDiagnoseFm()
{
    // The browser ends its load as it goes: no page of ours may hear of it then.
    Web->disconnect(this);
}

void TDiagnoseFm::RefreshData()
{
    TChildForm::RefreshData();
    lblName->setText(GetTitle());
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().width() >= 1024)
        Web->DocHostUIFlags |= dfNo3DBorder | dfScrollNo | dfFlatScrollBar;
    load();
}

void TDiagnoseFm::load()
{
    servicepages::LoadServicePage(Web, servicepages::CaseListAddress(false), NoticeText(), GetTitle());
}

void TDiagnoseFm::showEvent(QShowEvent *Event)
{
    TChildForm::showEvent(Event);
    // Shown again after a failed load: the service is asked once more.
    if (servicepages::ShowsNotice(Web))
        load();
}

bool TDiagnoseFm::command(const QString &Text)
{
    // Only the service's own pages may ask for the book's figures: a page that came with a
    // success, and a message from its own origin (not from a frame of another or of none).
    if (!servicepages::IsServiceMessage(Web))
        return false;
    QPointer<TDiagnoseFm> self(this);
    std::function<void()> run;
    if (Text == ImportIncExpWord)
        run = [self] { if (self) self->ImportIncExp(); };
    else if (Text == ImportAssetsWord)
        run = [self] { if (self) self->ImportAssets(); };
    else if (Text == SaveReportWord)
        run = [self] { if (self) self->SaveReport(); };
    else
        return false;
    // The script's box is answered first; the command runs once the page goes on.
    QTimer::singleShot(0, this, run);
    return true;
}

bool TDiagnoseFm::askUser(const QString &What)
{
    const QString host = Web->url().host();
    return AppMessageBox(QStringLiteral("网站“%1”请求读取您账簿中的%2，填入家庭财务诊断问卷。\n是否同意？").arg(host, What),
                         ProductTitle(), MB_YESNO | MB_ICONQUESTION)
        == IDYES;
}

void TDiagnoseFm::SetPageField(const QString &Id, double Amount)
{
    const QString script = QStringLiteral("(function(a){var e=document.getElementById(a[0]);if(!e)return false;"
                                          "e.value=a[1];e.dispatchEvent(new Event('change',{bubbles:true}));return true;})(%1)")
                               .arg(jsonArgs({Id, diagnose::FieldText(Amount)}));
    Web->RunJavaScript(script, TScriptWorld::Program);
}

void TDiagnoseFm::ImportIncExp()
{
    if (!CurrentConnection || !askUser(QStringLiteral("最近十二个月的平均收入和支出")))
        return;
    try {
        const auto amounts = diagnose::ImportIncExp(CurrentConnection->GetDatabase());
        for (int i = 0; i < int(amounts.size()); ++i)
            SetPageField(diagnose::IncExpFields[i], amounts[i]);
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("TDiagnoseFm.ImportIncExp"));
    }
}

void TDiagnoseFm::ImportAssets()
{
    if (!CurrentConnection || !askUser(QStringLiteral("各类账户的余额")))
        return;
    try {
        const auto amounts = diagnose::ImportAssets();
        for (int i = 0; i < int(amounts.size()); ++i)
            SetPageField(diagnose::AssetFields[i], amounts[i]);
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("TDiagnoseFm.ImportAssets"));
    }
}

void TDiagnoseFm::SaveReport()
{
    if (m_saving || !Web->HasDocument())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(folder).filePath(QStringLiteral("家庭财务诊断报告_%1.mht")
                                                        .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QString target = SaveFileDialog() ? SaveFileDialog()(this, proposed) : QString();
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".mht");
    // The browser writes the archive by name, so it writes into a new folder of this user's alone;
    // the chosen name (in a folder others may write, perhaps) gets the archive only once it is whole,
    // through the whole-file writer, and an old report stays until then.
    auto work = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Larkspend-report-XXXXXX"));
    if (!work->isValid()) {
        failedToSave(target, RefusalReason(errno));
        if (OnSaved)
            OnSaved(false);
        return;
    }
    const QString temp = work->filePath(QStringLiteral("report.mht"));
    m_saving = true;
    QPointer<TDiagnoseFm> self(this);
    Web->SaveArchive(temp, [self, temp, target, work](bool Written) {
        // Once this save is done (or failed) the work folder with its copy of the report goes at
        // once, not when the page or the program ends.
        QByteArray archive;
        if (Written) {
            QFile made(temp);
            if (made.open(QIODevice::ReadOnly))
                archive = made.readAll();
        }
        work->remove();
        if (self)
            self->saved(archive, target);
    });
}

void TDiagnoseFm::saved(const QByteArray &Archive, const QString &Target)
{
    m_saving = false;
    QString reason;
    const bool done = !Archive.isEmpty() && WriteWholeFile(Target, Archive, TWholeFile::Private, &reason);
    if (!done)
        failedToSave(Target, reason);
    else
        ShowMsgBox(SavedText());
    if (OnSaved)
        OnSaved(done);
}

void TDiagnoseFm::failedToSave(const QString &Target, const QString &Reason)
{
    m_saving = false;
    ShowMsgBox(WithReason(QStringLiteral("家庭财务诊断报告保存失败，未能写入文件“%1”。").arg(QDir::toNativeSeparators(Target)), Reason));
}

void TDiagnoseFm::documentComplete()
{
    const QString address = Web->url().toString().toLower();
    if (address.contains(QLatin1String("report.aspx")))
        Web->RunJavaScript(QStringLiteral("(function(){var b=document.getElementById('btnSaveToMht');"
                                          "if(b)b.style.display='inline';})()"),
                           TScriptWorld::Program);
    if (address.contains(QLatin1String("reportpreview.aspx")))
        fitPreview();
}

void TDiagnoseFm::fitPreview()
{
    if (!Web->url().toString().toLower().contains(QLatin1String("reportpreview.aspx")))
        return;
    Web->RunJavaScript(QStringLiteral("(function(w){var r=document.getElementById('report');"
                                      "if(r)r.style.width=w+'px';})(%1);")
                           .arg(std::max(0, Web->width() - 12)),
                       TScriptWorld::Program);
}

void TDiagnoseFm::resizeEvent(QResizeEvent *Event)
{
    TChildForm::resizeEvent(Event);
    fitPreview();
}

void TDiagnoseFm::closeEvent(QCloseEvent *Event)
{
    TChildForm::closeEvent(Event);
    if (Event->isAccepted() && MainCtrl)
        MainCtrl->ShowDiagnoseItem();
}
