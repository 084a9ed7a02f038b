#pragma once
// "请回答您设定的登录提示问题": the answer to the login hint question the bank asks.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TMyQuestionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMyQuestionForm(QWidget *Parent = nullptr);
    QLabel *lblQuestion;
    QLineEdit *edtAnswer;
    QPushButton *btnGO, *btnCancel;
};

// The answer as typed (not trimmed); empty when the user cancels.
QString AskHintAnswer(const QString &Question, QWidget *Parent = nullptr);
