#pragma once
// "账簿结算": settles the open book up to a date through TCheckBook::SettleBook (a verified backup
// first, then the history replaced by opening entries as one unit), then closes and reopens the
// book so that every cache and page is rebuilt. A refused settlement leaves the book as it was and
// the dialog open.
#include "DialogFormUnt.h"

#include <QString>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class TBook;
class TLsDatetimePicker;

namespace registers {

// What the dialog needs of the page controller; the controller's own by default, replaced by tests.
struct TCheckBookHost
{
    std::function<TBook *()> Book;                          // the open book; null: none
    std::function<bool()> CloseBook;                        // false: the book stays open
    std::function<bool(const QString &File)> OpenBookNoCheck; // reopens a file without its checks
};

class TCheckBookDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCheckBookDlg(TBook &Book, QWidget *parent = nullptr);
    ~TCheckBookDlg() override;

    static TCheckBookHost &Host();

    void btnBakFileButtonClick();
    void RzButtonOkClick();
    void RzButtonCancelClick();

    TLsDatetimePicker *DateEdit = nullptr;
    QLineEdit *btnBakFile = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *RzButtonOk = nullptr;
    QPushButton *RzButtonCancel = nullptr;
    QPushButton *btnHelp = nullptr;

private:
    TBook &m_book;
};

// Shows the dialog modally, unless the current page refuses to close.
void ShowCheckBookDlg();
// The dialog without asking the page (the menu has asked already).
void ExecCheckBookDlg();

} // namespace registers
