#pragma once
// "账薄恢复": lists the backups of the backup folder and puts one (or another backup file) in place
// of the open book. The book is closed through the controller first and the backup's checked copy
// replaces the file in one step; when that fails the old book is opened again, unchanged.
#include "OkCancelDialgUFM.h"

#include "OpenBookUFM.h"

#include <QList>

#include <memory>

class QLineEdit;
class QListWidget;
class TBook;

namespace Ui {
class TRestoreBookFm;
}

class TRestoreBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TRestoreBookFm(TBook &Book, QWidget *parent = nullptr);
    ~TRestoreBookFm() override;

    // The listed backups: the file name with its extension and the full file name.
    const QList<TBookRec> &Backups() const { return m_backups; }

    QLineEdit *edPath() const;
    QListWidget *lbBookList() const;
    QPushButton *BtnRestore() const;
    QPushButton *btnOther() const;

    void BtnRestoreClick();
    void btnOtherClick();
    // Restores BackupFile over the open book (the dialog's question first); closes the dialog once
    // the book has been closed for it.
    void RestoreFile(const QString &BackupFile);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void updateRestore();

    std::unique_ptr<Ui::TRestoreBookFm> resUi;
    TBook &m_book;
    QString m_folder;
    QList<TBookRec> m_backups;
};

// Shows the restore dialog modally on the controller's book object.
void ShowRestoreDialog();
