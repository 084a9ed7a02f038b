#pragma once
// "数据导出": exports book data of one account or all accounts, over a date window, to an exchange
// document file. The data kinds chosen are kept in the program ini under the dialog's class name.
#include "OkCancelDialgUFM.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class TLsDatetimePicker;

class TExportDataFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TExportDataFm(QWidget *parent = nullptr);
    ~TExportDataFm() override;

    // The OK button's work: checks the fields, then exports (the dialog closes unless the export was
    // refused before it began).
    void BtnOkClick();
    void BtnBrowserClick();
    // The check box of a data kind (TExchangeKind).
    QCheckBox *KindBox(int Kind) const { return m_kindBoxes[size_t(Kind)]; }

    QTabWidget *RzPageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *tbsOptions = nullptr;
    QLineEdit *edName = nullptr;
    QComboBox *cbAccount = nullptr;
    TLsDatetimePicker *dpkBeginDate = nullptr;
    TLsDatetimePicker *dpkEndDate = nullptr;
    QComboBox *cbAddTransType = nullptr;
    QCheckBox *chkUpdateAcctBala = nullptr;
    QProgressBar *P = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;

private:
    // -1: refused before the export ran (the dialog stays); else the exporter's result.
    int RunExport();
    void SetWorking(bool Working);
    void FocusOn(QWidget *Page, QWidget *Control);

    std::array<QCheckBox *, 14> m_kindBoxes{};
    QWidget *m_refocus = nullptr;
    QString m_failReason; // why the last export could not write its file
};

// Shows the export dialog modally.
void ShowExportDataDlg(QWidget *Owner);
