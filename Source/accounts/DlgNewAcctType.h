#pragma once
// "新建账户": the account kind chooser. Lists the wizard kinds of a set of account kinds (bit k for
// kind k, 0 for every kind) in a fixed order, as large icons or as a list with descriptions, and
// returns the kind of the chosen entry.
#include "DialogFormUnt.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace Ui {
class TNewAcctTypeDlg;
}

// One entry of the chooser.
struct TAcctKindEntry
{
    QString Caption;
    QString Description;
    int Kind;
    int Icon;
};

// The entries that the set KindBits lists, in order, each caption once.
QList<TAcctKindEntry> AcctKindEntries(quint16 KindBits);

class TNewAcctTypeDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TNewAcctTypeDlg(quint16 KindBits, QWidget *parent = nullptr);
    ~TNewAcctTypeDlg() override;

    // The selected entry's kind, the first entry's when none is selected, 0 for an empty list.
    int SelectedKind() const;
    // "图标" (true) or "列表".
    void SetIconView(bool Icons);

    std::unique_ptr<Ui::TNewAcctTypeDlg> form;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SelectionChanged();
    QList<TAcctKindEntry> m_entries;
    QRect m_listArea;
};

// Shows the chooser modally; the chosen kind after OK or a double click, 0 after cancel.
int ChooseAcctKind(quint16 KindBits);

// The large picture of chooser icon Index (1-18; 19 is the cheque account's, which has no entry).
QPixmap AcctKindPicture(int Index, int Size);
