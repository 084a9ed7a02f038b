#pragma once
// "财务计划与日记": the book's plans and, optionally, its notes in one grid, sorted by how soon they
// come up (running plans by the days to or since their next date, then notes of the past, finished
// plans, stopped plans), with adding, editing, deleting, executing, skipping, stopping and resuming,
// and a search by keyword. The two check boxes live in the ini section "TPlanListFm", key "Options".
#include "ChildFormUnt.h"

#include "JetDate.h"

#include <QString>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// One row of the grid.
struct TPlanRow
{
    int ID = 0;
    int AcctId = 0;
    int Type = 0; // 1 a note, 2 a plan, 3 a plan with a transaction
    QString Description;
    QString Freq;
    QString BeginDate;
    QString EndDate;
    QString NextDate;
    TDateTime Day = 0; // a note's date
    int DateMargin = 0;
    int PlanStatus = 0; // 0 note, 1 running, 2 stopped, 3 finished
};

class TPlanRowModel;

class TPlanListFm : public TChildForm
{
    Q_OBJECT
public:
    static constexpr int FinishedMargin = 100000;
    static constexpr int StoppedMargin = 100001;
    static constexpr int PastNoteMargin = 99999;

    explicit TPlanListFm(QWidget *parent = nullptr);
    ~TPlanListFm() override;

    QString GetTitle() override { return QStringLiteral("财务计划与日记"); }
    bool GetCanPrint() override;
    void RefreshData() override;
    void ApplyTheme() override;

    // Reads the rows again, keeping the current row.
    void Reload();
    void UpdateActions();
    const std::vector<TPlanRow> &Rows() const;
    // The row under the cursor, nullptr when none.
    const TPlanRow *CurrentRow() const;
    // Moves the cursor to the row of ID and Type; false when there is none.
    bool SelectRow(int ID, int Type);

    void actAddPlanExecute();
    void actAddDiaryExecute();
    void actEditExecute();
    void actDelExecute();
    void actCancelExecute();
    void actExecuteExecute();
    void actEndExecute(bool End);
    void ShowSearchPanel(bool Show);
    void btnFindClick();

    QAction *actAddPlan, *actAddDiary, *actEdit, *actDel, *actExecute, *actCancel, *actEnd, *actResume;
    QToolButton *btnCalendar, *btnSearch, *btnHowTo;
    QTableView *DBGrid;
    QWidget *pnlSearch;
    QLineEdit *edtKeyword;
    QPushButton *btnFind;
    QToolButton *sbCloseSearchPanel;
    QLabel *lblInfo;
    QWidget *pnlBottom;
    QCheckBox *cbIncludeDiary, *cbIncludeEndPlan;

protected:
    void PrintPage() override;

private:
    TPlanRowModel *m_model;
    QString m_keyword;
    bool m_warnEmpty = false;
};
