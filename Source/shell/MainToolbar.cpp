// The main window's toolbar: its buttons in the form's order with what each runs, the blinking of
// "财务诊断" and "理财案例", the arrangement kept in section Toolbar of the ini file, the overflow menu
// of "其他按钮" and the customisation dialog.
#include "MainUnit.h"
#include "ui_TMainForm.h"

#include "ChildFormUnt.h"
#include "CustomizeToolbar.h"
#include "MainCtrl.h"
#include "OpenOutside.h"
#include "ToolbarStrip.h"

#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Creates the toolbar's buttons from one table and connects each to its action through a map keyed
// by the button's object name. That name ties the parts together: the table gives look and first
// visibility, the map the action, and the strip finds the control by it later. buildToolbar needs
// m_pmHistory from buildMenus. Afterwards DiaTimerTick redraws the two blinking buttons from their
// flags, and BuildMoreMenu offers the buttons tagged as having no room. The arrangement itself is
// read and written as text in the ini file.
const QString SecToolbar = QStringLiteral("Toolbar");

// One row for each button. The name has to match a key of the map in buildToolbar, or the button
// gets an empty handler, and calling an empty std::function throws.
struct Button
{
    const char *name;
    const char *caption;
    const char *hint;
    // Visibility at creation, before any stored arrangement is applied.
    bool shown;
    // Red, green and blue as 0xRRGGBB; 0x3A6EA5 is 58, 110, 165. The missing alpha does no harm,
    // because QColor made from a QRgb ignores it and is opaque.
    QRgb colour;
};

// The form's order; a grooved separator "Spacer" follows "前进".
const Button Buttons[] = {
    {"RzTBBack", "后退", "后退", true, 0x3A6EA5},
    {"RzTBForward", "前进", "前进", true, 0x3A6EA5},
    {"RzTbFinance", "财务首页", "财务首页", true, 0x2E8B57},
    {"RzTBDiagnose", "财务诊断", "在线家庭财务诊断", true, 0xC0504D},
    {"RzTBSerchDiagnose", "理财案例", "", true, 0x8064A2},
    {"RzTbPlanCenter", "理财筹划", "", true, 0x4BACC6},
    {"RzTBOnline", "联网数据", "切换到联网数据中心", true, 0x1F77B4},
    {"RzToolButton2", "统计分析", "各类分析统计报表", true, 0xF79646},
    {"RzTBDefult", "设为默认页", "将当前页面设置为首页，下次进入软件时将直接进入该页面", true, 0x9BBB59},
    {"RzTBPrint", "打印", "打印当前页面", true, 0x606060},
    {"RzTBCustomize", "自定义", "自定义工具栏", true, 0x707070},
    {"RzTBLSZ", "流水账", "收支流水账", false, 0x2E8B57},
    {"RzTBAccountList", "账户列表", "进入账户列表", false, 0x3A6EA5},
    {"RzTBNewAccount", "新建账户", "新建账户", false, 0x3A6EA5},
    {"RzTBCategoryList", "收支项目", "进入收支项目列表", false, 0x9BBB59},
    {"RzTBPlan", "日历计划", "进入日历计划", false, 0x4BACC6},
    {"RzTBWeb", "Tovrin网", "访问我们的主页", false, 0x1F77B4},
    {"RzTBCalculator", "计算器", "Windows计算器", false, 0x707070},
    {"RzTBRemind", "理财提醒", "进入理财提醒", false, 0xC0504D},
    {"RzTBGoal", "理财目标", "进入理财目标", false, 0xF79646},
    {"RzTBKnowledgeBase", "知识库", "浏览Tovrin公司产品知识库", false, 0x8064A2},
    {"RzTBBudgetList", "收支预算", "制订收支预算", false, 0x9BBB59},
    {"RzTBWriteDiary", "写日记", "写日记", false, 0x2E8B57},
    {"RzTBSecurityCode", "证券代码", "进入证券代码表", false, 0x3A6EA5},
    {"RzTBSecurityPrice", "证券价格", "进入证券价格表", false, 0x3A6EA5},
    {"RzTBCurrencyList", "货币汇率", "维护货币与汇率", false, 0xF79646},
    {"RzTBPersonList", "人员机构", "进入人员与机构列表", false, 0x8064A2},
    {"RzTBOptionSet", "系统设置", "系统设置", false, 0x707070},
    {"RzTBMore", "其他按钮", "显示其他的按钮", false, 0x707070},
};

