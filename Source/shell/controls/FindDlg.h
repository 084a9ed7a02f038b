#pragma once
// The find dialog of the list pages: stays on top without holding the page, searches one column
// of a grid's data set record by record from the current one and leaves the hit current. At most
// one is open at a time.
#include "DialogFormUnt.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace jet {
class DataSet;
}
namespace shell {
class TLsBrowseGrid;
}
namespace Ui {
class TFindDlgFM;
}

class TFindDlgFM : public TDialogForm
{
    Q_OBJECT
public:
    explicit TFindDlgFM(QWidget *parent = nullptr);
    ~TFindDlgFM() override;

    QComboBox *ComboBox1() const;
    QLineEdit *Edit1() const;
    QPushButton *RzButtonOk() const;
    QPushButton *RzButton1() const;
    QPushButton *RzButton2() const;

    // A column was chosen: its value in the current record becomes the search text.
    void ComboBox1CloseUp();
    void Edit1Change();
    void RzButtonOkClick(); // find next
    void RzButton1Click();  // start again
    void RzButton2Click();  // close

    QPointer<shell::TLsBrowseGrid> Grid;
    // For a view other than a grid: moves it to the data set's current record.
    std::function<void()> ShowCurrent;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showCurrentRecord();
    std::unique_ptr<Ui::TFindDlgFM> findUi;
};

// The open find dialog; null when none.
extern TFindDlgFM *FindDlgFM;

// Opens the find dialog over Grid's visible columns (at most MaxColumns of them when above 0);
// nothing when one is open already, without a data set or grid, or when the set has no records.
void ShowFindDlg(jet::DataSet *DataSet, shell::TLsBrowseGrid *Grid, int MaxColumns);
// The same over a view that is not a grid (a tree): one choice per (caption, field name) of Columns;
// ShowCurrent moves the view to the data set's current record after each search. Owner parents it.
void ShowFindDlg(jet::DataSet *DataSet, QWidget *Owner, const QList<std::pair<QString, QString>> &Columns,
                 std::function<void()> ShowCurrent);
// Closes and frees the open find dialog.
void CloseFindDlg();

// Whether a field's text matches the search text: as numbers when both read as numbers (commas
// left out), else when it holds the text as typed or trimmed, and for a date field also with a
// "0" put after the first, the second or every "-" (2005-3-5 finds 2005-03-05).
bool FindTextMatches(const QString &FieldText, const QString &Search, bool IsDateTime);
