#pragma once
// "新建/打开账薄": lists the books of the book folder (the one a bare book name goes to), creates a
// new one there by name, picks a book file anywhere ("打开其它账薄"), or moves a book with its report
// settings and its shadow copy to the trash. ShowOpenBookDialog shows it until a book is open or the
// user cancels, and offers a new book a password at once.
#include "DialogFormUnt.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class TBook;

namespace Ui {
class TOpenBookFm;
}

// One entry of the book list: the name without extension and the full file name.
struct TBookRec
{
    QString Name;
    QString FileName;
};

class TOpenBookFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TOpenBookFm(TBook &Book, QWidget *parent = nullptr);
    ~TOpenBookFm() override;

    // The folder the list shows and new books go to (with a trailing '/').
    QString BookFolder() const { return m_folder; }
    // After OK: a new book's trimmed name, or the chosen entry's full file name.
    QString ChosenBook() const { return m_chosen; }
    // After OK through "打开其它账薄": the file picked; empty otherwise.
    QString OtherFile() const { return m_otherFile; }
    // Clears both results before another showing.
    void ClearChoice();
    const QList<TBookRec> &Books() const { return m_books; }

    QRadioButton *r1() const;
    QRadioButton *r2() const;
    QLineEdit *edBookName() const;
    QLineEdit *edPath() const;
    QListWidget *lbBookList() const;
    QPushButton *BtnOk() const;
    QPushButton *BtnCancel() const;
    QPushButton *btnDel() const;
    QPushButton *btnOthers() const;
    QPushButton *btnHelp() const;
    QMenu *pmBookList() const { return m_popup; }
    QAction *miDeleteBook() const { return m_miDeleteBook; }

    void BtnOkClick();
    void btnOthersClick();
    void btnDelClick();
    // The list's popup at Pos (list coordinates): selects the entry there; "删除账簿" only over an entry.
    void lbBookListContextPopup(const QPoint &Pos);

protected:
    void showEvent(QShowEvent *event) override;
    bool FormKeyPress(QKeyEvent *Key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void updateButtons();
    void selectedChanged();

    std::unique_ptr<Ui::TOpenBookFm> openUi;
    TBook &m_book;
    QString m_folder;
    QList<TBookRec> m_books;
    QString m_chosen;
    QString m_otherFile;
    QMenu *m_popup = nullptr;
    QAction *m_miDeleteBook = nullptr;
};

// Shows the dialog on the controller's book until a book has been opened or the user cancels; a
// new book, once open, is offered the password dialog. Nothing while the current page may not be
// left or a program upgrade has been handed over.
void ShowOpenBookDialog();
// The same, for a caller that has already asked the current page (the main window's menu).
void ShowOpenBookDialogAfterPageCheck();
