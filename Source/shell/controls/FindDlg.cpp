/*
 * Runs a modeless search through the records of a data set, one column at a time. ShowFindDlg
 * creates the single dialog, fills its column list and loads the current value of the first column
 * as search text; RzButtonOkClick then walks the records with FindTextMatches until one fits. The
 * data set, last hit and restart flag are variables of the file rather than of the dialog, so they
 * have meaning only while FindDlgFM points to an open dialog. FindDlgFM also acts as the lock
 * against a second dialog, so closing has to clear it.
 */
#include "FindDlg.h"

#include "ui_TFindDlgFM.h"

#include "LsBrowseGrid.h"
#include "tvUtils.h"

#include "JetDataSet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

TFindDlgFM *FindDlgFM = nullptr;

namespace {

// What the open dialog searches: the data set, the record number of the last hit (-1: none) and
// whether the next search starts again from the first record.
jet::DataSet *FindDataSet = nullptr;
int LastHit = -1;
bool Restart = false;

// The text of the chosen field in the current record.
QString FieldText(const QString &FieldName)
{
    const jet::Field *field = FindDataSet ? FindDataSet->FindField(FieldName) : nullptr;
    return field ? field->AsString() : QString();
}

bool ReadNumber(const QString &Text, double &Value)
{
    bool ok = false;
    Value = StripCommas(Text).trimmed().toDouble(&ok);
    return ok;
}

// The search text with a "0" after the Nth "-" (N = 0: after every one).
QString PadDash(const QString &Text, int N)
{
    // For "2005-3-5", N = 1 gives "2005-03-5", N = 2 gives "2005-3-05" and N = 0 gives
    // "2005-03-05".
    QString out;
    int seen = 0;
    for (const QChar c : Text) {
        out += c;
        if (c == QLatin1Char('-') && (++seen == N || N == 0))
            out += QLatin1Char('0');
    }
    return out;
}

} // namespace

bool FindTextMatches(const QString &FieldText, const QString &Search, bool IsDateTime)
{
    double a = 0, b = 0;
    // When both sides read as numbers the comparison ends here, so "12" does not find "112", while
    // "1,200" and "1200.0" match. The text rules below apply only when at least one side is not a
    // number.
    if (ReadNumber(FieldText, a) && ReadNumber(Search, b))
        return a == b;
    const QString trimmed = Search.trimmed();
    if (FieldText.contains(Search) || FieldText.contains(trimmed))
        return true;
    if (!IsDateTime)
        return false;
    for (int n : {1, 2, 0})
        if (FieldText.contains(PadDash(trimmed, n)))
            return true;
    return false;
}

