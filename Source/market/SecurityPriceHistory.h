#pragma once
// "价格历史记录": every stored price of one security, fund or treasury bond by date, with add, edit
// and delete.
#include "DialogFormUnt.h"

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TDicList;
namespace shell {
class TLsBrowseGrid;
}

namespace market {

class TSecurityPriceHistoryFm : public TDialogForm
{
    Q_OBJECT
public:
    TSecurityPriceHistoryFm(int ObjId, int Kind, const QString &PriceLabel, QWidget *parent = nullptr);
    ~TSecurityPriceHistoryFm() override;

    // Reads the list again and shows the row of RowId (0: the current one).
    void FillList(int RowId = 0);
    QString ObjName() const { return m_name; }

    void actAddSecurityExecute();
    void actEditSecurityExecute();
    void actDeleteSecurityExecute();
    void DataSourceDataChange();

    QToolButton *sbAdd = nullptr;
    QToolButton *sbEdit = nullptr;
    QToolButton *sbDelete = nullptr;
    QToolButton *sbPrint = nullptr;
    shell::TLsBrowseGrid *LsBGSecurityPrice = nullptr;
    QAction *actAddSecurity = nullptr;
    QAction *actEditSecurity = nullptr;
    QAction *actDeleteSecurity = nullptr;
    QMenu *pmPrice = nullptr;
    QPushButton *btnClose = nullptr;

    void ApplyTheme() override;

private:
    int currentId() const;
    TDateTime currentDay() const;

    int m_id;
    int m_kind;
    QString m_label;
    QString m_name;
    std::unique_ptr<TDicList> m_list;
    bool m_wired = false;
};

void ShowPriceHistory(int ObjId, int Kind, const QString &PriceLabel);

} // namespace market
