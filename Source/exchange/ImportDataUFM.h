#pragma once
// "导入数据": imports an exchange document file into the open book, with the data kinds chosen
// (kept in the program ini under the dialog's class name).
#include "OkCancelDialgUFM.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TImportDataFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TImportDataFm(QWidget *parent = nullptr);
    ~TImportDataFm() override;

    void BtnOkClick();
    void BtnBrowserClick();
    QCheckBox *KindBox(int Kind) const { return m_kindBoxes[size_t(Kind)]; }

    QLineEdit *edName = nullptr;
    QPushButton *edBrowser = nullptr;
    QGroupBox *OPtionsGroup = nullptr;
    QProgressBar *P = nullptr;
    // "中止": shown while an import runs; stops it, the book as it was.
    QPushButton *btnAbort = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;

private:
    void SetWorking(bool Working);

    std::array<QCheckBox *, 14> m_kindBoxes{};
    class TImport *m_running = nullptr;
};

// Shows the import dialog modally; after a successful import the current page reloads.
void ShowImportDataDlg(QWidget *Owner);
