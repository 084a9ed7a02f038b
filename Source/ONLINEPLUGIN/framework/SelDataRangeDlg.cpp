/*
 * Asks the user for a first and a last day in a modal dialog and hands them back as TDateTime
 * values. SelectDateRange presets both edits, runs the dialog and reads them again after OK. An
 * edit at its minimum date means "not set" and travels as 0 in both directions. The dialog closes
 * with OK only through CheckAndAccept, so the dates returned have passed the checks asked for.
 */
#include "SelDataRangeDlg.h"

#include "PluginMsg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The earliest date of an edit stands for "no date".
const QDate NoDate(1900, 1, 1);

QDateEdit *dateEdit(QWidget *Parent, const char *Name)
{
    auto *e = new QDateEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setMinimumDate(NoDate);
    // Qt shows this text in place of the minimum date. It is a space because an empty text would
    // turn the feature off and 1900-01-01 would appear.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(NoDate);
    return e;
}

} // namespace

TDlgSelDataRange::TDlgSelDataRange(QWidget *Parent, const QString &Caption, int Checks) : QDialog(Parent), m_checks(Checks)
{
    setObjectName(QStringLiteral("TDlgSelDataRange"));
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" 请选择下载交易起止日期 "), this);
    auto *row = new QHBoxLayout(group);
    edtBeginDate = dateEdit(group, "edtBeginDate");
    edtEndDate = dateEdit(group, "edtEndDate");
    row->addWidget(edtBeginDate);
    row->addWidget(new QLabel(QStringLiteral("至"), group));
    row->addWidget(edtEndDate);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Goes to CheckAndAccept and not straight to accept, so that a failed check can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgSelDataRange::CheckAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// A value that is no valid date, such as 0, leaves its edit blank.
void TDlgSelDataRange::SetDates(TDateTime Begin, TDateTime End)
{
    edtBeginDate->setDate(jetdate::isValidDate(Begin) ? jetdate::toDate(Begin) : NoDate);
    edtEndDate->setDate(jetdate::isValidDate(End) ? jetdate::toDate(End) : NoDate);
}

TDateTime TDlgSelDataRange::BeginDate() const
{
    return edtBeginDate->date() == NoDate ? 0 : jetdate::fromDate(edtBeginDate->date());
}

TDateTime TDlgSelDataRange::EndDate() const
{
    return edtEndDate->date() == NoDate ? 0 : jetdate::fromDate(edtEndDate->date());
}

void TDlgSelDataRange::CheckAndAccept()
{
    const TDateTime begin = BeginDate(), end = EndDate(), now = jetdate::now();
    const struct
    {
        bool failed;
        const char16_t *message;
        QDateEdit *focus;
    } checks[] = {{begin == 0, u"请选择下载起始日期！", edtBeginDate},
                  {end == 0, u"请选择下载结束日期！", edtEndDate},
                  {end < begin, u"结束日期不能小于起始日期！", edtEndDate},
                  {begin > now, u"起始日期不能大于今日日期！", edtBeginDate},
                  {end > now, u"结束日期不能大于今日日期！", edtEndDate}};
    // The order matters: an end not set is 0 and would also fail the comparison with the begin,
    // but the second check names the real cause first. With m_checks 3 the loop stops before the
    // checks against today, so a future range is accepted.
    for (int i = 0; i < m_checks && i < 5; ++i)
        if (checks[i].failed) {
            plugmsg::Show(this, QString::fromUtf16(checks[i].message), windowTitle(), QMessageBox::Warning);
            checks[i].focus->setFocus();
            return;
        }
    accept();
}

// On cancel the caller's dates stay as they were.
int SelectDateRange(QWidget *Parent, const QString &Caption, TDateTime &BeginDate, TDateTime &EndDate, int Checks)
{
    TDlgSelDataRange dlg(Parent, Caption, Checks);
    dlg.SetDates(BeginDate, EndDate);
    if (dlg.exec() != QDialog::Accepted)
        return 2;
    BeginDate = dlg.BeginDate();
    EndDate = dlg.EndDate();
    return 1;
}
