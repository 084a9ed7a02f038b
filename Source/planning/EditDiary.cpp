#include "EditDiary.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "PlanningKit.h"

#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "DBAccess.h"
#include "IniUnt.h"
#include "tvUtils.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

const QString IniSection = QStringLiteral("TEditDiaryFm");

TColor fromQColor(const QColor &Color) { return TColor(Color.red() | (Color.green() << 8) | (Color.blue() << 16)); }
constexpr int MinWidth = 400;
constexpr int MinHeight = 300;

} // namespace

TEditDiaryFm::TEditDiaryFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TEditDiaryFm"));
    setWindowTitle(QStringLiteral("日记"));
    QWidget *panel = ClientPanel();
    planning::AddLabel(panel, QStringLiteral("请输入"), 12, 12, 0, "lblBefore");
    RzDTEDate = new TLsDatetimePicker(panel);
    RzDTEDate->setObjectName(QStringLiteral("RzDTEDate"));
    RzDTEDate->setGeometry(62, 12, 130, 24);
    planning::AddLabel(panel, QStringLiteral("日的日记。"), 200, 12, 0, "lblAfter");
    RzMemo = new QPlainTextEdit(panel);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RzMemo->setTabChangesFocus(false);
    RzColorEdit = new QWidget(panel);
    RzColorEdit->setObjectName(QStringLiteral("RzColorEdit"));
    RzColorEdit->hide();
    RzBtnDeleteNote = planning::AddButton(panel, "RzBtnDeleteNote", QStringLiteral("删除日记"), 12, 0, 90);
    RzBtnDeleteNote->setProperty("Tag", 1); // keeps its caption
    RzBtnSave = planning::AddButton(panel, "RzBtnSave", QStringLiteral("确定"), 0, 0);
    RzBtnCancel = planning::AddButton(panel, "RzBtnCancel", QStringLiteral("取消"), 0, 0);
    RzBtnHelp = planning::AddButton(panel, "RzBtnHelp", QStringLiteral("帮助"), 0, 0);
    RzBtnSave->setDefault(true);
    SetSizable(true);

    int width = 480;
    int height = 340;
    QColor color(Qt::white);
    if (TLsIniFile *ini = planning::IniFile()) {
        width = ini->ReadInteger(IniSection, QStringLiteral("Width"), width);
        height = ini->ReadInteger(IniSection, QStringLiteral("Height"), height);
        color = ToQColor(ini->ReadColor(IniSection, QStringLiteral("Color"), fromQColor(color)));
    }
    panel->resize(qMax(width, MinWidth + 1), qMax(height, MinHeight + 1));
    panel->setMinimumSize(MinWidth + 1, MinHeight + 1);
    SetMemoColor(color);

    connect(RzBtnSave, &QPushButton::clicked, this, &TEditDiaryFm::RzBtnSaveClick);
    connect(RzBtnCancel, &QPushButton::clicked, this, &TEditDiaryFm::RzBtnCancelClick);
    connect(RzBtnDeleteNote, &QPushButton::clicked, this, [this] { RzBtnDeleteNoteClick(true); });
    connect(RzMemo, &QPlainTextEdit::textChanged, this, &TEditDiaryFm::LimitMemo);
    RzDTEDate->OnChange = [this](QObject *) { RzDTEDateChange(); };
}

TEditDiaryFm::~TEditDiaryFm()
{
    if (TLsIniFile *ini = planning::IniFile()) {
        ini->WriteColor(IniSection, QStringLiteral("Color"), fromQColor(RzMemo->palette().color(QPalette::Base)));
        ini->WriteInteger(IniSection, QStringLiteral("Width"), ClientPanel()->width());
        ini->WriteInteger(IniSection, QStringLiteral("Height"), ClientPanel()->height());
    }
}

void TEditDiaryFm::SetMemoColor(const QColor &Color)
{
    QPalette pal = RzMemo->palette();
    pal.setColor(QPalette::Base, Color);
    RzMemo->setPalette(pal);
    QPalette own = RzColorEdit->palette();
    own.setColor(QPalette::Window, Color);
    RzColorEdit->setPalette(own);
}

void TEditDiaryFm::resizeEvent(QResizeEvent *event)
{
    TDialogForm::resizeEvent(event);
    QWidget *panel = ClientPanel();
    const int w = panel->width();
    const int h = panel->height();
    RzMemo->setGeometry(12, 44, w - 24, h - 44 - 46);
    const int y = h - 38;
    RzBtnDeleteNote->move(12, y);
    RzBtnHelp->move(w - 12 - 80, y);
    RzBtnCancel->move(w - 12 - 170, y);
    RzBtnSave->move(w - 12 - 260, y);
}

void TEditDiaryFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    RzMemo->setFocus();
}

