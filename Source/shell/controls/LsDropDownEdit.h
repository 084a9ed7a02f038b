#pragma once
// The drop-down lookup edit and its grid-column twin as widgets over the data layer's item lists
// (LsDropDownList.h), which the dictionary fills fill: a read-only edit that shows the chosen
// item's text and knows the item by its key, and a popup list (TDropFM) to choose from.
//
// They carry the data layer's class names inside the namespace shell, so that the fill routines
// take them as they are.
#include "LsDropDownList.h"

#include <QLineEdit>
#include <QObject>

#include <functional>

class QAction;
class TBaseQuery;
class TDropFM;

namespace jet {
class DataSet;
}

namespace shell {

// Creates a new record: sets NewId to its key, may clear DisplayNewText to leave the choice.
using TAddNewNotifyEvent = std::function<void(QObject *Sender, int &NewId, bool &DisplayNewText)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;

class TLsDropDownList : public QLineEdit, public ::TLsDropDownList
{
    Q_OBJECT
public:
    explicit TLsDropDownList(QWidget *parent = nullptr);
    ~TLsDropDownList() override;

    // -1 until first set. Setting it shows the item that has it (the first such); a key no item has
    // gives 0 and an empty edit.
    int Key() const { return m_key; }
    void SetKey(int Value);

    // The data set that LoadFromDataset reads (not owned: the caller clears it before freeing it).
    jet::DataSet *Dataset = nullptr;
    void SetDataset(TBaseQuery *Query);
    QString KeyField;
    QString DispField;
    bool AllowNone = false;
    QString DisplayNoneText = QStringLiteral("<无>");
    TAddNewNotifyEvent OnAddNew;
    TNotifyEvent OnCloseUp; // after the popup closed with a different key
    TNotifyEvent OnDropDown; // before the popup is built

    // The displayed text without its first "|"; hints are never shown.
    QString Hint() const { return m_hint; }

    // The rows of Dataset as items (KeyField, DispField), after the none item when AllowNone; Key
    // becomes 0. Nothing happens unless Dataset is open; a missing field raises ELsError
    // ("keyfield不存在", "Dispfield不存在") before anything changes.
    void LoadFromDataset();
    // Opens the popup; TypedChar starts its search when Typed.
    void DropDown(QChar TypedChar = QChar(), bool Typed = false);

    void Clear() override;
    QString GetText() const override { return text(); }
    void SetText(const QString &Text) override { setText(Text); }

    QAction *DropButton() const { return m_dropButton; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void EnsureNoneItem();
    bool CanDrop() const { return Items()->Count() > 0 || AllowNone; }

    int m_key = -1;
    QString m_hint;
    QAction *m_dropButton;
};

class TLsTreeCloumDropDownList : public QObject, public ::TLsTreeCloumDropDownList
{
    Q_OBJECT
public:
    explicit TLsTreeCloumDropDownList(QObject *parent = nullptr);
    ~TLsTreeCloumDropDownList() override;

    jet::DataSet *Dataset = nullptr;
    void SetDataset(TBaseQuery *Query);
    QString KeyField;
    QString DispField;
    bool AllowNone = false;
    QString DisplayNoneText = QStringLiteral("<无>");
    TAddNewNotifyEvent OnAddNew;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnDropDown;

    // As the edit's, without any text or key of its own.
    void LoadFromDataset();
    // Opens the popup under CellRect (in ParentWnd's coordinates). Key is the choice on entry and
    // the result; Text receives the displayed text of the result (empty when no item has it).
    void DropDownAt(QWidget *ParentWnd, const QRect &CellRect, QString &Text, int &Key);
    // 1 when the item of Key is an income category (its text holds "$003E7749"), else 2.
    int GetItemTransType(int Key) const;

private:
    void EnsureNoneItem();
};

} // namespace shell
