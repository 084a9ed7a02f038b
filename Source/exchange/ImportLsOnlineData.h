#pragma once
// The import of an online-service file: the file dialog and the dialog that shows the file's
// records and lets the user assign them to the book's accounts, by the pop-up menu of the account
// list or by dragging them onto an account row; "完成" makes the transactions of the assigned records
// the accounts do not hold yet.
#include "OnlineData.h"

#include <QDialog>

#include <set>

class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QTableWidget;
class QTabWidget;

class TImportLsOnlineDataFM : public QDialog
{
    Q_OBJECT
public:
    explicit TImportLsOnlineDataFM(QWidget *Parent = nullptr);
    QLineEdit *edName = nullptr;

private:
    void browse();
    void next();
};

class TImportLsOnlineDataSetAcctFM : public QDialog
{
    Q_OBJECT
public:
    explicit TImportLsOnlineDataSetAcctFM(QWidget *Parent = nullptr);

    void OpenFile(const QString &FileName);
    void LoadAcctList();
    void FilterByAcct();
    // Assigns the selected records of the grid to account AcctId (0: none).
    void AssignRecords(QTableWidget *Grid, int AcctId);
    // The format of the records dragged from a grid: the grid's name and the records' GUIDs.
    static QString RecordsMimeType();
    void UpdateTabCaptions();
    bool CanFinish();
    void RzBitBtn1Click();

    const TOnlineRecords &Records() const { return m_records; }
    int ImportedIncExp = 0, ImportedFunds = 0, FailedRecords = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void fillGrids();
    int currentAcctId() const;
    QTableWidget *activeGrid() const;
    // Assigns the records of the grid with these GUIDs to account AcctId (0: none).
    void assignGuids(QTableWidget *Grid, const std::set<QString> &Guids, int AcctId);
    // The grid and the GUIDs of the records that Data carries; null when it carries none of ours.
    QTableWidget *draggedRecords(const QMimeData *Data, std::set<QString> &Guids) const;

    QLabel *lblFileName = nullptr;
    QTableWidget *AcctList = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *LsBGIncExp = nullptr;
    QTableWidget *LsBGFundbuy = nullptr;
    QMenu *pmAcctList = nullptr;
    TOnlineRecords m_records;
    QString m_fileName;
    int m_rememberedRow = -1;
};

void ShowImportOnlineDataDlg(const QString &FileName);
bool ShowSetAcctDlg(const QString &FileName, QWidget *Parent = nullptr);