void TEditDiaryFm::Prepare(int ID, TDateTime Day)
{
    m_changed = false;
    m_day = std::floor(Day);
    m_diary.Clear();
    m_diary.ID = -1;
    m_switching = true;
    RzDTEDate->SetDate(m_day);
    m_switching = false;
    if (ID > 0 && m_diary.Load(ID) && m_diary.ID > 0) {
        RzMemo->setPlainText(m_diary.Content);
    } else {
        m_diary.Clear();
        m_diary.ID = -1;
        RzMemo->clear();
    }
}

void TEditDiaryFm::LimitMemo()
{
    const QString text = RzMemo->toPlainText();
    if (text.size() <= MaxContent)
        return;
    QTextCursor cursor = RzMemo->textCursor();
    const int at = qMin(cursor.position(), MaxContent);
    QSignalBlocker block(RzMemo);
    QString cut = text.left(MaxContent);
    if (cut.size() && cut.back().isHighSurrogate())
        cut.chop(1);
    RzMemo->setPlainText(cut);
    cursor = RzMemo->textCursor();
    cursor.setPosition(qMin(at, int(cut.size())));
    RzMemo->setTextCursor(cursor);
}

bool TEditDiaryFm::SaveNote(TDateTime Day)
{
    if (m_diary.ID <= 0) {
        m_diary.ID = -1;
        m_diary.TheDate = std::floor(Day);
    }
    const QString text = RzMemo->toPlainText();
    if (!text.trimmed().isEmpty()) {
        m_diary.Content = text;
        if (const auto said = RefusedWrite(QStringLiteral("日记保存失败，请重试。"), [&] { return m_diary.Save(); }))
            return planning::Refuse(*said, RzMemo);
        m_changed = true;
        return true;
    }
    if (m_diary.ID > 0) {
        if (const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] { return m_diary.Delete(); }))
            return planning::Refuse(*said, RzMemo);
        m_diary.Clear();
        m_diary.ID = -1;
        m_changed = true;
    }
    return true;
}

void TEditDiaryFm::ShowNote(TDateTime Day)
{
    m_day = std::floor(Day);
    const int id = FindDiaryID(m_day);
    m_diary.Clear();
    m_diary.ID = -1;
    if (id > 0 && m_diary.Load(id) && m_diary.ID > 0) {
        RzMemo->setPlainText(m_diary.Content);
    } else {
        m_diary.Clear();
        m_diary.ID = -1;
        RzMemo->clear();
    }
}

void TEditDiaryFm::RzDTEDateChange()
{
    if (m_switching)
        return;
    const TDateTime day = std::floor(RzDTEDate->Date());
    if (!jetdate::isValidDate(day) || day == m_day)
        return;
    if (!SaveNote(m_day)) {
        // What was typed stays with its own day.
        m_switching = true;
        RzDTEDate->SetDate(m_day);
        m_switching = false;
        return;
    }
    ShowNote(day);
}

void TEditDiaryFm::RzBtnSaveClick()
{
    const TFieldFault fault = CheckTypedFields(ClientPanel());
    if (!fault.Message.isEmpty()) {
        planning::Refuse(fault.Message, fault.Field);
        return;
    }
    const TDateTime day = std::floor(RzDTEDate->Date());
    if (!jetdate::isValidDate(day)) {
        planning::Refuse(QStringLiteral("请输入日期！"), RzDTEDate);
        return;
    }
    if (day != m_day) {
        // A day typed but not yet taken: switching to it first, as a change of the date does.
        RzDTEDateChange();
        if (day != m_day)
            return;
    }
    if (!SaveNote(m_day))
        return;
    accept();
}

void TEditDiaryFm::RzBtnDeleteNoteClick(bool Ask)
{
    if (Ask && !AskYesNo(QStringLiteral("您是否确定要删除该日记？")))
        return;
    if (m_diary.ID > 0) {
        if (const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] { return m_diary.Delete(); })) {
            planning::Refuse(*said);
            return;
        }
        m_changed = true;
    }
    accept();
}

void TEditDiaryFm::RzBtnCancelClick() { reject(); }

int FindDiaryID(TDateTime Day)
{
    const TDateTime day = std::floor(Day);
    TLsQuery q;
    const QString sql = QStringLiteral("select ID from TBDiary where TheDate>=#%1# and TheDate<#%2# order by TheDate, ID")
                            .arg(jetdate::formatDate(day), jetdate::formatDate(day + 1));
    if (!q.OpenSQL(sql) || q.Eof())
        return -1;
    const int id = q.FieldByName("ID")->AsInteger();
    q.Close();
    return id > 0 ? id : -1;
}

bool EditDiary(int ID, TDateTime Day)
{
    TEditDiaryFm dialog(QApplication::activeWindow());
    dialog.Prepare(ID, Day);
    dialog.exec();
    return dialog.Changed();
}

bool EditDiaryOfDay(TDateTime Day) { return EditDiary(FindDiaryID(Day), Day); }
