#pragma once
// "财务日历": one month of the book as a calendar (plans coloured by state, maturing accounts, the
// day's note) with the chosen day's plans and maturities in a list beside it.
#include "ChildFormUnt.h"
#include "JetDate.h"

#include <QString>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDayList;
class TLsDatetimePicker;
class TtvCalendar;

class TFinancialCalendarFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TFinancialCalendarFm(QWidget *parent = nullptr);
    ~TFinancialCalendarFm() override;

    QString GetTitle() override { return QStringLiteral("财务日历"); }
    void RefreshData() override;
    void ApplyTheme() override;

    // Refills the 42 day cells from the book.
    void RefreshCalendar(int Day = 0);
    // The hint of a day cell (lines joined by carriage returns).
    QString DayHint(int ACol, int ARow) const;

    void tvCalendarChange(QObject *Sender);
    void RzDTPickerChange();
    void FillDayList();
    void dxTreeListChangeNode(QTreeWidgetItem *Node);
    void RzbtnAddClick();
    void RzbtnEditClick();
    void RzbtnDeleteClick();
    void RzbtnExecutePlanClick();
    void sbNoteClick();
    void tvCalendarShowNote(int NoteID);
    // How often the cells were refilled (the tests count refreshes).
    int RefreshCount() const { return m_refreshCount; }

    TLsDatetimePicker *RzDTPicker;
    QToolButton *spFinance, *sbPrevMonth, *sbNote, *sbNextMonth, *sbHowTo;
    QWidget *RzPanelLeft, *RzPanelDesc;
    QLabel *RzPanelYearMonth, *RzLabel;
    TtvCalendar *tvCalendar;
    QMenu *PopupMenu;
    QPushButton *RzbtnAdd, *RzbtnEdit, *RzbtnDelete, *RzbtnExecutePlan;
    QTreeWidget *dxTreeList;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void afterChange();
    void calendarMouseMove(const QPoint &Pos);

    std::unique_ptr<TDayList> m_dayList;
    int m_hintCol = 0, m_hintRow = 0;
    bool m_hintIcon = false;
    bool m_pickerMuted = false;
    bool m_calendarMuted = false;
    int m_refreshCount = 0;
};
