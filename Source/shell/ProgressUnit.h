#pragma once
// The shared progress window: borderless, on top, in the middle of the screen, with a text and a
// bar. Long operations show, advance and hide it through ShowProgress and HideProgress, or drive it
// with UM_PROGRESSSTEP (one more part) and UM_PROGRESSMAX (wParam above 0: the total) sent or posted
// to it.
#include "UserMessages.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class TProgressForm;
}

class TProgressForm : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget *parent = nullptr);
    ~TProgressForm() override;

    QLabel *RzPanel1() const;
    QProgressBar *RzProgressBar() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::TProgressForm> ui;
};

// The shown progress window; null when none.
extern TProgressForm *ProgressForm;

// Done equal to Total hides the window. Otherwise the window is made and brought to the front
// when there is none, its bar gets Total parts with Done complete, a non-empty Text becomes its
// text (after two blanks), and pending messages are processed.
void ShowProgress(int Total, int Done, const QString &Text);
// The same for work of no known length: the bar moves as a busy one.
void ShowBusyProgress(const QString &Text);
// Frees the progress window when there is one.
void HideProgress();
