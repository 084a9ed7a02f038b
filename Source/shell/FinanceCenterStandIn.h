#pragma once
// The home page until the home center is built: a fixed page "TFinanceCenterFm" titled "财务首页"
// that lists the book's accounts in use with their kinds.
#include "ChildFormUnt.h"

class QTreeWidget;

class TFinanceCenterFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TFinanceCenterFm(QWidget *parent = nullptr);
    QString GetTitle() override { return QStringLiteral("财务首页"); }
    void RefreshData() override;

private:
    QTreeWidget *m_accounts;
};

// Registers the stand-in under "TFinanceCenterFm" unless a page is registered there already.
void RegisterFinanceCenterStandIn();