// Finds the colour by object name, both when a button is made and at each blink. A name that is
// not in the table gives gray.
QColor colourOf(const QString &Name)
{
    for (const Button &b : Buttons)
        if (Name == QLatin1String(b.name))
            return QColor(b.colour);
    return Qt::gray;
}

} // namespace

// Builds the map of actions, then one button for each row of the table in its order, and finally
// connects the shared history menu and the resize hook.
void TMainForm::buildToolbar()
{
    // These two make handlers that own a copy of the name, so that the map can list most buttons
    // by page or command alone.
    const auto page = [this](const QString &Name) { return [this, Name] { showPage(Name); }; };
    const auto command = [this](const QString &Name) { return [this, Name] { runCommand(Name); }; };
    QHash<QString, std::function<void()>> runs{
        {QStringLiteral("RzTBBack"), [this] { m_ctrl->GoBack(); }},
        {QStringLiteral("RzTBForward"), [this] { m_ctrl->GoForward(); }},
        {QStringLiteral("RzTbFinance"), page(QStringLiteral("TFinanceCenterFm"))},
        {QStringLiteral("RzTBDiagnose"),
         [this] {
             // The flag is cleared before the tick, so that the tick draws the plain picture at
             // once and stops the timer if the other button is not blinking either. The other way
             // round, the picture could stay highlighted until the next tick.
             DiagnoseBlink = false;
             DiaTimerTick();
             showPage(QStringLiteral("TDiagnoseFm"));
         }},
        {QStringLiteral("RzTBSerchDiagnose"),
         [this] {
             CaseBlink = false;
             DiaTimerTick();
             showPage(QStringLiteral("TSerchDiagnoseFm"));
         }},
        {QStringLiteral("RzTbPlanCenter"), page(QStringLiteral("TPlanningCenterFm"))},
        {QStringLiteral("RzTBOnline"), page(QStringLiteral("TOnlineCenterFm"))},
        {QStringLiteral("RzToolButton2"), page(QStringLiteral("TReportsCenterFm"))},
        {QStringLiteral("RzTBDefult"), [this] { SetDefaultPageClick(); }},
        {QStringLiteral("RzTBPrint"),
         [this] {
             if (m_ctrl->CurrentPage)
                 m_ctrl->CurrentPage->Print();
         }},
        {QStringLiteral("RzTBCustomize"), [this] { RzTBCustomizeClick(); }},
        {QStringLiteral("RzTBLSZ"), page(QStringLiteral("TWasteBookFm"))},
        {QStringLiteral("RzTBAccountList"), page(QStringLiteral("TAccountManagerFm"))},
        {QStringLiteral("RzTBNewAccount"), [this] { m_ctrl->NewAccountOfGroup(0, true); }},
        {QStringLiteral("RzTBCategoryList"), page(QStringLiteral("TCategoryListFm"))},
        {QStringLiteral("RzTBPlan"), page(QStringLiteral("TFinancialCalendarFm"))},
        {QStringLiteral("RzTBWeb"), [] { OpenInBrowser(QUrl(QStringLiteral("https://www.tovrin.com.cn"))); }},
        {QStringLiteral("RzTBCalculator"), [this] { mmiCalculatorClick(); }},
        {QStringLiteral("RzTBRemind"), command(QStringLiteral("RzTBRemind"))},
        {QStringLiteral("RzTBGoal"), command(QStringLiteral("mmiGoal"))},
        {QStringLiteral("RzTBKnowledgeBase"), page(QStringLiteral("TKnowLedgeBaseFm"))},
        {QStringLiteral("RzTBBudgetList"), page(QStringLiteral("TBudgetFm"))},
        {QStringLiteral("RzTBWriteDiary"), command(QStringLiteral("RzGlyphStatus1"))},
        {QStringLiteral("RzTBSecurityCode"), page(QStringLiteral("TSecurityCodeFm"))},
        {QStringLiteral("RzTBSecurityPrice"), page(QStringLiteral("TSecurityPriceFm"))},
        {QStringLiteral("RzTBCurrencyList"), page(QStringLiteral("TCurrListFm"))},
        {QStringLiteral("RzTBPersonList"), page(QStringLiteral("TPersonListFm"))},
        {QStringLiteral("RzTBOptionSet"), command(QStringLiteral("mmiOptions"))},
        {QStringLiteral("RzTBMore"), [this] {
             // With no button to offer, no empty menu is popped up.
             if (!BuildMoreMenu())
                 return;
             QWidget *more = m_toolbar->Control(QStringLiteral("RzTBMore"));
             QPoint at = more->mapToGlobal(QPoint(0, more->height()));
             // The menu stays on the work area of the screen it opens on.
             QScreen *screen = QGuiApplication::screenAt(at);
             // screenAt gives null when the point lies outside every screen, for instance when the
             // window hangs over the lower edge; the window's own screen is used then.
             if (!screen)
                 screen = this->screen();
             const int width = m_pmMore->sizeHint().width();
             // With a work area from 0 to 1919, a menu 200 wide at x 1800 would end at 2000, so it
             // moves to 1719. The max keeps the left edge in view when the menu is wider than the
             // work area.
             if (screen && at.x() + width > screen->availableGeometry().right())
                 at.setX(std::max(screen->availableGeometry().left(), screen->availableGeometry().right() - width));
             m_pmMore->popup(at);
         }},
    };
    // Commands of dialogs that are not built yet leave their buttons disabled.
    const QHash<QString, QString> needs{{QStringLiteral("RzTBRemind"), QStringLiteral("RzTBRemind")},
                                        {QStringLiteral("RzTBGoal"), QStringLiteral("mmiGoal")},
                                        {QStringLiteral("RzTBWriteDiary"), QStringLiteral("RzGlyphStatus1")},
                                        {QStringLiteral("RzTBOptionSet"), QStringLiteral("mmiOptions")}};

    for (const Button &b : Buttons) {
        const QString name = QString::fromLatin1(b.name);
        auto *button = new QToolButton(m_toolbar);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(b.caption));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setAutoRaise(true);
        button->setIcon(MakeGlyph(button->text(), colourOf(name)));
        button->setIconSize(QSize(28, 28));
        QFont font = button->font();
        font.setPixelSize(11); // five characters fit under the picture
        button->setFont(font);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(60, 50);
        button->setVisible(b.shown);
        m_toolbar->AddControl(button);
        connect(button, &QToolButton::clicked, this, runs.value(name));
        if (needs.contains(name))
            button->setEnabled(Hooks().Commands.contains(needs.value(name)));
        // Both start disabled. The button itself goes one step, while the arrow beside it opens
        // the list.
        if (name == QLatin1String("RzTBBack") || name == QLatin1String("RzTBForward")) {
            button->setEnabled(false);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setMenu(m_pmHistory);
        }
        if (name == QLatin1String("RzTBPrint"))
            button->setEnabled(false);
        // Added inside the loop so that it reaches the strip right after the forward button and
        // before "RzTbFinance".
        if (name == QLatin1String("RzTBForward")) {
            auto *spacer = new QFrame(m_toolbar);
            spacer->setObjectName(QStringLiteral("Spacer"));
            spacer->setFrameShape(QFrame::VLine);
            spacer->setFrameShadow(QFrame::Sunken);
            spacer->setFixedSize(8, 50);
            m_toolbar->AddControl(spacer);
        }
    }
    // Both buttons share the list; the one whose arrow was pressed last (eventFilter) decides its
    // direction: a button never reads as down while its menu arrow is pressed.
    connect(m_pmHistory, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(m_historyForward); });
    // Set after the controls are added, so that a resize during the building does not reach
    // RzToolbarResize through this hook.
    m_toolbar->OnResize = [this] { RzToolbarResize(); };
}

