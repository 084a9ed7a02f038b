/*
 * Lets the user pick one item from a popup list and keeps the result as an integer key, once for a
 * read-only line edit and once for a grid cell whose text and key belong to the caller. Both
 * classes hold their items in the list they inherit and share the helpers at the top, which fill
 * that list from a data set and run the popup. An opening calls OnDropDown, adds the none item,
 * waits for the popup and then turns its result into a key. Caller code can run meanwhile, so each
 * class watches itself through a QPointer and stops once it is gone.
 */
#include "LsDropDownEdit.h"

#include "DBAccess.h"
#include "Dropform.h"
#include "ErrProcess.h"
#include "JetDataSet.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPixmap>

namespace {

// The none item's text: blue.
QString noneItem(const QString &DisplayNoneText) { return DisplayNoneText + QStringLiteral("`$00FF0000"); }

// The none item is known by key 0, so a list that already has an item with that key is left alone
// and repeated calls add nothing.
void ensureNone(TLsStrings *Items, bool AllowNone, const QString &DisplayNoneText)
{
    if (AllowNone && Items->IndexOfObject(0) < 0)
        Items->Insert(0, noneItem(DisplayNoneText), 0);
}

// Checks the two fields, then replaces the items by the none item (when asked) and one item per
// row, the data set left at its end.
void loadItems(jet::DataSet *Dataset, const QString &KeyField, const QString &DispField, TLsStrings *Items,
               bool AllowNone, const QString &DisplayNoneText, const std::function<void()> &AfterClear)
{
    if (!Dataset || !Dataset->Active())
        return;
    if (!Dataset->FindField(KeyField))
        throw ELsError(QStringLiteral("keyfield不存在"));
    if (!Dataset->FindField(DispField))
        throw ELsError(QStringLiteral("Dispfield不存在"));
    TLsStringsUpdate update(Items);
    Items->Clear();
    if (AllowNone)
        Items->Insert(0, noneItem(DisplayNoneText), 0);
    if (AfterClear)
        AfterClear();
    // The fields are looked up once, before the loop; each pass then reads them for the row that
    // First or Next has just moved to.
    jet::Field *key = Dataset->FieldByName(KeyField);
    jet::Field *disp = Dataset->FieldByName(DispField);
    Dataset->First();
    while (!Dataset->Eof()) {
        Items->Add(disp->AsString(), key->AsInteger());
        Dataset->Next();
    }
}

// Closes and reopens the data set on its own select.
void reopen(jet::DataSet *Dataset)
{
    // Copied before the close, so the reopening does not depend on what the closed data set still
    // holds. Running the select again is what brings in a record added since the last open.
    const QString sql = Dataset->SQL();
    Dataset->Close();
    Dataset->Open(sql);
}

// One run of the popup over Items.
struct TDropRun
{
    // Starts out as cancelled, so a run that ends early reads as no choice made.
    int ModalResult = TPopupWindow::mrCancel;
    // Callers test it for 100, which leads to OnAddNew, and for 999, which sends a Tab on after
    // the popup.
    int Tag = 0;
    int ChosenKey = -1;
};

TDropRun runPopup(QWidget *Owner, const TLsStrings *Items, int Key, bool AddNew, QChar TypedChar, bool Typed,
                  const QRect &ScreenRect)
{
    // Kept a while after it closes: see TPopupWindow::Retire.
    auto *popup = new TDropFM(Owner);
    popup->ShowNewButton(AddNew);
    popup->SetItems(Items);
    popup->FillList();
    popup->SetChosenKey(Key);
    // The height comes from the number of rows, so FillList has to run before it.
    popup->AdjustHeight(popup->RowCount());
    if (Typed && popup->RowCount() > 0)
        popup->TypeAhead(TypedChar);
    TDropRun run;
    const QPointer<TDropFM> shown(popup);
    run.ModalResult = popup->ShowBelow(ScreenRect);
    if (!shown)
        return {}; // gone with what it was opened from: cancelled
    run.Tag = popup->Tag;
    run.ChosenKey = popup->ChosenKey();
    // The popup outlives this call while the items belong to the control, so it has to let go of
    // them before it is retired.
    popup->SetItems(nullptr);
    TPopupWindow::Retire(popup);
    return run;
}

// Moves the focus on from Target, as a Tab pressed there would.
void postTab(QWidget *Target)
{
    // Posted rather than sent, so the key is handled from the event loop after the drop-down code
    // has finished. The event queue owns the event and deletes it.
    if (Target)
        QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

QIcon dropGlyph()
{
    QPixmap pixmap(12, 12);
    // A new QPixmap has undefined contents, so it is cleared before the arrow is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    const QPointF arrow[] = {{2.5, 4.5}, {9.5, 4.5}, {6.0, 8.5}};
    painter.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

} // namespace

namespace shell {

// ------------------------------------------------------------------------------------------------
// TLsDropDownList

TLsDropDownList::TLsDropDownList(QWidget *parent) : QLineEdit(parent)
{
    // The text stands for the item of m_key, so typing must not change it by itself.
    setReadOnly(true);
    m_dropButton = addAction(dropGlyph(), QLineEdit::TrailingPosition);
    m_dropButton->setObjectName(QStringLiteral("DropButton"));
    connect(m_dropButton, &QAction::triggered, this, [this] { DropDown(); });
}

TLsDropDownList::~TLsDropDownList() = default;

// A null Query unsets the data set, after which LoadFromDataset does nothing.
void TLsDropDownList::SetDataset(TBaseQuery *Query) { Dataset = Query ? Query->GetADOQuery() : nullptr; }

void TLsDropDownList::EnsureNoneItem() { ensureNone(Items(), AllowNone, DisplayNoneText); }

void TLsDropDownList::SetKey(int Value)
{
    // Comes before the lookup, so that key 0 finds the none item when AllowNone is set, even in a
    // list that was empty.
    EnsureNoneItem();
    m_key = Value;
    const int i = Items()->IndexOfObject(Value);
    if (i >= 0) {
        const QString shown = EditText(Items()->Strings(i));
        setText(shown);
        m_hint = shown;
        // Just the first bar goes: a shown text of "A|B|C" gives the hint "AB|C", while the edit
        // keeps all of it.
        const qsizetype bar = m_hint.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            m_hint.remove(bar, 1);
        return;
    }
    m_hint.clear();
    setText(QString());
    m_key = 0;
}

void TLsDropDownList::Clear()
{
    ::TLsDropDownList::Clear();
    setText(QString());
}

void TLsDropDownList::LoadFromDataset()
{
    // The callback runs while the list holds at most the none item, whose key is 0. SetKey(-1)
    // therefore finds nothing and ends with key 0 and an empty text, before the rows are added.
    loadItems(Dataset, KeyField, DispField, Items(), AllowNone, DisplayNoneText, [this] {
        setText(QString());
        SetKey(-1);
    });
}

void TLsDropDownList::DropDown(QChar TypedChar, bool Typed)
{
    // Needed twice: to go back after a cancel and to tell whether the key has changed at all.
    const int oldKey = m_key;
    if (OnDropDown)
        OnDropDown(this);
    // Follows OnDropDown, so a handler may rebuild the whole list and the none item is still there
    // when the popup opens.
    EnsureNoneItem();
    const QPointer<TLsDropDownList> self(this);
    const TDropRun run = runPopup(this, Items(), m_key, bool(OnAddNew), TypedChar, Typed,
                                  QRect(mapToGlobal(QPoint(0, 0)), size()));
    if (!self)
        return; // gone with its dialog or page while the list was open
    if (run.ModalResult == TPopupWindow::mrOk) {
        // newId stays 0 when the handler creates nothing, and only a positive one is taken, so the
        // key then remains as it was.
        if (OnAddNew && run.Tag == 100) {
            int newId = 0;
            bool display = true;
            OnAddNew(this, newId, display);
            if (display && newId > 0) {
                if (Dataset) {
                    try {
                        // The new record must be among the items before its key is set, or SetKey
                        // would fall back to 0. LoadFromDataset itself resets the key to 0, so
                        // SetKey comes last.
                        reopen(Dataset);
                        LoadFromDataset();
                        SetKey(newId);
                    } catch (...) {
                        // The control shows whatever the reload left.
                    }
                } else {
                    // Without a data set nothing is reloaded: the handler must have added the item
                    // for newId itself, or the key becomes 0.
                    SetKey(newId);
                }
            }
        } else {
            SetKey(run.ChosenKey);
        }
        // Compares the key after SetKey has resolved it, so a chosen key that no item has counts
        // as 0.
        if (OnCloseUp && m_key != oldKey)
            OnCloseUp(this);
    } else {
        // Goes through SetKey because OnDropDown may have changed the items: the text is looked up
        // afresh, and a key whose item has gone becomes 0. OnCloseUp is not called on this path.
        SetKey(oldKey);
    }
    if (run.Tag == 999)
        postTab(this);
}

void TLsDropDownList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_F4) {
        if (CanDrop()) {
            DropDown(QChar(), true);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const char16_t c = text.at(0).unicode();
        // Visible ASCII characters open the list: "a" (97) does, while a space (32) or "é" (233)
        // is swallowed below. Control characters such as Backspace (8) and the Ctrl combinations
        // go on to the line edit, so copying still works.
        if (c >= 33 && c <= 126) {
            if (CanDrop())
                DropDown(text.at(0), true);
            return;
        }
        if (c >= 32) // nothing typed ever reaches the edit
            return;
    }
    QLineEdit::keyPressEvent(event);
}

// ------------------------------------------------------------------------------------------------
// TLsTreeCloumDropDownList

TLsTreeCloumDropDownList::TLsTreeCloumDropDownList(QObject *parent) : QObject(parent) {}

TLsTreeCloumDropDownList::~TLsTreeCloumDropDownList() = default;

void TLsTreeCloumDropDownList::SetDataset(TBaseQuery *Query) { Dataset = Query ? Query->GetADOQuery() : nullptr; }

void TLsTreeCloumDropDownList::EnsureNoneItem() { ensureNone(Items(), AllowNone, DisplayNoneText); }

void TLsTreeCloumDropDownList::LoadFromDataset()
{
    loadItems(Dataset, KeyField, DispField, Items(), AllowNone, DisplayNoneText, {});
}

void TLsTreeCloumDropDownList::DropDownAt(QWidget *ParentWnd, const QRect &CellRect, QString &Text, int &Key)
{
    const int oldKey = Key;
    if (OnDropDown)
        OnDropDown(this);
    EnsureNoneItem();
    // Without a parent window the origin is (0, 0), so CellRect is taken as screen coordinates.
    const QPoint origin = ParentWnd ? ParentWnd->mapToGlobal(QPoint(0, 0)) : QPoint();
    const QPointer<TLsTreeCloumDropDownList> self(this);
    const TDropRun run = runPopup(ParentWnd, Items(), Key, bool(OnAddNew), QChar(), false, CellRect.translated(origin));
    if (!self)
        return; // gone with its page while the list was open
    if (run.ModalResult == TPopupWindow::mrOk) {
        if (OnAddNew && run.Tag == 100) {
            int newId = 0;
            bool display = true;
            OnAddNew(this, newId, display);
            if (display && newId > 0) {
                if (Dataset) {
                    try {
                        reopen(Dataset);
                        LoadFromDataset();
                    } catch (...) {
                    }
                }
                // Taken even when the reload failed, since the record exists by then; Text comes
                // out empty if the list has no item for it.
                Key = newId;
            }
        } else {
            Key = run.ChosenKey;
        }
        if (OnCloseUp && Key != oldKey)
            OnCloseUp(this);
    } else {
        Key = oldKey;
    }
    if (run.Tag == 999)
        postTab(ParentWnd);
    // Looked up last, so the text comes from the list as a refill or reload left it. Unlike the
    // edit, a key without an item is kept and only its text is empty.
    const int i = Items()->IndexOfObject(Key);
    Text = i >= 0 ? ::TLsDropDownList::EditText(Items()->Strings(i)) : QString();
}

int TLsTreeCloumDropDownList::GetItemTransType(int Key) const
{
    const int i = Items()->IndexOfObject(Key);
    // The && binds before the ?:, so a key that no item has gives 2 as well.
    return i >= 0 && Items()->Strings(i).contains(QStringLiteral("$003E7749")) ? 1 : 2;
}

} // namespace shell
