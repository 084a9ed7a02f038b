/*
 * Edits the fees of ten fee types and saves them together. LoadFees fills two grids (types 1 to 4
 * and 5 to 8) and two groups of edits (types 9 and 10) from the calculator. OK first validates
 * every shown value, then loads the records again, lays the typed values over them and saves,
 * closing only on success. GridFields and the two edit tables tie controls to record fields for
 * both showing and reading, so the two directions stay matched.
 */
#include "FeeSetUFM.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "ui_TFeeSetFm.h"

#include "EntryCheck.h"

#include "MainCtrl.h"

#include "BondCalc.h"
#include "Book.h"
#include "tvUtils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <functional>
#include <span>

namespace {

// The grid columns after the type name and the fields they show.
enum Field { YHSL, YJFL, ZDYJ, FJF, GHF, JSFL, JYGF, JSFSX };

// These fields are stored as fractions and shown times 100: 0.003 appears as 0.3. The other fields
// are shown as stored. The display and the reading on OK both ask this function, so a field cannot
// be scaled in one direction only.
bool isPercent(Field F) { return F == YHSL || F == YJFL || F == JSFL || F == JYGF; }

// Returns a reference, so the same mapping serves reading for display and writing on OK. JSFSX is
// handled by the default; a new Field without a case of its own would silently share that member.
double &fieldOf(TTransFeeRec &Rec, Field F)
{
    switch (F) {
    case YHSL: return Rec.YHSL;
    case YJFL: return Rec.YJFL;
    case ZDYJ: return Rec.ZDYJ;
    case FJF: return Rec.FJF;
    case GHF: return Rec.GHF;
    case JSFL: return Rec.JSFL;
    case JYGF: return Rec.JYGF;
    default: return Rec.JSFSX;
    }
}

// Grid column c shows entry c - 1, as column 0 holds the type name. Five entries allow at most six
// columns; another column needs another entry.
const Field GridFields[] = {YHSL, YJFL, ZDYJ, FJF, GHF};

// name is the control's object name in the form. It is looked up at run time and the result is
// used unchecked, so renaming a control means changing the table as well.
struct EditField
{
    const char *name;
    Field field;
};
// The B-share edits of each group, in the order of their controls.
const EditField ShanghaiB[] = {{"edYinHua1", YHSL}, {"edYongJin1", YJFL}, {"edMinYongJin1", ZDYJ},
                               {"edJiesuan1", JSFL}, {"edJiaoYi1", JYGF}};
const EditField ShenzhenB[] = {{"edYinHua2", YHSL},  {"edYongJin2", YJFL}, {"edMinYongJin2", ZDYJ},
                               {"edJiesuan2", JSFL}, {"edJiaoYi2", JYGF},  {"edMaxJiesuan", JSFSX}};

double shown(double Value, Field F) { return isPercent(F) ? Value * 100 : Value; }

// Whether Text reads as a decimal number as people write it ("nan", "inf", "1e309", "0x10" do
// not); its value.
bool readsAsNumber(const QString &Text, double &Value) { return entrycheck::ReadNumber(Text, Value); }

} // namespace

TFeeSetFm::TFeeSetFm(TBondCalc *Calc, QWidget *parent)
    : TDialogForm(parent), fUi(std::make_unique<Ui::TFeeSetFm>()), m_calc(Calc)
{
    fUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("FeeSetFm"));
    setWindowTitle(QStringLiteral("系统交易费率"));
    // The dialog owns only this fallback. A calculator passed in stays the caller's and must
    // outlive the dialog.
    if (!m_calc) {
        m_ownCalc = std::make_unique<TBondCalc>();
        m_calc = m_ownCalc.get();
    }
    for (QTableWidget *grid : {fUi->Grid1, fUi->Grid2}) {
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        constexpr int TypeWidth = 80;
        // Shares what the name column leaves: a grid 484 wide with six columns gives (484 - 80 -
        // 4) / 5 = 80 each. The pixels lost in the division go to the last column, which
        // stretches.
        const int valueWidth = (grid->width() - TypeWidth - 4) / (grid->columnCount() - 1);
        grid->setColumnWidth(0, TypeWidth);
        for (int c = 1; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, valueWidth);
        ApplyGridColors(grid);
        // Only the type names are locked; the value cells stay editable.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (QTableWidgetItem *name = grid->item(r, 0))
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    }
    for (QLineEdit *edit : ClientPanel()->findChildren<QLineEdit *>()) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaxLength(10);
    }
    connect(fUi->btnOK, &QPushButton::clicked, this, &TFeeSetFm::btnOKClick);
    connect(fUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadFees();
}