// ------------------------------------------------------------------------------------------------
// Blinking buttons

void TMainForm::DiaTimerTick()
{
    m_diaPhase ^= 1;
    const auto blink = [this](const QString &Name, bool On) {
        // The cast is unchecked, so this may be used only with names that buildToolbar gives to
        // tool buttons, not with "Spacer".
        auto *button = static_cast<QToolButton *>(m_toolbar->Control(Name));
        // isHidden is true only for a button that was itself hidden, so one in a window not on
        // screen is still redrawn. A button whose flag is off gets the plain picture in either
        // phase.
        if (button && !button->isHidden())
            button->setIcon(MakeGlyph(button->text(), colourOf(Name), On && m_diaPhase == 1));
    };
    blink(QStringLiteral("RzTBDiagnose"), DiagnoseBlink);
    blink(QStringLiteral("RzTBSerchDiagnose"), CaseBlink);
    // Once both flags are off the pictures have just been drawn plain, and further ticks would
    // change nothing.
    if (!DiagnoseBlink && !CaseBlink)
        m_diaTimer->stop();
}

// ------------------------------------------------------------------------------------------------
// Arrangement

bool TMainForm::ToolbarShowLabel() const
{
    return !Settings || Settings->IniFile()->ReadBool(SecToolbar, QStringLiteral("ShowLabel"), true);
}

