/*
 * Shows local handbook, planning and guide pages in one web view and turns filled-in planning
 * forms into reports. PageId picks the kind of page and m_subPage the handbook page; showHome and
 * AllowNavigation both work from these two. A navigation that the link routes let through, other
 * than a reload, goes to AllowNavigation, which also catches the links a form uses to send its
 * answers. Such a link is cancelled, and submit reads the form's elements, fills the matching
 * calculator and passes the result to report, which opens the finished file. One instance serves
 * all kinds and hides instead of closing.
 */
#include "NavigateFm.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PdfPrint.h"
#include "PlanAdvice.h"

#include "ErrProcess.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {

const QString ScriptBoxCaption = QStringLiteral("Tovrin Larkspend Brellan版");

// The address as the rules read it: escapes decoded, lower case, "/" between folders.
QString ruleText(const QString &Address)
{
    // Decoding comes first so that an escaped backslash also ends up as a slash: "HTML%5CPlan"
    // reads "html/plan", and "%5Ecar%5E" reads "^car^". Patterns compared with the result have to
    // be lower case.
    return QUrl::fromPercentEncoding(Address.toUtf8()).toLower().replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A whole number from a form's text; anything else is a conversion error.
int wholeNumber(const TElementValues &Values, const QString &Name)
{
    // An empty field, "12.5" and "abc" all throw, which ends the answer in submit's catch before a
    // report is made.
    const QString text = Values.value(Name).Value.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw ELsError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

double realNumber(const TElementValues &Values, const QString &Name)
{
    const QString text = Values.value(Name).Value.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw ELsError(QStringLiteral("“%1”不是有效的数值").arg(text));
    return value;
}

// An answer that could not be read: logged and shown like any other error of the program.
void answerFailed(const std::exception &e)
{
    TErrProcess::WriteExceptionLog(e, QStringLiteral("TNavigateFm"));
    const auto *own = dynamic_cast<const ELsError *>(&e);
    ShowErrorBox(own ? own->message : QString::fromUtf8(e.what()));
}

bool checked(const TElementValues &Values, const QString &Name) { return Values.value(Name).Checked; }

// The first score whose element is checked, else the last one.
int score(const TElementValues &Values, const QStringList &Names, const QList<int> &Scores)
{
    // Scores holds one entry more than Names, the last being for no check at all. With two names
    // and scores 2, 4, 8, a check on the second gives 4 and none gives 8; if several are checked,
    // the first in the list wins.
    for (int i = 0; i < Names.size(); ++i)
        if (checked(Values, Names.at(i)))
            return Scores.at(i);
    return Scores.last();
}

// submit asks the page for the names listed here, so a name it looks up has to be in the list, or
// the value comes out unchecked or empty.
const QStringList CarElements{
    "Vehicle_lstVehicle",   "Vehicle_rdoDriver1",  "Vehicle_rdoDriver2",  "Vehicle_rdoParking1", "Vehicle_rdoParking2",
    "Vehicle_rdoPrevent1",  "Vehicle_rdoPrevent2", "Vehicle_rdoPrevent3", "Vehicle_rdoABS1",     "Vehicle_rdoCapsule1",
    "Vehicle_rdoPassenger1", "Vehicle_rdoSex1",    "Vehicle_rdoMarriage1", "Vehicle_rdoAge1",    "Vehicle_rdoAge2",
    "Vehicle_rdoAge3",      "Vehicle_txtYears",    "Vehicle_txtPrice",    "Vehicle_txtNewDevice", "Vehicle_txtGlass"};
const QStringList ExchangeElements{"que1_1", "que1_2", "que2_1", "que2_2", "que3_1"};
const QStringList HouseElements{"txtIncome", "txtPrice", "txtAllPay", "txtRent",
                                "txtBrrow",  "txtYears", "txtRate",   "txtArea"};
// The spellings, "criditDebt" and "otherDbet" included, are keys that submit repeats letter by
// letter; changing one in a single place breaks the lookup.
const QStringList PersonFields{
    "clientname",   "matename",       "clientSex_0",    "MateSex_0",          "clientAge",     "mateAge",
    "inComePerYear", "MateinComePerYear", "clientCash", "mateCash",           "flowAsset",     "mateFlowAsset",
    "Inflate",      "convertPersent", "mateConvertPersent", "houseDebt",      "carDebt",       "criditDebt",
    "otherDbet",    "haveInsure",     "mateHaveInsure", "liveFee",            "livePersent",   "liveYear",
    "bakMoney",     "childrenNum",    "educationYear",  "educationFee",       "oldMan",        "oldManYear",
    "oldManFee",    "legacy"};

QStringList personElements()
{
    QStringList names;
    for (const QString &f : PersonFields)
        names << QStringLiteral("LifeInsur1_") + f;
    return names;
}

QPointer<TNavigateFm> &instance()
{
    // QPointer turns null when the form is deleted, so Instance() then creates a new one instead
    // of returning a dangling pointer.
    static QPointer<TNavigateFm> page;
    return page;
}

} // namespace

TNavigateFm::TNavigateFm(QWidget *Parent) : TChildForm(Parent), m_links(std::make_unique<THTMLNavigate>())
{
    ResidentPage = true;
    setObjectName(QStringLiteral("NavigateFm"));
    // The toolbar: title, then the browser's buttons.
    QWidget *bar = ToolBar();
    auto *row = qobject_cast<QBoxLayout *>(bar->layout());
    lblName = new QLabel(bar);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont bold = lblName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblName->setFont(bold);
    row->addSpacing(8);
    row->addWidget(lblName);
    row->addStretch(1);
    const auto button = [&](QToolButton *&Button, const char *Name, const QString &Caption) {
        Button = new QToolButton(bar);
        Button->setObjectName(QString::fromLatin1(Name));
        Button->setText(Caption);
        Button->setAutoRaise(true);
        row->addWidget(Button);
    };
    button(tbBack, "tbBack", QStringLiteral("后退"));
    button(tbForward, "tbForward", QStringLiteral("前进"));
    button(tbStop, "tbStop", QStringLiteral("停止"));
    button(tbRefresh, "tbRefresh", QStringLiteral("刷新"));
    button(tbHome, "tbHome", QStringLiteral("主页"));
    row->addSpacing(8);
    tbBack->setEnabled(false);
    tbForward->setEnabled(false);

    m_web = new TWebBrowserEx(ClientArea());
    m_web->setObjectName(QStringLiteral("WebBrowserEx"));
    ClientArea()->layout()->addWidget(m_web);
    static_cast<QBoxLayout *>(ClientArea()->layout())->setStretchFactor(m_web, 1);
    setFocusProxy(m_web);

    // Links: "$" commands only from the program's own pages, outside only what is http(s); then the
    // rules of the kind shown, for back and forward too: the one page object shows every kind, and its
    // history holds the pages of the kinds shown before.
    QStringList folders;
    if (Settings)
        folders << Settings->GetHtmlPath() << Settings->GetCenterPath() << Settings->GetHelpPath();
    m_web->RouteLinks(TLinkRoutes(folders), [this](const QString &Command) { m_links->ExecuteLink(Command); });
    // RouteLinks has to run before this line: the handler in place at this moment is kept as
    // routed and called first by the one that replaces it. Assigning over it without that call
    // would drop the link routes.
    auto routed = m_web->OnBeforeNavigate;
    m_web->OnBeforeNavigate = [this, routed](const QUrl &Page, const QUrl &Target, TWebBrowserEx::NavigationType Type,
                                             bool Main, bool &Cancel) {
        routed(Page, Target, Type, Main, Cancel);
        // A cancelled navigation must not reach AllowNavigation, which can change m_subPage or
        // start submit. A reload stays on the page shown, so the rules of the kind aren't asked
        // again.
        if (Cancel || Type == TWebBrowserEx::NavigationTypeReload)
            return;
        Cancel = !AllowNavigation(TLinkRoutes::LinkText(Target));
    };
    m_web->OnShowContextMenu = [](const QPoint &, bool &Handled) { Handled = true; };
    m_web->OnShowMessage = [](const QString &Text, const QString &, quint32 Type, int &Result, bool &Handled) {
        Result = AppMessageBox(Text, ScriptBoxCaption, int(Type)) == IDOK ? IdOk : IdCancel;
        Handled = true;
    };
    connect(m_web, &TWebBrowserEx::CommandStateChange, this, [this] {
        tbBack->setEnabled(m_web->CanGoBack());
        tbForward->setEnabled(m_web->CanGoForward());
    });
    connect(m_web, &TWebBrowserEx::DocumentComplete, this, &TNavigateFm::documentComplete);
    connect(tbBack, &QToolButton::clicked, m_web, &TWebBrowserEx::back);
    connect(tbForward, &QToolButton::clicked, m_web, &TWebBrowserEx::forward);
    connect(tbStop, &QToolButton::clicked, m_web, &TWebBrowserEx::stop);
    connect(tbRefresh, &QToolButton::clicked, this, [this] {
        if (m_web->HasDocument())
            m_web->reload();
    });
    connect(tbHome, &QToolButton::clicked, this, [this] {
        // Home of the handbook is page 1, scdir.htm; for the other kinds the home page follows
        // from PageId alone.
        if (PageId == 0)
            m_subPage = 1;
        RefreshData();
    });
}

TNavigateFm::~TNavigateFm() = default;

TNavigateFm *TNavigateFm::Instance()
{
    if (!instance())
        instance() = new TNavigateFm();
    return instance();
}

void RegisterNavigateForm()
{
    // The page table gets the same form at each request while it lives, so the kinds share one
    // browser and its history.
    pagetable::RegisterPageClass(QStringLiteral("TNavigateFm"), [] { return TNavigateFm::Instance(); });
}

QStringList TNavigateFm::AnswerElements(const QString &Which)
{
    if (Which == QLatin1String("car"))
        return CarElements;
    if (Which == QLatin1String("man"))
        return personElements();
    if (Which == QLatin1String("exchange"))
        return ExchangeElements;
    if (Which == QLatin1String("house"))
        return HouseElements;
    return {};
}

QString TNavigateFm::ReportMissingText() { return QStringLiteral("Tovrin系统文件丢失，该功能不能用！"); }
QString TNavigateFm::PageMissingText() { return QStringLiteral("系统文件丢失，您可能需要重新安装软件。"); }

QString TNavigateFm::HomePage(int Kind, int SubPage)
{
    // The position is the sub page number: 0 czdh.htm, 1 scdir.htm, 2 info1.htm. AllowNavigation
    // sets m_subPage by the same numbers, so both have to change together.
    static const char *const handbook[] = {"czdh.htm", "scdir.htm", "info1.htm"};
    // Entry 0 is a filler that keeps the index equal to the kind; kind 0 is answered from handbook
    // before this table is read.
    static const char *const pages[] = {nullptr,
                                        "Plan/car/car.htm",
                                        "Plan/man/man.htm",
                                        "Plan/exchange/exchange.htm",
                                        "Plan/house/house.htm",
                                        "guide/guide.htm"};
    const QString html = Settings ? Settings->GetHtmlPath() : QString();
    if (Kind == 0)
        return SubPage >= 0 && SubPage < 3 ? html + QLatin1String(handbook[SubPage]) : QString();
    if (Kind >= 1 && Kind <= 5)
        return html + QLatin1String(pages[Kind]);
    return QString();
}

QString TNavigateFm::GetTitle()
{
    static const char *const titles[] = {"理财宝典", "车辆保险规划", "人寿保险规划", "外汇投资规划", "房地产投资规划",
                                         "快乐理财游"};
    // Besides returning the title, this shows the sbHelp widget for kind 0 and hides it for the
    // others, so the call has a visible effect.
    if (QWidget *help = findChild<QWidget *>(QStringLiteral("sbHelp")))
        help->setVisible(PageId == 0);
    return PageId >= 0 && PageId <= 5 ? QString::fromUtf8(titles[PageId]) : QString();
}

void TNavigateFm::showHome()
{
    const QString home = HomePage(PageId, m_subPage);
    if (home.isEmpty())
        return;
    // The slash in front keeps a longer file name from matching: "/car.htm" is not found in
    // "/oldcar.htm". When the page is already there nothing is loaded, so what was typed into the
    // form stays.
    const QString name = QLatin1Char('/') + QFileInfo(home).fileName().toLower();
    if (m_web->HasDocument() && ruleText(m_web->url().toString()).contains(name))
        return;
    m_web->NavigateUrl(QUrl::fromLocalFile(home).toString());
}

void TNavigateFm::SetPage(int Value)
{
    TChildForm::SetPage(Value);
    // For kind 0 the value is a handbook page number; outside 0 to 2 the current page stays. For
    // the other kinds only the base class acts on it.
    if (PageId == 0 && Value >= 0 && Value < 3) {
        m_subPage = Value;
        showHome();
    }
}

void TNavigateFm::RefreshData()
{
    TChildForm::RefreshData();
    // SetPage calls showHome itself. It gets the remembered m_subPage, so a refresh doesn't jump
    // to another handbook page.
    if (PageId == 0)
        SetPage(m_subPage);
    else if (PageId >= 1 && PageId <= 5)
        showHome();
    ToolBar()->setVisible(PageId != 5);
    lblName->setText(GetTitle());
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

bool TNavigateFm::AllowNavigation(const QString &Address)
{
    const QString a = ruleText(Address);
    // Remembers the handbook page while allowing it, so that links, back and forward keep
    // m_subPage in step with the page shown. With another kind on display the page is refused,
    // which stops the shared history from leading into it.
    const auto handbook = [&](int Sub) {
        if (PageId != 0)
            return false;
        m_subPage = Sub;
        return true;
    };
    if (a.contains(QLatin1String("/scdir.htm")))
        return handbook(1);
    if (a.contains(QLatin1String("/info1.htm")))
        return handbook(2);
    if (a.contains(QLatin1String("/czdh.htm")))
        return handbook(0);
    if (a.contains(QLatin1String("/guide.htm")))
        return PageId == 5;
    static const char *const folders[] = {"car", "man", "exchange", "house"};
    for (int i = 0; i < 4; ++i) {
        // Position i stands for kind i + 1: an address in html/plan/exchange/ is allowed only when
        // PageId is 3. One that also carries "^exchange^" is a form being sent and is left for the
        // next loop.
        const QString folder = QStringLiteral("html/plan/%1/").arg(QLatin1String(folders[i]));
        const QString mark = QStringLiteral("^%1^").arg(QLatin1String(folders[i]));
        if (a.contains(folder) && !a.contains(mark))
            return PageId == i + 1;
    }
    for (const char *which : folders) {
        // The link is a signal and not a page: returning false keeps the form on screen while
        // submit has its elements read.
        if (a.contains(QStringLiteral("^%1^").arg(QLatin1String(which)))) {
            submit(QLatin1String(which));
            return false;
        }
    }
    return true;
}

void TNavigateFm::submit(const QString &Which)
{
    if (Which == QLatin1String("car")) {
        // The calculator is created at the first answer and kept; each later answer sets the same
        // fields again before MakeReport. Errors are caught inside the callback, where the reading
        // and the report take place.
        m_web->ReadElements(CarElements, [this](const TElementValues &v) {
            try {
                if (!m_car)
                    m_car = std::make_unique<TCarInsurance>();
                TCarInsurance &c = *m_car;
                c.VehicleKind = v.value(QStringLiteral("Vehicle_lstVehicle")).Value;
                c.Driver = score(v, {"Vehicle_rdoDriver1", "Vehicle_rdoDriver2"}, {2, 4, 8});
                c.Parking = score(v, {"Vehicle_rdoParking1", "Vehicle_rdoParking2"}, {2, 6, 10});
                // Four scores for three choices: 6, 4 or 2 for the checked one and 10 when none
                // is.
                c.Prevent = score(v, {"Vehicle_rdoPrevent1", "Vehicle_rdoPrevent2", "Vehicle_rdoPrevent3"}, {6, 4, 2, 10});
                c.ABS = score(v, {"Vehicle_rdoABS1"}, {2, 10});
                c.Capsule = score(v, {"Vehicle_rdoCapsule1"}, {4, 10});
                c.Passenger = checked(v, QStringLiteral("Vehicle_rdoPassenger1"));
                c.Sex = score(v, {"Vehicle_rdoSex1"}, {10, 5});
                c.Marriage = score(v, {"Vehicle_rdoMarriage1"}, {10, 5});
                c.Age = score(v, {"Vehicle_rdoAge1", "Vehicle_rdoAge2", "Vehicle_rdoAge3"}, {8, 4, 2, 6});
                // The numbers throw on bad text, so report isn't reached; the fields set above
                // keep their new values until the next answer overwrites them.
                c.Years = wholeNumber(v, QStringLiteral("Vehicle_txtYears"));
                c.Price = wholeNumber(v, QStringLiteral("Vehicle_txtPrice"));
                c.NewDevice = wholeNumber(v, QStringLiteral("Vehicle_txtNewDevice"));
                c.Glass = wholeNumber(v, QStringLiteral("Vehicle_txtGlass"));
                QString file;
                // report takes FileName by reference, so it sees the name MakeReport stored in
                // file, whatever the order in which the two arguments are evaluated.
                report(c.MakeReport(file), file);
            } catch (const std::exception &e) {
                answerFailed(e);
            }
        });
    } else if (Which == QLatin1String("man")) {
        m_web->ReadElements(personElements(), [this](const TElementValues &v) {
            try {
                if (!m_person)
                    m_person = std::make_unique<TPersonInsurance>();
                TPersonInsurance &p = *m_person;
                const auto name = [](const char *Field) { return QStringLiteral("LifeInsur1_") + QLatin1String(Field); };
                const auto whole = [&](const char *Field) { return wholeNumber(v, name(Field)); };
                // Percentages come as typed and are stored as fractions: "5" becomes 0.05.
                const auto fraction = [&](const char *Field) { return ToFixed4(realNumber(v, name(Field)) / 100.0); };
                p.ClientName = v.value(name("clientname")).Value;
                p.MateName = v.value(name("matename")).Value;
                p.ClientSex = checked(v, name("clientSex_0")) ? QStringLiteral("男") : QStringLiteral("女");
                p.MateSex = checked(v, name("MateSex_0")) ? QStringLiteral("男") : QStringLiteral("女");
                p.ClientAge = whole("clientAge");
                p.MateAge = whole("mateAge");
                p.IncomePerYear = whole("inComePerYear");
                p.MateIncomePerYear = whole("MateinComePerYear");
                p.ClientCash = whole("clientCash");
                p.MateCash = whole("mateCash");
                p.FlowAsset = whole("flowAsset");
                p.MateFlowAsset = whole("mateFlowAsset");
                p.Inflate = fraction("Inflate");
                p.ConvertPercent = fraction("convertPersent");
                p.MateConvertPercent = fraction("mateConvertPersent");
                p.HouseDebt = whole("houseDebt");
                p.CarDebt = whole("carDebt");
                p.CreditDebt = whole("criditDebt");
                p.OtherDebt = whole("otherDbet");
                p.HaveInsure = whole("haveInsure");
                p.MateHaveInsure = whole("mateHaveInsure");
                p.LiveFee = whole("liveFee");
                p.LivePercent = fraction("livePersent");
                p.LiveYear = whole("liveYear");
                p.BakMoney = whole("bakMoney");
                p.ChildrenNum = whole("childrenNum");
                p.EducationYear = whole("educationYear");
                p.EducationFee = whole("educationFee");
                p.OldMan = whole("oldMan");
                p.OldManYear = whole("oldManYear");
                p.OldManFee = whole("oldManFee");
                p.Legacy = whole("legacy");
                QString file;
                report(p.MakeReport(file), file);
            } catch (const std::exception &e) {
                answerFailed(e);
            }
        });
    } else if (Which == QLatin1String("exchange")) {
        m_web->ReadElements(ExchangeElements, [this](const TElementValues &v) {
            try {
                if (!m_exchange)
                    m_exchange = std::make_unique<TExchange>();
                TExchange &x = *m_exchange;
                // With neither named element checked the third score counts: que1_1 gives 1,
                // que1_2 gives 2, none gives 3.
                x.Answer1 = score(v, {"que1_1", "que1_2"}, {1, 2, 3});
                x.Answer2 = score(v, {"que2_1", "que2_2"}, {1, 2, 3});
                x.Answer3 = score(v, {"que3_1"}, {1, 2});
                QString file;
                report(x.MakeReport(file), file);
            } catch (const std::exception &e) {
                answerFailed(e);
            }
        });
    } else {
        m_web->ReadElements(HouseElements, [this](const TElementValues &v) {
            try {
                if (!m_house)
                    m_house = std::make_unique<THouseInvest>();
                THouseInvest &h = *m_house;
                h.Income = wholeNumber(v, QStringLiteral("txtIncome"));
                h.Price = wholeNumber(v, QStringLiteral("txtPrice"));
                h.AllPay = wholeNumber(v, QStringLiteral("txtAllPay"));
                h.Rent = wholeNumber(v, QStringLiteral("txtRent"));
                h.Borrow = wholeNumber(v, QStringLiteral("txtBrrow"));
                h.Years = wholeNumber(v, QStringLiteral("txtYears"));
                // The rate is typed as a percentage, "6.5" giving 0.065; the area below is taken
                // as entered, without the division.
                h.Rate = ToFixed4(realNumber(v, QStringLiteral("txtRate")) / 100.0);
                h.Area = ToFixed4(realNumber(v, QStringLiteral("txtArea")));
                QString file;
                report(h.MakeReport(file), file);
            } catch (const std::exception &e) {
                answerFailed(e);
            }
        });
    }
}

void TNavigateFm::report(bool Made, const QString &FileName)
{
    const QString file = FileName.trimmed();
    // The result counts only when the file is really there; a failed MakeReport, an empty name and
    // a file that doesn't exist all end in the same message.
    if (Made && !file.isEmpty() && QFileInfo::exists(file))
        m_web->NavigateUrl(QUrl::fromLocalFile(file).toString());
    else
        ShowErrorBox(ReportMissingText());
}

void TNavigateFm::documentComplete(bool Ok)
{
    if (Ok)
        return;
    // A navigation the rules cancelled also ends "failed", on a page that is there.
    const QUrl shown = m_web->url();
    // After a cancelled navigation the address still names the page on screen, so an existing
    // local file means there is nothing to replace. A local address whose file is missing, or any
    // other address, gets the notice.
    if (shown.isLocalFile() && QFileInfo(shown.toLocalFile()).isFile())
        return;
    // The engine's own error page gives way to a plain local notice.
    m_web->LoadHtmlString(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>错误</title></head>"
                                         "<body bgcolor=\"#FFFFFF\"><table><tr><td align=\"left\">"
                                         "<font face=\"宋体\" size=\"2\">%1</font></td></tr></table></body></html>")
                              .arg(PageMissingText()));
}

void TNavigateFm::PrintPage()
{
    if (PrinterIntoFile())
        PrintWebIntoFile(m_web);
    else if (m_web->HasDocument())
        m_web->Print();
}

void TNavigateFm::closeEvent(QCloseEvent *Event)
{
    // A refusal leaves the form visible, and the owner is not told of a close.
    if (!GetCanClose()) {
        Event->ignore();
        return;
    }
    // The one instance stays: the owner hears of the close and the page only hides.
    win::PostMessageToWindow(OwnerWnd, UM_PAGECLOSED, PageIndex, PageId);
    hide();
    // Ignoring the event keeps Qt from closing the widget itself, which is why hide() is called by
    // hand; an accepted close would delete a widget that is set to delete on close.
    Event->ignore();
}