TFeeSetFm::~TFeeSetFm() = default;

QTabWidget *TFeeSetFm::PageControl1() const { return fUi->PageControl1; }
QTableWidget *TFeeSetFm::Grid1() const { return fUi->Grid1; }
QTableWidget *TFeeSetFm::Grid2() const { return fUi->Grid2; }
// Gives null when the panel has no edit of that name.
QLineEdit *TFeeSetFm::Edit(const QString &Name) const { return ClientPanel()->findChild<QLineEdit *>(Name); }
QPushButton *TFeeSetFm::btnOK() const { return fUi->btnOK; }
QPushButton *TFeeSetFm::btnCancel() const { return fUi->btnCancel; }

double TFeeSetFm::ReadValue(const QString &Text)
{
    QString text = Text.trimmed();
    const int point = text.indexOf(QLatin1Char('.'));
    // Cuts rather than rounds: 0.123456789 becomes 0.12345678. For a percentage the cut applies to
    // the typed figure, before the division by 100, so the stored fraction can have ten decimals.
    if (point >= 0)
        text.truncate(point + 1 + 8);
    double value = 0;
    return entrycheck::ReadNumber(text, value) ? value : 0;
}

// Fifteen digits hide the binary remainder of the scaling: 0.07 * 100 is 7.000000000000001 as a
// double but is shown as 7.
QString TFeeSetFm::ShowValue(double Value) { return QString::number(Value, 'g', 15); }

