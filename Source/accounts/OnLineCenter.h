#pragma once
// The center "联网数据": the last updates of the shared market data with links to their pages, the
// online-banking logins and accounts of the book with an update link per login, and (hidden until
// the user shows it) the same for social-insurance accounts. Plug-in runs go through the plug-in
// list of the page; a successful run reloads the page.
#include "CenterForm.h"

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TPluginList;

class TOnLineCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    explicit TOnLineCenterFm(QWidget *parent = nullptr);
    ~TOnLineCenterFm() override;

    void RefreshData() override;
    QString GetTitle() override { return QStringLiteral("联网数据"); }
    void ApplyTheme() override;
    void InitPanels() override;
    void LoadPanelSettings() override;
    void SavePanelSettings() override;
    void ArrangePanels() override;
    void SetHelpHint() override;

    // The date text of common-data row Kind (1-6) from the ini section "OnlineUpdate".
    static QString GetLastUpdate(int Kind);
    void FillCommonData();
    void FillOnlineBanks();
    void FillSocialInsure();
    void OpenCommonDataItem(int Kind);
    void ArrangeWidths();
    void ArrangeHeights();
    void CommonDataLinkClick(int Row);
    void BankLinkClick(int Row);
    void InsureLinkClick(int Row);
    void ToggleSection(THeaderPanel *Section);

    static constexpr int RowHeight = 20;
    static constexpr int TitleBarHeight = 20;
    static constexpr int FooterHeight = 30;
    static constexpr int LinkWidth = 44;

    // One section: its panel and what sits in it.
    struct TSection
    {
        THeaderPanel *Panel = nullptr;
        QWidget *TitleBar = nullptr;
        QLabel *Hint = nullptr;
        QTableWidget *Grid = nullptr;
        QWidget *Links = nullptr;
        QWidget *Footer = nullptr;
        QPushButton *Button = nullptr;
        QMenu *Menu = nullptr;
    };
    TSection Common, Banks, Insure;
    THeaderPanel *&pnlCommonDatas = Common.Panel;
    THeaderPanel *&pnlOnlineBanks = Banks.Panel;
    THeaderPanel *&pnlOnlineSocialInsures = Insure.Panel;
    QTableWidget *&CommonDataGrid = Common.Grid;
    QTableWidget *&OnlineBankGrid = Banks.Grid;
    QTableWidget *&OnlineSocialInsureGrid = Insure.Grid;
    std::unique_ptr<TPluginList> Plugins;

private:
    TSection makeSection(const QString &Name, const QString &Title, const QString &Hint, const QStringList &Titles,
                         const QString &Grid, int Columns, const QString &Button);
    void clearLinks(TSection &Section);
    void addLinks(TSection &Section, const QString &Prefix, const std::function<QString(int Row)> &Caption,
                  const std::function<void(int Row)> &Click);
    void afterRun(bool Ok, bool PostChange);
    void showRegister(QTableWidget *Grid, int Row, int IdColumn, int TypeColumn);
};

// Registers the page under "TOnLineCenterFm", the online-bank wizard's link "_NewOnlineBankAcct" and
// the plug-in update commands of the main window.
void InstallOnlineCenter();
