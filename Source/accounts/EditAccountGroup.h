#pragma once
// The account-group editor: adds an account group or renames one, with its bank details. A one-page
// account wizard whose finish reads "确定"; a refused save keeps it open.
#include "UAcctGuideMain.h"

#include <memory>

class TStdGroup;

namespace Ui {
class TEditAccountGroupFm;
}

class TEditAccountGroupFm : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TEditAccountGroupFm(QWidget *parent = nullptr);
    ~TEditAccountGroupFm() override;

    // GroupId 0 or below: a new group; above 0: that group, loaded.
    void Prepare(int GroupId);

    bool Validate() override;
    // Saves the group; NewAcctID := its ID.
    bool Save() override;
    // Shows the editor modally; the group's ID after a save, else 0.
    int Execute(int Mode) override;

    // "详细资料...": the group's bank details, saved with the group on "确定".
    void DetailClick();

    std::unique_ptr<Ui::TEditAccountGroupFm> form;
    std::unique_ptr<TStdGroup> Group;

protected:
    void showEvent(QShowEvent *event) override;
};

// Adds (GroupId 0 or below) or renames an account group; the group's ID after a successful save,
// else 0.
int EditAcctGroup(int GroupId);
