/*
 * Lists persons and institutions in a grid filtered by four tabs, and runs the add, edit and
 * delete commands on them. Reload is the centre: it opens the query for the current tab, restores
 * scroll position and current row, then adjusts columns and commands. Changing the tab or
 * finishing a command leads back to it. The tab index is shared by the query filter, the column
 * layout and the type offered for a new entry, so these tables must stay in step. Adding and
 * editing go through replaceable functions, while deleting works on a TPersonOrg object directly.
 */
#include "PersonList.h"
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "PersonDlg.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PrintGR.h"

#include "DicList.h"
#include "Person.h"
#include "tvUtils.h"

#include <QDate>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

namespace {

// The order must match the column table in the constructor, since these values serve as column
// indexes. The last two columns hold codes and are hidden.
enum PersonListColumn { colIcon, colName, colType, colSex, colBirth, colConnect, colAddress, colSexCode, colTypeCode };

// The sex and birth cells of rows that are no family members stay empty; the picture column never
// shows the picture's number as text.
class TPersonCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // The type code is read from the model, so this works although its column is hidden in the
        // view.
        const int type = Index.siblingAtColumn(colTypeCode).data().toInt();
        if ((Index.column() == colSex || Index.column() == colBirth) && type != ptFamily)
            Option->text.clear();
        if (Index.column() == colIcon)
            Option->text.clear();
    }
};

} // namespace

// Returns a reference to a function-local static, so an assignment through it replaces the dialog
// for every page of this class. The default is set up on the first call.
std::function<int(int)> &TPersonListFm::Adder()
{
    static std::function<int(int)> adder = [](int Kind) { return TPersonDlg::AddPerson(Kind); };
    return adder;
}

std::function<int(int)> &TPersonListFm::Editor()
{
    static std::function<int(int)> editor = [](int ID) { return TPersonDlg::EditPerson(ID); };
    return editor;
}

TPersonListFm::TPersonListFm(QWidget *parent) : TChildForm(parent), List(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("PersonListFm"));
    setWindowTitle(GetTitle());

    auto action = [this](const QString &Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(Name);
        return a;
    };
    actAdd = action(QStringLiteral("actAdd"), QStringLiteral("新添"));
    actEdit = action(QStringLiteral("actEdit"), QStringLiteral("修改"));
    actDel = action(QStringLiteral("actDel"), QStringLiteral("删除"));
    auto *howTo = action(QStringLiteral("actHowTo"), QStringLiteral("如何做"));
    QWidget *bar = ToolBar();
    for (QAction *a : {actAdd, actEdit, actDel, howTo}) {
        auto *b = new QToolButton(bar);
        // mid(3) drops the "act" prefix: actAdd gives btnAdd.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        // A default action gives the button its text, enabled state and trigger, so UpdateActions
        // need not touch the buttons.
        b->setDefaultAction(a);
        bar->layout()->addWidget(b);
    }
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    Tabs = new QTabBar(ClientArea());
    Tabs->setObjectName(QStringLiteral("tabPersons"));
    // The tab positions 0 to 3 index the tables in Reload and AddClick and are compared in
    // ShowColumns; a new or moved tab must be carried through there.
    for (const char16_t *t : {u"所有", u"家庭成员", u"往来人员", u"机构"})
        Tabs->addTab(QString::fromUtf16(t));
    ClientArea()->layout()->addWidget(Tabs);

    Grid = new shell::TLsBrowseGrid(ClientArea());
    Grid->setObjectName(QStringLiteral("grdPerson"));
    Grid->KeyField = QStringLiteral("ID");
    // Listed in the order of PersonListColumn. Sex and type appear twice: as readable text and, at
    // the end, as the raw codes.
    const struct {
        const char *field;
        const char16_t *caption;
        int width;
    } columns[] = {{"TheIcon", u"", 30},       {"Name", u"名称", 120},   {"TypeName", u"类型", 70},
                   {"sexname", u"性别", 40},   {"Birth", u"出生日期", 80}, {"connect", u"联系方式", 140},
                   {"Address", u"地址", 160},  {"Sex", u"Sex", 20},        {"type", u"type", 20}};
    for (const auto &c : columns) {
        shell::TLsGridColumn column;
        column.FieldName = QString::fromLatin1(c.field);
        column.Caption = QString::fromUtf16(c.caption);
        column.Width = c.width;
        Grid->AddColumn(column);
    }
    // The code columns are hidden rather than left out because the cell delegate looks up the type
    // code in the model.
    Grid->setColumnHidden(colSexCode, true);
    Grid->setColumnHidden(colTypeCode, true);
    Grid->setItemDelegate(new TPersonCellDelegate(Grid));
    auto *menu = new QMenu(Grid);
    menu->addAction(actAdd);
    menu->addAction(actEdit);
    menu->addAction(actDel);
    Grid->PopupMenu = menu;
    ClientArea()->layout()->addWidget(Grid);
    ApplyGridColors(Grid);

    connect(actAdd, &QAction::triggered, this, &TPersonListFm::AddClick);
    connect(actEdit, &QAction::triggered, this, &TPersonListFm::EditClick);
    connect(actDel, &QAction::triggered, this, &TPersonListFm::DelClick);
    connect(howTo, &QAction::triggered, this, &TChildForm::ShowHelp);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TPersonListFm::EditClick);
    // Scrolling up first makes Reload find row 0 at the top, so the scroll position of the
    // previous tab is not carried over to the new one.
    connect(Tabs, &QTabBar::currentChanged, this, [this] {
        Grid->scrollToTop();
        Reload();
    });
    // Keeps edit and delete in step with the current row as the user moves through the grid.
    Grid->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };
    Reload();
}

