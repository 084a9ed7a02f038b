/*
 * Lets the user edit the reminder and entry defaults, which live in two places: the default
 * account in the book, the rest in the settings object. Each show loads the controls afresh, so
 * edits that were cancelled are gone the next time. Saving checks the two typed counts first, then
 * tries every store and remembers whether one was refused. Only when all were kept does it tell
 * the entry window to take the new defaults and close; otherwise the window stays open for another
 * press.
 */
#include "SettingFm.h"
#include "RefusedWrite.h"

#include "EntryLists.h"
#include "KobbinBook.h"
#include "KobbinBoxes.h"
#include "KobbinMainFm.h"
#include "KobbinRadioGroup.h"
#include "KobbinSettings.h"

#include "LsDropDownEdit.h"

#include "UserMessages.h"
#include "WindowMessages.h"

#include "BusinessUT.h"
#include "WholeFile.h"
#include "SettingsWriter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kobbin {

namespace {

// Starts from the label's own font and changes only the weight, so family and size stay those of
// the application.
QLabel *boldLabel(const QString &Text, const char *Name, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(QString::fromLatin1(Name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The smallest count is 1. btnSaveClick reads the range back from the edit, so the limit set here
// is also the one checked on saving.
QSpinBox *countEdit(const char *Name, int Maximum, QWidget *Parent)
{
    auto *edit = new QSpinBox(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setRange(1, Maximum);
    edit->setFixedWidth(64);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// Only builds and connects the controls; their values come from LoadControls at each show. The
// count edit for the minutes belongs to the frequency group, so it moves and hides with it.
TSettingFm::TSettingFm(TKobbinBook &Book, TKobbinSettings &Settings, QObject *MainForm)
    : TKobbinWindow(QStringLiteral("Kobbin-设置"), QSize(517, 397), QStringLiteral("SettingFm.Bmp")), m_book(Book),
      m_settings(Settings), m_mainForm(MainForm)
{
    setObjectName(QStringLiteral("TSettingFm"));

    lbl2 = boldLabel(QStringLiteral("提醒设置"), "lbl2", pnlOpr);
    rseDays = countEdit("rseDays", TKobbinSettings::MaxRemindDays, pnlOpr);
    auto *days = new QHBoxLayout;
    days->setSpacing(6);
    days->addWidget(new QLabel(QStringLiteral("超过"), pnlOpr));
    days->addWidget(rseDays);
    days->addWidget(new QLabel(QStringLiteral("日未记账则系统到时"), pnlOpr));
    days->addStretch();

    rrgRemindType = new TKobbinRadioGroup({QStringLiteral("发出提醒"), QStringLiteral("自动弹出记账窗口"), QStringLiteral("不提醒")},
                                          3, pnlOpr);
    rrgRemindType->setObjectName(QStringLiteral("rrgRemindType"));

    RzLabel2 = new QLabel(QStringLiteral("提醒频率"), pnlOpr);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    rrgRemindFrequency = new TKobbinRadioGroup({QStringLiteral("只提醒一次"), QStringLiteral("每隔")}, 1, pnlOpr);
    rrgRemindFrequency->setObjectName(QStringLiteral("rrgRemindFrequency"));
    rseMinutes = countEdit("rseMinutes", TKobbinSettings::MaxRemindMinutes, rrgRemindFrequency);
    auto *minutesTail = new QLabel(QStringLiteral("分钟提醒一次"), rrgRemindFrequency);
    // The count stands inside the second item's caption: "每隔 [10] 分钟提醒一次".
    QRadioButton *everyButton = rrgRemindFrequency->Button(1);
    // removeWidget only takes the button out of the grid; it remains a child of its group. It has
    // to leave the grid before it joins the row that goes back into the same cell, row 1, column
    // 0.
    rrgRemindFrequency->Grid()->removeWidget(everyButton);
    auto *every = new QHBoxLayout;
    every->setSpacing(6);
    every->addWidget(everyButton);
    every->addWidget(rseMinutes);
    every->addWidget(minutesTail);
    every->addStretch();
    rrgRemindFrequency->Grid()->addLayout(every, 1, 0);

    lbl1 = boldLabel(QStringLiteral("记账设置"), "lbl1", pnlOpr);
    rrgDefTransDate = new TKobbinRadioGroup(
        {QStringLiteral("打开TovrinKobbin当日"), QStringLiteral("每周最后一天"), QStringLiteral("每月最后一天")}, 3, pnlOpr);
    rrgDefTransDate->setObjectName(QStringLiteral("rrgDefTransDate"));
    ddlDefaultAcct = new shell::TLsDropDownList(pnlOpr);
    ddlDefaultAcct->setObjectName(QStringLiteral("ddlDefaultAcct"));
    ddlDefaultAcct->setMinimumWidth(220);
    cbAutoExce = new QCheckBox(QStringLiteral("开机自动加载"), pnlOpr);
    cbAutoExce->setObjectName(QStringLiteral("cbAutoExce"));

    btnSave = new QPushButton(QStringLiteral("确 定"), pnlOpr);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setMinimumSize(88, 28);
    btnSave->setDefault(true);
    btnQuit = new QPushButton(QStringLiteral("取 消"), pnlOpr);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    btnQuit->setMinimumSize(88, 28);
    lblCurrDBName = new QLabel(pnlOpr);
    lblCurrDBName->setObjectName(QStringLiteral("lblCurrDBName"));
    lblCurrDBName->setTextFormat(Qt::PlainText);

    // Two sections, each a heading over its rows, indented.
    auto *remind = new QGridLayout;
    remind->setContentsMargins(16, 0, 0, 0);
    remind->setHorizontalSpacing(10);
    remind->setVerticalSpacing(8);
    remind->addLayout(days, 0, 0, 1, 2);
    remind->addWidget(rrgRemindType, 1, 0, 1, 2);
    remind->addWidget(RzLabel2, 2, 0, Qt::AlignTop);
    remind->addWidget(rrgRemindFrequency, 2, 1);
    remind->setColumnStretch(1, 1);
    auto *entry = new QGridLayout;
    entry->setContentsMargins(16, 0, 0, 0);
    entry->setHorizontalSpacing(10);
    entry->setVerticalSpacing(8);
    entry->addWidget(new QLabel(QStringLiteral("默认入账日期"), pnlOpr), 0, 0);
    entry->addWidget(rrgDefTransDate, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("默认账户"), pnlOpr), 1, 0);
    entry->addWidget(ddlDefaultAcct, 1, 1, Qt::AlignLeft);
    entry->addWidget(cbAutoExce, 2, 0, 1, 2);
    entry->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addSpacing(16);
    buttons->addWidget(btnQuit);
    buttons->addStretch();

    Body()->setSpacing(8);
    Body()->addWidget(lbl2);
    Body()->addLayout(remind);
    Body()->addSpacing(6);
    Body()->addWidget(lbl1);
    Body()->addLayout(entry);
    Body()->addStretch();
    Body()->addLayout(buttons);
    Body()->addSpacing(4);
    Body()->addWidget(lblCurrDBName);

    // The radio groups cover part of the panel, so they are registered as drag areas too and a
    // press on them also moves the window.
    for (QWidget *group : {static_cast<QWidget *>(rrgRemindType), static_cast<QWidget *>(rrgRemindFrequency),
                           static_cast<QWidget *>(rrgDefTransDate)})
        AddDragArea(group);
    // Keeps the frequency row in step while the user switches the kind of reminder.
    connect(rrgRemindType, &TKobbinRadioGroup::itemIndexChanged, this, [this] { UpdateFrequencyVisible(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnQuit, &QPushButton::clicked, this, [this] { close(); });
}

TSettingFm::~TSettingFm() = default;

// The account list is filled before its key is set, because the default account has to be found
// among the items.
void TSettingFm::LoadControls()
{
    ddlDefaultAcct->Clear();
    GetAccounts(m_book.Connection(), ddlDefaultAcct->Items());
    rseDays->setValue(m_settings.RemindDays());
    rrgRemindType->SetItemIndex(m_settings.RemindType());
    rrgDefTransDate->SetItemIndex(m_settings.DefTransDate());
    ddlDefaultAcct->SetKey(m_book.GetDefaultAcctID());
    cbAutoExce->setChecked(m_settings.AutoExce());
    rrgRemindFrequency->SetItemIndex(m_settings.RemindFrequency());
    rseMinutes->setValue(m_settings.RemindMinutes());
    // Called outright, so the row is right even when setting the index brought no change signal.
    UpdateFrequencyVisible();
}

// Index 2 is "不提醒", the third item of the group. Any other index, also -1 for no choice, shows the
// row. Hiding it changes no value, so frequency and minutes are still stored on saving.
void TSettingFm::UpdateFrequencyVisible()
{
    const bool shown = rrgRemindType->ItemIndex() != 2;
    RzLabel2->setVisible(shown);
    rrgRemindFrequency->setVisible(shown);
    rseMinutes->setVisible(shown);
}

// Runs in three stages: check both counts, store everything, then report. Nothing is written until
// both counts have passed, and true is returned only after the window was told to close.
bool TSettingFm::btnSaveClick()
{
    // A count typed half-way (an empty edit) is no count.
    const struct
    {
        QSpinBox *edit;
        QString message;
    } counts[] = {{rseDays, QStringLiteral("请输入1到%1之间的天数。").arg(TKobbinSettings::MaxRemindDays)},
                  {rseMinutes, QStringLiteral("请输入1到%1之间的分钟数。").arg(TKobbinSettings::MaxRemindMinutes)}};
    for (const auto &c : counts) {
        bool ok = false;
        // Reads the text instead of value(), because a spin box keeps its last valid number while
        // the edit is empty: clear the edit and value() still gives a number, but toInt fails on
        // the empty text and the save is refused.
        const int value = c.edit->cleanText().trimmed().toInt(&ok);
        if (!ok || value < c.edit->minimum() || value > c.edit->maximum()) {
            kobbin::ShowMsgBox(c.message, KobbinHintTitle(), MB_ICONWARNING);
            c.edit->setFocus();
            return false;
        }
        c.edit->setValue(value);
    }
    // A home or book that refuses a value: the window stays with what was chosen, says why, and the
    // next press tries again (a refused setting was not taken up).
    const QString message = QStringLiteral("设置没有保存。");
    // The user hears whether they were saved: written here, after what the settings writer held.
    const win::settingswriter::WriteNow writtenNow;
    // Clears the failure left by earlier writes, so the reason shown below can only come from this
    // save.
    ClearWholeFileFailure();
    bool kept = m_settings.SetRemindDays(rseDays->value());
    // An index of -1 means no button is chosen; the stored setting is then left as it is.
    if (const int type = rrgRemindType->ItemIndex(); type >= 0)
        kept = m_settings.SetRemindType(type) && kept;
    if (const int rule = rrgDefTransDate->ItemIndex(); rule >= 0)
        kept = m_settings.SetDefTransDate(rule) && kept;
    // Without a selected account the key is not positive, and account 1 is stored instead.
    const int account = ddlDefaultAcct->Key() > 0 ? ddlDefaultAcct->Key() : 1;
    // The book's refusal is held apart from kept because it brings its own text, which takes
    // precedence in the message below.
    const auto bookRefused = RefusedWrite(message, [&] { return m_book.SetDefaultAcctID(account); });
    kept = m_settings.SetAutoExce(cbAutoExce->isChecked()) && kept;
    if (const int frequency = rrgRemindFrequency->ItemIndex(); frequency >= 0)
        kept = m_settings.SetRemindFrequency(frequency) && kept;
    kept = m_settings.SetRemindMinutes(rseMinutes->value()) && kept;
    // Values accepted before a refusal are not taken back; the next press stores all of them
    // again.
    if (!kept || bookRefused) {
        kobbin::ShowMsgBox(bookRefused ? *bookRefused : WithReason(message, LastWholeFileFailure()), KobbinHintTitle(),
                           MB_ICONWARNING);
        return false;
    }
    kobbin::ShowMsgBox(QStringLiteral("设置已经保存。"), KobbinHintTitle(), MB_ICONINFORMATION);
    // Saving the settings in the first run switches the reminders on.
    if (m_settings.RunTimes() < 2)
        m_settings.SetRunTimes(m_settings.RunTimes() + 1);
    // EntryWindow may be unset, and calling an empty std::function throws, so it is tested first;
    // it may also return null while no entry window exists. The message goes out after the stores,
    // because the entry window reads the new defaults while handling it.
    if (QObject *entry = EntryWindow ? EntryWindow() : nullptr)
        win::SendMessageToWindow(entry, UM_RESETENTRY);
    close();
    return true;
}

void TSettingFm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Restoring a minimised window also brings a show event; loading again at that point would
    // discard unsaved changes.
    if (e->spontaneous())
        return;
    LoadControls();
    const QString file = m_book.FileName();
    lblCurrDBName->setText(QStringLiteral("当前账簿：") + QFileInfo(file).completeBaseName());
    lblCurrDBName->setToolTip(QStringLiteral("当前账簿：") + file);
    // State 2 stands for this window, where the entry window reports 1; both report 0 on closing.
    ReportKobbinState(m_mainForm, 2);
    raise();
}

// Reached from both buttons alike and stores nothing itself. The visibility is read first, so
// closing a hidden window reports no state.
void TSettingFm::closeEvent(QCloseEvent *e)
{
    const bool showing = isVisible();
    e->accept();
    if (showing)
        ReportKobbinState(m_mainForm, 0);
}

} // namespace kobbin
