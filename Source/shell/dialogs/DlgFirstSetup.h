#pragma once
// The personalisation wizard: the user picks the kind of household (a portrait each); the choice
// stores the household type, the account kinds in use (every kind but 4) and the tab-style side bar,
// and closes the wizard at once. Its callers then apply the theme named after the household type.
// Mode 1 is the first run, mode 0 the settings dialog's button.
#include "DialogFormUnt.h"

#include <array>
#include <memory>

class QLabel;
class QStackedWidget;
class TLsBmpButton;
class TLsImage;
class TWizardCtrl;

namespace Ui {
class TFirstSetupDlg;
}

class TFirstSetupDlg : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr quint16 HouseholdAcctTypes = 65518;

    explicit TFirstSetupDlg(QWidget *parent = nullptr);
    ~TFirstSetupDlg() override;

    int Mode = 1;

    // The four portraits in the order of the household types 0 to 3.
    TLsBmpButton *Portrait(int Type) const;
    QStackedWidget *nbStep() const;
    QLabel *lbStepCaption() const;
    TWizardCtrl *wcStep() const { return m_wcStep; }

    // Puts the portrait down (the others up) and finishes.
    void PortraitClick(int Type);
    // Stores the choice of the portrait that is down and closes with OK.
    void Finish();

    // The portrait and large pictures of a household type (drawn for the program).
    static QPixmap PortraitPicture(int Type, bool Large, bool Down);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pageChanged();

    std::unique_ptr<Ui::TFirstSetupDlg> fsUi;
    TWizardCtrl *m_wcStep = nullptr;
    std::array<TLsImage *, 4> m_large{};
};

// Runs the wizard in Mode (1 first run, 0 settings). Mode 0: 3 when it closed with OK, else 4;
// mode 1: always 0.
int RunFirstSetup(int Mode);
