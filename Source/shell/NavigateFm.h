#pragma once
// TNavigateFm: the page of the program's local HTML pages: the financial handbook (kind 0, three
// sub-pages), the four planning questionnaires (kinds 1 to 4) and the finance tour (kind 5). Its
// number (PageId) chooses the content. A page may only move inside its own kind's pages, "$" links
// run program commands, and a submitted questionnaire becomes an advice report.
//
// One instance serves the whole run: the controller hands the same page out for every number, and
// closing it only hides it.
#include "ChildFormUnt.h"

#include "WebBrowserEx.h"

#include <memory>

class QLabel;
class QToolButton;
class THTMLNavigate;
class TCarInsurance;
class TPersonInsurance;
class TExchange;
class THouseInvest;

class TNavigateFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TNavigateFm(QWidget *Parent = nullptr);
    ~TNavigateFm() override;

    // The one instance (made on first use).
    static TNavigateFm *Instance();

    bool GetCanPrint() override { return true; }
    int GetPage() override { return PageId == 0 ? m_subPage : 0; }
    void SetPage(int Value) override;
    void RefreshData() override;
    QString GetTitle() override;

    // The file a kind (and sub-page of kind 0) starts from; empty for an unknown kind.
    static QString HomePage(int Kind, int SubPage);
    // What happens to a navigation to Address (the link as text): true when it may go on. Runs the
    // kind's rules; a submitted questionnaire is read and reported (cancelled).
    bool AllowNavigation(const QString &Address);

    // The elements read from a submitted questionnaire ("car", "man", "exchange", "house").
    static QStringList AnswerElements(const QString &Which);

    int SubPage() const { return m_subPage; }
    TWebBrowserEx *Browser() const { return m_web; }
    QLabel *lblName = nullptr;
    QToolButton *tbBack = nullptr;
    QToolButton *tbForward = nullptr;
    QToolButton *tbStop = nullptr;
    QToolButton *tbRefresh = nullptr;
    QToolButton *tbHome = nullptr;

    // The message of a failed report and of a missing page.
    static QString ReportMissingText();
    static QString PageMissingText();

protected:
    void PrintPage() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void showHome();
    void submit(const QString &Which);
    void report(bool Made, const QString &FileName);
    void documentComplete(bool Ok);

    TWebBrowserEx *m_web = nullptr;
    std::unique_ptr<THTMLNavigate> m_links;
    std::unique_ptr<TCarInsurance> m_car;
    std::unique_ptr<TPersonInsurance> m_person;
    std::unique_ptr<TExchange> m_exchange;
    std::unique_ptr<THouseInvest> m_house;
    int m_subPage = 1;
};

// Lets the controller make the page (the single instance).
void RegisterNavigateForm();
