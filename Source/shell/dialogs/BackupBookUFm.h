#pragma once
// "账薄备份": copies a book (the current one to begin with) to a backup file (its default dated
// name to begin with) through the book's checked backup; stays open for another backup.
#include "OkCancelDialgUFM.h"

#include <memory>

class QLineEdit;
class TBook;

namespace Ui {
class TBackupBookFm;
}

class TBackupBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TBackupBookFm(TBook &Book, QWidget *parent = nullptr);
    ~TBackupBookFm() override;

    QLineEdit *edSBookName() const;
    QLineEdit *edDBookName() const;
    QPushButton *BtnSBrowse() const;
    QPushButton *BtnDBrowse() const;

    void BtnSBrowseClick();
    void BtnDBrowseClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOk();

    std::unique_ptr<Ui::TBackupBookFm> bakUi;
    TBook &m_book;
};

// Shows the backup dialog modally on the controller's book object.
void ShowBackupDialog();
