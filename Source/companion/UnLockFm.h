#pragma once
// The unlock dialog TUnLockFm "正在检查密码": asks for the book's password before the locked
// companion opens its entry or settings window. A wrong password is said so and the dialog stays for
// another try; from the fourth wrong try on, each further try waits a growing while (1, 2, 4 ... at
// most 30 seconds) during which "确定" is off, the dialog answering all the same. The typed text is
// never kept beyond the check.
#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKobbinBook;

class TUnLockFm : public QDialog
{
    Q_OBJECT
public:
    explicit TUnLockFm(TKobbinBook &Book, QWidget *parent = nullptr);
    ~TUnLockFm() override;

    // The book's password is the edit's text trimmed of blanks.
    bool CheckPassword() const;
    // "确定" and Enter: accepts the right password; otherwise the message and another try.
    void TryPassword();
    // The wait before the next try after Wrong wrong tries, in milliseconds (0 for the first three).
    static int RetryDelay(int Wrong);
    int WrongTries() const { return m_wrong; }

    QLabel *img1;
    QLabel *lblCurrDBName;
    QLabel *RzLabel2;
    QLineEdit *edtPswd;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    // Switches "确定" on again after the wait.
    QTimer *RetryTimer;
    // Milliseconds of a steady clock (tests put their own in).
    std::function<qint64()> Clock;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TKobbinBook &m_book;
    QElapsedTimer m_steady;
    int m_wrong = 0;
    qint64 m_notBefore = 0;
};
