#pragma once
// "账薄整理": compacts a book (the current one to begin with), backing it up first when asked; a
// backup that was asked for and failed stops the compaction.
#include "OkCancelDialgUFM.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class TBook;

namespace Ui {
class TCompactBookFm;
}

class TCompactBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TCompactBookFm(TBook &Book, QWidget *parent = nullptr);
    ~TCompactBookFm() override;

    QLineEdit *edBookName() const;
    QPushButton *BtnBrowse() const;
    QCheckBox *chkBackup() const;

    void BtnBrowseClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOk();

    std::unique_ptr<Ui::TCompactBookFm> cmpUi;
    TBook &m_book;
};

// Shows the compact dialog modally on the controller's book object.
void ShowCompactDialog();