void TFeeSetFm::LoadFees()
{
    fUi->PageControl1->setCurrentIndex(0);
    m_calc->LoadFees(0);
    const auto setCell = [](QTableWidget *Grid, int Row, int Column, const QString &Text) {
        QTableWidgetItem *item = Grid->item(Row, Column);
        // A cell the form left without an item gets one here. btnOKClick reads the value cells
        // without a null check and depends on this.
        if (!item) {
            item = new QTableWidgetItem;
            Grid->setItem(Row, Column, item);
        }
        item->setText(Text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    for (int type = 1; type <= 8; ++type) {
        TTransFeeRec rec;
        m_calc->GetFeeRec(type, 0, rec);
        QTableWidget *grid = type <= 4 ? fUi->Grid1 : fUi->Grid2;
        // Each grid holds four types: type 6 goes to Grid2, row (6 - 1) % 4 = 1, its second row.
        // btnOKClick uses the same formula and must keep matching it.
        const int row = (type - 1) % 4;
        for (int c = 0; c < grid->columnCount() - 1; ++c)
            setCell(grid, row, c + 1, ShowValue(shown(fieldOf(rec, GridFields[c]), GridFields[c])));
    }
    for (int type = 9; type <= 10; ++type) {
        TTransFeeRec rec;
        m_calc->GetFeeRec(type, 0, rec);
        // The two tables differ in length (5 and 6) and so in type; as spans they can share one
        // conditional expression.
        for (const EditField &e : (type == 9 ? std::span<const EditField>(ShanghaiB) : std::span<const EditField>(ShenzhenB)))
            Edit(QLatin1String(e.name))->setText(ShowValue(shown(fieldOf(rec, e.field), e.field)));
    }
}

bool TFeeSetFm::validate()
{
    // Focus is passed as a function because it may run only after the tab has been switched: a
    // control on a hidden page cannot take the focus.
    const auto check = [this](const QString &Text, QWidget *Tab, const std::function<void()> &Focus) {
        double value = 0;
        QString warning;
        if (!readsAsNumber(Text, value))
            warning = QStringLiteral("请输入有效的数字");
        else if (value < 0)
            warning = QStringLiteral("请输入大于等于零的数字");
        if (warning.isEmpty())
            return true;
        ShowMsgBox(warning);
        fUi->PageControl1->setCurrentWidget(Tab);
        Focus();
        return false;
    };
    // The grids column by column, then the B-share groups in the order of their controls.
    for (QTableWidget *grid : {fUi->Grid1, fUi->Grid2})
        for (int c = 1; c < grid->columnCount(); ++c)
            for (int r = 0; r < grid->rowCount(); ++r) {
                // A cell without an item is checked as empty text.
                const QTableWidgetItem *item = grid->item(r, c);
                if (!check(item ? item->text() : QString(), fUi->TabA, [grid, r, c] {
                        grid->setFocus();
                        grid->setCurrentCell(r, c);
                    }))
                    return false;
            }
    for (const auto &group : {std::span<const EditField>(ShanghaiB), std::span<const EditField>(ShenzhenB)})
        for (const EditField &e : group) {
            QLineEdit *edit = Edit(QLatin1String(e.name));
            if (!check(edit->text(), fUi->TabB, [edit] { edit->setFocus(); }))
                return false;
        }
    return true;
}

void TFeeSetFm::btnOKClick()
{
    // 1.
    if (!validate())
        return;
    // 2. and 3. Each type starts from its stored record: the fields not shown keep their values.
    m_calc->LoadFees(0);
    // The reverse of shown(): 0.3 typed in a percentage field is stored as 0.003. ReadValue turns
    // unreadable text into 0, so validate has to come first or a typing error would be saved as a
    // fee of zero.
    const auto read = [](const QString &Text, Field F) {
        const double v = ReadValue(Text);
        return isPercent(F) ? v / 100 : v;
    };
    for (int type = 1; type <= 8; ++type) {
        TTransFeeRec rec;
        m_calc->GetFeeRec(type, 0, rec);
        // Set by hand, so the record goes back under this type whatever GetFeeRec filled in.
        rec.Type = type;
        QTableWidget *grid = type <= 4 ? fUi->Grid1 : fUi->Grid2;
        const int row = (type - 1) % 4;
        for (int c = 1; c < grid->columnCount(); ++c)
            fieldOf(rec, GridFields[c - 1]) = read(grid->item(row, c)->text(), GridFields[c - 1]);
        m_calc->SetFeeRec(rec);
    }
    for (int type = 9; type <= 10; ++type) {
        TTransFeeRec rec;
        m_calc->GetFeeRec(type, 0, rec);
        rec.Type = type;
        for (const EditField &e : (type == 9 ? std::span<const EditField>(ShanghaiB) : std::span<const EditField>(ShenzhenB)))
            fieldOf(rec, e.field) = read(Edit(QLatin1String(e.name))->text(), e.field);
        // All ten records are handed to the calculator before the single SaveFees call below.
        m_calc->SetFeeRec(rec);
    }
    // 4.
    if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return m_calc->SaveFees(0); }))
        return;
    // Reached only when the save succeeded; otherwise the dialog stays open with the typed values,
    // and OK can be pressed again.
    accept();
}

int TFeeSetFm::Execute(QWidget *Owner)
{
    // Null without a controller or a book, in which case the constructor makes a calculator of its
    // own.
    TBondCalc *calc = MainCtrl && MainCtrl->Book() ? MainCtrl->Book()->BondCalc.get() : nullptr;
    TFeeSetFm dialog(calc, Owner);
    return dialog.exec();
}