void TMainForm::SetToolbarShowLabel(bool Value)
{
    if (Settings)
        Settings->IniFile()->WriteBool(SecToolbar, QStringLiteral("ShowLabel"), Value);
}

// The text is kept in Base64 and decoded here. Missing settings, a missing entry or an entry that
// decodes to nothing give "DEFAULT", so callers do not get an empty string.
QString TMainForm::ToolbarSettings() const
{
    const QString stored = Settings ? Settings->IniFile()->ReadString(SecToolbar, QStringLiteral("Settings"), QString())
                                    : QString();
    const QString text = Base64Decode(stored);
    return text.isEmpty() ? QStringLiteral("DEFAULT") : text;
}

// Has to encode, because ToolbarSettings decodes what it reads. Without settings the value is
// dropped silently.
void TMainForm::SetToolbarSettings(const QString &Value)
{
    if (Settings)
        Settings->IniFile()->WriteString(SecToolbar, QStringLiteral("Settings"), Base64Encode(Value, false));
}

void TMainForm::RzToolbarResize() { FitToolbar(*m_toolbar); }

// Refills the overflow menu from the strip's present state and returns false if it stays empty.
// Icon, text and enabled state are copied now, so the menu has to be rebuilt before each showing.
bool TMainForm::BuildMoreMenu()
{
    m_pmMore->clear();
    for (QWidget *c : m_toolbar->Controls()) {
        auto *button = qobject_cast<QToolButton *>(c);
        // The cast gives null for the spacer, which is a frame. Of the buttons, just those tagged
        // TagNoRoom are taken, so one the user can see on the strip or has removed from it is not
        // listed for want of that tag.
        if (!button || TToolbarStrip::Tag(button) != TagNoRoom)
            continue;
        QAction *item = m_pmMore->addAction(button->icon(), button->text());
        item->setEnabled(button->isEnabled());
        // Goes through the button's click, so the item does exactly what the button does without a
        // second table of actions. A button disabled in the meantime ignores the click.
        connect(item, &QAction::triggered, button, &QToolButton::click);
    }
    return !m_pmMore->isEmpty();
}

// The list is loaded before the modal loop starts, and the dialog is destroyed when this method
// returns.
void TMainForm::RzTBCustomizeClick()
{
    TCustomizeToolbarFm dialog(this);
    dialog.LoadList();
    dialog.exec();
}
