#pragma once
// "账户详细资料": the bank details of one account or account group (institution or online bank,
// client, account and card numbers, rate, contact, telephone, online-banking password, note). The
// record changes only when the user confirms with OK. The password field echoes as a password; the
// record keeps it in memory and its save puts it into the desktop's secret store, never the book.
#include "DialogFormUnt.h"

#include <QPointer>

#include <memory>

class TAcctDetail;

namespace Ui {
class TAcctDetailDlg;
}

class TAcctDetailDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TAcctDetailDlg(QWidget *parent = nullptr);
    ~TAcctDetailDlg() override;

    // Shows the sheet for Detail modally with the caption Prefix + "详细资料" and the header
    // Prefix + "名称：" + Name ("未命名" for an empty name); Prefix is "账户" or "账户组". True when
    // the user confirmed (the record then holds the sheet's values).
    static bool ShowDetail(const QString &Name, TAcctDetail &Detail, const QString &Prefix);
    // The sheet being shown; none outside ShowDetail.
    static TAcctDetailDlg *Instance();

    // The sheet's controls from Detail, and back.
    void LoadFrom(const TAcctDetail &Detail);
    void StoreInto(TAcctDetail &Detail) const;
    // The online-banking plug-ins offered (name, ID); none are installed in this build.
    void SetOnlineBanks(const QList<QPair<QString, int>> &Banks);
    // Ticked: the online-bank list in place of the bank drop-down.
    void ShowOnline(bool Online);

    std::unique_ptr<Ui::TAcctDetailDlg> form;
};
