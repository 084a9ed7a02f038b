#pragma once
// TDiagnoseFm "家庭财务诊断": the web service's household finance diagnosis. The questionnaire asks
// the program for figures by showing a script message with a command word: "导入收支" (the monthly
// averages of income and expense), "导入资产" (balances by kind of account) and "保存报告" (the
// report saved as a single-file web archive). The words count only from a page of the service's
// host that came with a success and only from that page's own origin, and each import asks the
// user first; any other message is an ordinary box. A questionnaire that cannot be had shows the
// program's own notice.
#include "ChildFormUnt.h"

#include <functional>

class QLabel;
class TWebBrowserEx;

class TDiagnoseFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TDiagnoseFm(QWidget *Parent = nullptr);
    ~TDiagnoseFm() override;

    QString GetTitle() override { return QStringLiteral("家庭财务诊断"); }
    void RefreshData() override;

    // Writes Amount (its absolute value in cents) into the page's element Id and runs its change
    // event; nothing when there is no such element.
    void SetPageField(const QString &Id, double Amount);
    // The three commands.
    void ImportIncExp();
    void ImportAssets();
    void SaveReport();

    // The file the report is to be saved as, Proposed offered; empty when cancelled. Tests replace it.
    static std::function<QString(QWidget *Parent, const QString &Proposed)> &SaveFileDialog();
    // Called when a save has ended (tests wait for it).
    std::function<void(bool Saved)> OnSaved;

    static QString SavedText() { return QStringLiteral("家庭财务诊断报告保存成功"); }
    // Shown in place of a questionnaire that cannot be had.
    static QString NoticeText() { return QStringLiteral("未能连接到Larkspend网站，您可能需要检查网络连接状况。"); }

    TWebBrowserEx *Web = nullptr;
    QLabel *lblName = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void load();
    bool command(const QString &Text);
    bool askUser(const QString &What);
    void documentComplete();
    void fitPreview();
    // Puts the browser's finished archive (empty when it failed) under the chosen name.
    void saved(const QByteArray &Archive, const QString &Target);
    // Tells the user that the report could not be written to Target, and why when known.
    void failedToSave(const QString &Target, const QString &Reason);
    bool m_saving = false;
};
