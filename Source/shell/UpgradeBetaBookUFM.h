#pragma once
// The progress dialog of converting a book of the old format: on top, modeless, a text and a bar
// that the exporter and importer advance with UM_PROGRESSSTEP and UM_PROGRESSMAX. Enter and Esc do
// nothing on it; it may always be closed.
#include "DialogFormUnt.h"

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class TUpgradeBetaBookFm;
}

class TUpgradeBetaBookFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TUpgradeBetaBookFm(QWidget *parent = nullptr);
    ~TUpgradeBetaBookFm() override;

    QLabel *lblInfo() const;
    QProgressBar *RzProgressBar() const;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    bool FormKeyPress(QKeyEvent *Key) override;

private:
    std::unique_ptr<Ui::TUpgradeBetaBookFm> upUi;
};

// The dialog of the conversion under way; null when none.
extern TUpgradeBetaBookFm *UpgradeBetaBookFm;

// Makes and shows the dialog for FileName (the book's name without folder). BookVersion is the open
// book's version text: "4.05" is a 4.0 book, anything else a 4.0 test book.
void ShowUpgradeProgress(const QString &FileName, const QString &BookVersion);
// The text under the standing notice.
void SetUpgradeInfo(const QString &Text);
// N below 0 empties the bar; otherwise N more parts are done.
void StepUpgradeProgress(int N);
// Closes and frees the dialog when there is one.
void CloseUpgradeProgress();