// List is destroyed right after this body, but the grid is a child widget and lives until the base
// class destructor. Detaching it first keeps it from holding a pointer to a destroyed query.
TPersonListFm::~TPersonListFm() { Grid->SetDataSet(static_cast<jet::DataSet *>(nullptr)); }

bool TPersonListFm::GetCanPrint() { return Grid->GridModel()->rowCount() > 0; }

void TPersonListFm::RefreshData()
{
    Reload();
    TChildForm::RefreshData();
}

int TPersonListFm::GetPage() { return Tabs->currentIndex(); }

void TPersonListFm::SetPage(int Value)
{
    if (Value < 0 || Value > 3)
        return;
    // Selecting the tab that is already current emits no currentChanged, so the reload is called
    // directly in that case.
    if (Value == Tabs->currentIndex())
        Reload();
    else
        Tabs->setCurrentIndex(Value); // reloads
}

// Gives 0 when there is no data set, or when it is closed, empty or past its end, so callers just
// test for a positive ID.
int TPersonListFm::CurrentId() const
{
    jet::DataSet *set = Grid->DataSet();
    if (!set || !set->Active() || set->IsEmpty() || set->Eof())
        return 0;
    return set->FieldByName(u"ID")->AsInteger();
}

void TPersonListFm::Reload()
{
    // The current ID and the top row are read before OpenPersons replaces the rows. On the first
    // load the query is not yet active and there is nothing to keep.
    const int keep = List->Query->GetActive() ? CurrentId() : 0;
    const int top = Grid->rowAt(0);
    // One bit per type, 0 for the tab of all entries. With ptContact as 1, the third tab passes 1u
    // << 1 = 2.
    static const TKindSet kinds[] = {0, 1u << ptFamily, 1u << ptContact, 1u << ptInstitution};
    List->OpenPersons(kinds[qBound(0, Tabs->currentIndex(), 3)]);
    Grid->SetDataSet(List->Query);
    Grid->Refresh();
    // rowAt gives -1 for an empty grid, and the list may have shrunk: a top row of 12 is dropped
    // when 10 rows remain.
    if (top > 0 && top < Grid->GridModel()->rowCount())
        Grid->scrollTo(Grid->GridModel()->index(top, colName), QAbstractItemView::PositionAtTop);
    // When the row was deleted or belongs to another tab, Locate fails and no row is brought into
    // view.
    if (keep > 0 && List->Query->Locate(QStringLiteral("ID"), keep))
        Grid->ShowCurrentRecord();
    ShowColumns();
    UpdateActions();
    // Whether the page can print depends on the row count, which may just have changed.
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Sex and birth show on the first two tabs and the picture on the first and last. The type text
// shows on the first alone, since the other tabs hold a single type. Contacts thus see none of
// these four columns.
void TPersonListFm::ShowColumns()
{
    const int tab = Tabs->currentIndex();
    Grid->setColumnHidden(colBirth, tab != 0 && tab != 1);
    Grid->setColumnHidden(colSex, tab != 0 && tab != 1);
    Grid->setColumnHidden(colType, tab != 0);
    Grid->setColumnHidden(colIcon, tab != 0 && tab != 3);
}

void TPersonListFm::UpdateActions()
{
    const bool row = CurrentId() > 0;
    actEdit->setEnabled(row);
    actDel->setEnabled(row);
}

void TPersonListFm::AddClick()
{
    // The tab of all entries offers a family member as the type of the new entry.
    static const int kindOfTab[] = {ptFamily, ptFamily, ptContact, ptInstitution};
    Adder()(kindOfTab[qBound(0, Tabs->currentIndex(), 3)]);
    // The adder's result is not examined, so the list reloads after a cancelled dialog as well.
    Reload();
}

void TPersonListFm::EditClick()
{
    // A double click arrives here without passing through actEdit, so the row is checked again.
    const int id = CurrentId();
    if (id <= 0)
        return;
    // -1 means the dialog ended without a save, and the list can stay as it is.
    if (Editor()(id) != -1)
        Reload();
}

void TPersonListFm::DelClick()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    // The row's type picks both the class that deletes it and the wording of the question; values
    // other than contact and institution are handled as family members.
    const int type = List->Query->FieldByName(u"type")->AsInteger();
    std::unique_ptr<TPersonOrg> person;
    QString question;
    if (type == ptContact) {
        person = std::make_unique<TOtherPerson>();
        question = QStringLiteral("您是否确定要删除该往来人员");
    } else if (type == ptInstitution) {
        person = std::make_unique<TInstitution>();
        question = QStringLiteral("您是否确定要删除该机构?");
    } else {
        person = std::make_unique<TFamilies>();
        question = QStringLiteral("您是否确定要删除该家庭成员");
    }
    // The entry is loaded first because IsUsed and Delete below work on this object. A failed load
    // is reported with the text for a failed deletion.
    if (!WriteOrSay(QStringLiteral("删除失败!"), [&] { return person->Load(id); }))
        return;
    // An entry in use is refused before the question, so the user is not asked to confirm
    // something that cannot happen.
    if (person->IsUsed()) {
        ShowMsgBox(QStringLiteral("该人员机构已经被使用,不能删除"));
        return;
    }
    if (!AskYesNo(question))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败!"), [&] { return person->Delete(); }))
        return;
    Reload();
}

void TPersonListFm::PrintPage()
{
    PrintGrid(Grid, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
}

void TPersonListFm::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    // The first showing starts on the first tab even if SetPage chose another one before; the
    // change of tab triggers the reload. Later showings keep the user's tab.
    if (!m_shown) {
        m_shown = true;
        if (Tabs->currentIndex() != 0)
            Tabs->setCurrentIndex(0);
    }
}