TFindDlgFM::TFindDlgFM(QWidget *parent) : TDialogForm(parent), findUi(std::make_unique<Ui::TFindDlgFM>())
{
    findUi->setupUi(ClientPanel());
    setWindowTitle(QStringLiteral("查找"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    NotifyOnClose = false;
    connect(findUi->ComboBox1, &QComboBox::activated, this, &TFindDlgFM::ComboBox1CloseUp);
    connect(findUi->Edit1, &QLineEdit::textChanged, this, &TFindDlgFM::Edit1Change);
    connect(findUi->RzButtonOk, &QPushButton::clicked, this, &TFindDlgFM::RzButtonOkClick);
    connect(findUi->RzButton1, &QPushButton::clicked, this, &TFindDlgFM::RzButton1Click);
    connect(findUi->RzButton2, &QPushButton::clicked, this, &TFindDlgFM::RzButton2Click);
}

TFindDlgFM::~TFindDlgFM()
{
    // Covers a dialog destroyed along with its parent window, without a close. The test keeps a
    // dialog that was already detached from clearing the data set of a newer one.
    if (FindDlgFM == this) {
        FindDlgFM = nullptr;
        FindDataSet = nullptr;
    }
}

QComboBox *TFindDlgFM::ComboBox1() const { return findUi->ComboBox1; }
QLineEdit *TFindDlgFM::Edit1() const { return findUi->Edit1; }
QPushButton *TFindDlgFM::RzButtonOk() const { return findUi->RzButtonOk; }
QPushButton *TFindDlgFM::RzButton1() const { return findUi->RzButton1; }
QPushButton *TFindDlgFM::RzButton2() const { return findUi->RzButton2; }

void TFindDlgFM::FormCreate()
{
    TDialogForm::FormCreate();
    Restart = false;
}

void TFindDlgFM::ComboBox1CloseUp()
{
    if (findUi->ComboBox1->currentIndex() >= 0)
        findUi->Edit1->setText(FieldText(findUi->ComboBox1->currentData().toString()));
    // Forgetting the last hit makes the next search in the newly chosen column begin at the first
    // record.
    LastHit = -1;
    findUi->RzButtonOk->setEnabled(!findUi->Edit1->text().isEmpty());
}

void TFindDlgFM::Edit1Change()
{
    // Text changed while the last record is current would leave nothing ahead to search, so the
    // next search is told to go back to the first record.
    if (FindDataSet && FindDataSet->Active() && !FindDataSet->IsEmpty()
        && FindDataSet->RecNo() == FindDataSet->RecordCount())
        Restart = true;
    findUi->RzButtonOk->setEnabled(!findUi->Edit1->text().isEmpty());
}

void TFindDlgFM::RzButton1Click()
{
    if (FindDataSet && FindDataSet->Active()) {
        FindDataSet->First();
        showCurrentRecord();
    }
    // A failed search disables the button, so starting again has to enable it.
    findUi->RzButtonOk->setEnabled(true);
    LastHit = -1;
}

void TFindDlgFM::RzButton2Click() { close(); }

void TFindDlgFM::showCurrentRecord()
{
    // A grid takes precedence; the callback is used only when no grid was set or the grid has
    // since been destroyed, which turns the QPointer null.
    if (Grid)
        Grid->ShowCurrentRecord();
    else if (ShowCurrent)
        ShowCurrent();
}

void TFindDlgFM::RzButtonOkClick()
{
    jet::DataSet *set = FindDataSet;
    if (!set || !set->Active())
        return;
    set->DisableControls();
    // The destructor turns the controls back on at whichever return ends the search. It holds its
    // own pointer, so clearing FindDataSet meanwhile does not affect it.
    struct Enable
    {
        jet::DataSet *set;
        ~Enable() { set->EnableControls(); }
    } enable{set};
    if (Restart)
        set->First();
    Restart = false;
    if (findUi->ComboBox1->currentIndex() < 0)
        return;
    const QString fieldName = findUi->ComboBox1->currentData().toString();
    const jet::Field *field = set->FindField(fieldName);
    const QString search = findUi->Edit1->text();
    // Without an earlier hit the search starts at the first record. If the last hit is still
    // current it is stepped over, or it would be found again; if the user has moved elsewhere, the
    // search starts with the record now current, that one included.
    if (LastHit < 0)
        set->First();
    else if (set->RecNo() == LastHit)
        set->Next();
    const bool isDate = field && field->DataType() == jet::FieldType::DateTime;
    // An unknown field skips the loop and ends as a search without a hit.
    for (; field && !set->Eof(); set->Next()) {
        if (FindTextMatches(field->AsString(), search, isDate)) {
            LastHit = set->RecNo();
            showCurrentRecord();
            return;
        }
    }
    LastHit = -1;
    set->Last();
    showCurrentRecord();
    findUi->RzButtonOk->setEnabled(false);
    ShowMsgBox(QStringLiteral("查找完毕，找不到\"") + search + QLatin1Char('"'));
}

void TFindDlgFM::closeEvent(QCloseEvent *event)
{
    // Closing frees the dialog: the page may open a new one at once.
    event->accept();
    // The pointers are cleared now because deleteLater runs the destructor only later. By then
    // FindDlgFM may be another dialog, whose data set the destructor's test leaves alone.
    if (FindDlgFM == this) {
        FindDlgFM = nullptr;
        FindDataSet = nullptr;
    }
    deleteLater();
}

void ShowFindDlg(jet::DataSet *DataSet, shell::TLsBrowseGrid *Grid, int MaxColumns)
{
    if (FindDlgFM || !Grid)
        return;
    QList<std::pair<QString, QString>> columns;
    const shell::TLsGridModel *model = Grid->GridModel();
    const QHeaderView *header = Grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        // Walks the places from left to right, so the choices follow the order on screen even
        // after columns were dragged.
        const int c = header->logicalIndex(v);
        // Counts listed columns, not places: with a limit of 3 and the second place hidden, places
        // 1, 3 and 4 are listed.
        if (MaxColumns > 0 && columns.size() >= MaxColumns)
            break;
        if (Grid->isColumnHidden(c))
            continue;
        columns.append({model->Column(c).Caption, model->Column(c).FieldName});
    }
    ShowFindDlg(DataSet, Grid, columns, {});
    // The other overload may have refused to open, leaving FindDlgFM null.
    if (FindDlgFM)
        FindDlgFM->Grid = Grid;
}

void ShowFindDlg(jet::DataSet *DataSet, QWidget *Owner, const QList<std::pair<QString, QString>> &Columns,
                 std::function<void()> ShowCurrent)
{
    if (FindDlgFM || !DataSet || !Owner || !DataSet->Active() || DataSet->IsEmpty())
        return;
    FindDlgFM = new TFindDlgFM(Owner->window());
    FindDataSet = DataSet;
    LastHit = -1;
    FindDlgFM->ShowCurrent = std::move(ShowCurrent);
    QComboBox *list = FindDlgFM->ComboBox1();
    for (const auto &[caption, field] : Columns)
        list->addItem(caption, field);
    if (list->count() > 0)
        list->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the handler is called directly to
    // load the first search text.
    FindDlgFM->ComboBox1CloseUp();
    FindDlgFM->show();
}

void CloseFindDlg()
{
    if (!FindDlgFM)
        return;
    TFindDlgFM *dialog = FindDlgFM;
    // Cleared before the delete, so the destructor finds nothing left to detach. The dialog is
    // freed at once here, without passing through closeEvent.
    FindDlgFM = nullptr;
    FindDataSet = nullptr;
    delete dialog;
}
