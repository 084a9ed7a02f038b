#pragma once
// The page of the book's persons and institutions: a grid by tab (all, family members, contacts,
// institutions) with the commands add, edit and delete. Rows change only through TPersonOrg.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QAction;
class QTabBar;
class TDicList;

namespace shell {
class TLsBrowseGrid;
}

class TPersonListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TPersonListFm(QWidget *parent = nullptr);
    ~TPersonListFm() override;

    QString GetTitle() override { return QStringLiteral("人员与机构列表"); }
    bool GetCanPrint() override;
    void RefreshData() override;
    int GetPage() override;
    // 0 to 3 select that tab and reload; anything else changes nothing.
    void SetPage(int Value) override;

    void Reload();
    int CurrentId() const;
    void AddClick();
    void EditClick();
    void DelClick();

    // The editor of the page; tests replace them.
    static std::function<int(int Kind)> &Adder();
    static std::function<int(int ID)> &Editor();

    QTabBar *Tabs = nullptr;
    shell::TLsBrowseGrid *Grid = nullptr;
    QAction *actAdd, *actEdit, *actDel;

protected:
    void PrintPage() override;
    void showEvent(QShowEvent *event) override;

private:
    void UpdateActions();
    void ShowColumns();

    std::unique_ptr<TDicList> List;
    bool m_shown = false;
};
