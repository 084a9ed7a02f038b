/*
 * Turns a set of account kinds into one picked kind. AcctKindEntries filters the Rules table, and
 * the dialog's constructor makes a list item of each entry, with kind and description stored under
 * item roles. SelectedKind reads the kind back from the item, so the list needs no index into the
 * table. Showing the dialog selects the first row and enters the icon view; SetIconView then keeps
 * the list widget, its headings and the delegate's Columns flag in step. ChooseAcctKind wraps all
 * this in one modal call.
 */
#include "DlgNewAcctType.h"

#include "ui_TNewAcctTypeDlg.h"

#include "LsImage.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Bits decides whether a row is listed, Kind is what the chooser returns. They differ for kinds 16
// to 19, which have no bit of their own and are listed through the bits of kinds 2, 3 and 5.
struct TEntryRule
{
    quint16 Bits; // listed when the set has any of these
    const char *Caption;
    const char *Description;
    int Kind;
    int Icon;
};

// k must stay within 0 to 15: the cast to 16 bits would turn bit(16) into 0, and a rule with 0 is
// never listed.
constexpr quint16 bit(int k) { return quint16(1u << k); }

// Row order is the order on screen. One bit can list several rows: a set of only bit(5), 32, gives
// 定期, 一卡通 (its Bits are 4 | 32 = 36) and 定期一本通. Icon counts from 1 and is independent of Kind.
const TEntryRule Rules[] = {
    {bit(1), "现金", "现金账户用于处理您的现金收入、消费等活动，帮助您管理和随时掌握您的现金余额及收支状况。", 1, 1},
    {bit(2), "活期", "普通活期存折、借记卡，可作为独立账户，也可作为一卡通或者活期一本通的子账户。", 2, 2},
    {bit(3), "信用卡", "可透支的贷记卡，可作为独立账户，也可作为一卡通或双币信用卡的子账户。", 3, 3},
    {bit(5), "定期",
     "各种存单，包括具有定期性质的理财产品，如人民币理财产品和外汇理财产品，可作为独立账户，也可作为一卡通或定期一本通的子账户。",
     5, 4},
    {quint16(bit(2) | bit(5)), "一卡通", "银行内一卡通用的客户卡，可管理多种子账户和理财产品。", 16, 13},
    {bit(2), "活期一本通", "一折多币种的活期存折，可管理多个活期子账户。", 17, 15},
    {bit(5), "定期一本通", "一折多个存单，可管理多个定期子账户。", 18, 14},
    {bit(3), "双币信用卡", "可透支多种币种，以一种币种结算的信用卡。", 19, 16},
    {bit(6), "借款与贷款", "借贷款账户管理的是您的借款与贷款情况，并且及时的提醒收款及还款活动。", 6, 12},
    {bit(7), "重大资产",
     "重大资产账户是用于记录、处理、统计您的重大资产（如房屋、汽车）状况，帮助您管理和随时掌握您的重大资产情况。", 7, 11},
    {bit(8), "股票", "股票账户用于处理您的股票交易活动，帮助您管理和随时掌握您的股票余额及盈亏情况。", 8, 5},
    {bit(9), "国债",
     "国债(非上市)账户用于处理您的非上市国债交易活动，帮助您管理和随时掌握您的非上市国债余额及盈亏情况。", 9, 7},
    {bit(10), "基金", "基金账户用于处理您的基金交易活动，帮助您管理和随时掌握您的基金余额及盈亏情况。", 10, 6},
    {bit(11), "家居物品",
     "家居物品账户是用于记录、处理、统计您的家居物品状况，帮助您管理和随时掌握您的家居物品情况。", 11, 10},
    {bit(12), "外汇",
     "外汇交易相当于您在有外汇交易业务的银行所开立的专门用于外汇买卖的账户，可以处理各种币种组合的外汇买卖。", 12, 8},
    {bit(13), "保险", "保险账户是记录您缴纳保费和获得保险赔款情况的账户。", 13, 9},
    {bit(14), "黄金", "专做黄金交易使用的账户。", 14, 18},
    {bit(15), "理财产品", "各种理财产品使用。", 15, 17},
};

constexpr int KindRole = Qt::UserRole;
constexpr int DescriptionRole = Qt::UserRole + 1;
constexpr int CaptionColumn = 96;

// The list view of the chooser: two columns, "账户类型" and "说明", with grid lines.
class TTwoColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by SetIconView. While false, painting and size are left to the base class.
    bool Columns = false;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!Columns) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        // The option passed in lacks the item's text and icon; this fills them into the copy from
        // the model.
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        p->save();
        p->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        p->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        // The 22 pixels hold a margin of 2, the 16-pixel icon and a gap of 4; the caption then
        // ends at the column line, 22 + 74 = 96.
        const QRect left(o.rect.left() + 22, o.rect.top(), CaptionColumn - 22, o.rect.height());
        // Leaves 4 pixels after the column line and 4 before the row's right edge: the start at
        // 100 plus a width of w - 104 ends at w - 4.
        const QRect right(o.rect.left() + CaptionColumn + 4, o.rect.top(), o.rect.width() - CaptionColumn - 8,
                          o.rect.height());
        o.icon.paint(p, QRect(o.rect.left() + 2, o.rect.top() + (o.rect.height() - 16) / 2, 16, 16));
        p->drawText(left, Qt::AlignVCenter | Qt::AlignLeft, o.text);
        p->drawText(right, Qt::AlignVCenter | Qt::AlignLeft,
                    o.fontMetrics.elidedText(index.data(DescriptionRole).toString(), Qt::ElideRight, right.width()));
        p->setPen(QColor(0xC0, 0xC0, 0xC0));
        p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
        p->drawLine(o.rect.left() + CaptionColumn, o.rect.top(), o.rect.left() + CaptionColumn, o.rect.bottom());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 20 pixels high, so the 16-pixel icon keeps 2 pixels free above and
        // below.
        return Columns ? QSize(s.width(), std::max(s.height(), 20)) : s;
    }
};

// Colours of the chooser's pictures, one per icon index.
const QColor IconColors[] = {QColor(0x3A, 0x8F, 0x3A), QColor(0x2F, 0x6E, 0xBA), QColor(0xC0, 0x3B, 0x2B),
                             QColor(0x1F, 0x8A, 0x9A), QColor(0xD4, 0x5A, 0x1C), QColor(0x7B, 0x4F, 0xA8),
                             QColor(0x8C, 0x6D, 0x1F), QColor(0x2B, 0x5C, 0x8A), QColor(0x4E, 0x8C, 0x5C),
                             QColor(0xA8, 0x66, 0x3E), QColor(0x6B, 0x6B, 0x6B), QColor(0x9A, 0x3E, 0x6E),
                             QColor(0x2E, 0x7D, 0x5B), QColor(0x3E, 0x5E, 0xA8), QColor(0x5E, 0x3E, 0xA8),
                             QColor(0xB0, 0x3A, 0x5A), QColor(0x2A, 0x9A, 0x7A), QColor(0xC8, 0x9A, 0x10),
                             QColor(0x35, 0x7A, 0x8E)};
// Runs parallel to IconColors: both have 19 elements and are read with the same index, so a new
// picture needs an element in each.
const char *const IconLetters[] = {"现", "活", "信", "定", "股", "基", "国", "汇", "保",
                                   "家", "资", "借", "通", "定", "活", "双", "理", "金", "支"};

} // namespace

QPixmap AcctKindPicture(int Index, int Size)
{
    // Keeps the index inside both arrays: 0 or less draws picture 1, 20 or more draws picture 19.
    // The subtraction turns the 1-based number into an array index.
    const int i = std::clamp(Index, 1, 19) - 1;
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(1.5, Size * 0.15, Size - 3, Size * 0.7);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, IconColors[i].lighter(140));
    fill.setColorAt(1, IconColors[i]);
    p.setBrush(fill);
    p.setPen(QPen(IconColors[i].darker(140), 1));
    p.drawRoundedRect(card, Size / 8.0, Size / 8.0);
    QFont font(QStringLiteral("宋体"));
    // Size 40 gives 16 pixels (16.8 cut down); size 16 would give 6, so the floor of 8 applies.
    font.setPixelSize(std::max(8, int(Size * 0.42)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(card, Qt::AlignCenter, QString::fromUtf8(IconLetters[i]));
    return picture;
}

QList<TAcctKindEntry> AcctKindEntries(quint16 KindBits)
{
    if (KindBits == 0)
        KindBits = 0xFFFE; // kinds 1 to 15
    QList<TAcctKindEntry> entries;
    QStringList captions;
    for (const TEntryRule &rule : Rules) {
        const QString caption = QString::fromUtf8(rule.Caption);
        // One shared bit is enough to list a rule. Should two matching rules share a caption, the
        // earlier one wins, with its kind and icon. A set holding only bit 0 matches nothing and
        // gives an empty list.
        if (!(KindBits & rule.Bits) || captions.contains(caption))
            continue;
        captions << caption;
        entries.push_back({caption, QString::fromUtf8(rule.Description), rule.Kind, rule.Icon});
    }
    return entries;
}

TNewAcctTypeDlg::TNewAcctTypeDlg(quint16 KindBits, QWidget *parent)
    : TDialogForm(parent), form(std::make_unique<Ui::TNewAcctTypeDlg>()), m_entries(AcctKindEntries(KindBits))
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("NewAcctTypeDlg"));
    setWindowTitle(QStringLiteral("新建账户"));
    form->imgHeader->SetPicture(AcctKindPicture(13, 40));
    form->pnlHeader->setStyleSheet(QStringLiteral("#pnlHeader { background: white; }"));
    QFont header = form->lblHeader->font();
    header.setBold(true);
    form->lblHeader->setFont(header);
    QListWidget *list = form->lvAcctType;
    // The view doesn't take ownership of a delegate, so the list is also made its parent.
    // SetIconView casts the delegate back to this class, so another type must not be installed
    // here.
    list->setItemDelegate(new TTwoColumnDelegate(list));
    for (const TAcctKindEntry &entry : std::as_const(m_entries)) {
        QIcon icon(AcctKindPicture(entry.Icon, 40));
        // Each view gets a pixmap drawn at its own size, 40 for icons and 16 for the list, instead
        // of a scaled one.
        icon.addPixmap(AcctKindPicture(entry.Icon, 16));
        auto *item = new QListWidgetItem(icon, entry.Caption, list);
        item->setData(KindRole, entry.Kind);
        item->setData(DescriptionRole, entry.Description);
        item->setToolTip(entry.Description.trimmed().isEmpty() ? entry.Caption : entry.Description);
    }
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *Item) {
        list->setCurrentItem(Item); // the entry double-clicked is the one chosen
        accept();
    });
    connect(form->btnIcon, &QToolButton::clicked, this, [this] { SetIconView(true); });
    connect(form->btnList, &QToolButton::clicked, this, [this] { SetIconView(false); });
    connect(form->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(form->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// full type to delete it.
TNewAcctTypeDlg::~TNewAcctTypeDlg() = default;

// OK can be pressed with nothing selected, hence the fallback to the first item. No rule has kind
// 0, so 0 can't be mistaken for a choice.
int TNewAcctTypeDlg::SelectedKind() const
{
    const QListWidget *list = form->lvAcctType;
    if (list->count() == 0)
        return 0;
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return (selected.isEmpty() ? list->item(0) : selected.first())->data(KindRole).toInt();
}

void TNewAcctTypeDlg::SetIconView(bool Icons)
{
    QListWidget *list = form->lvAcctType;
    auto *delegate = static_cast<TTwoColumnDelegate *>(list->itemDelegate());
    delegate->Columns = !Icons;
    // The list view's column headings sit above the list.
    const QRect area = m_listArea.isValid() ? m_listArea : list->geometry();
    // The full area is measured on the first call only. The list view shrinks the list by 20
    // pixels for the headings, so measuring again would lose 20 more at each switch.
    m_listArea = area;
    form->hdrColumns->setGeometry(area.left(), area.top(), area.width(), 20);
    form->hdrColumns->setVisible(!Icons);
    list->setGeometry(Icons ? area : area.adjusted(0, 20, 0, 0));
    // setChecked doesn't emit clicked, so updating the buttons doesn't call this method again.
    form->btnIcon->setChecked(Icons);
    form->btnList->setChecked(!Icons);
    if (Icons) {
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(40, 40));
        list->setGridSize(QSize(100, 72));
        // Icon mode by default lets the user drag items around; Static pins them.
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setWordWrap(true);
    } else {
        list->setViewMode(QListView::ListMode);
        list->setIconSize(QSize(16, 16));
        // An empty size turns the grid off; otherwise the 100 by 72 cells of the icon view would
        // stay in force for the rows.
        list->setGridSize(QSize());
        list->setWordWrap(false);
    }
    // Hover tips in the icon view only.
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QString tip = item->data(DescriptionRole).toString();
        item->setToolTip(Icons ? (tip.trimmed().isEmpty() ? item->text() : tip) : QString());
    }
    // The view can't notice a change of the delegate's Columns flag, so the layout is redone to
    // ask for the row sizes again.
    list->doItemsLayout();
}

// With no selection a general hint is shown; an entry with a blank description shows its caption
// instead.
void TNewAcctTypeDlg::SelectionChanged()
{
    const QList<QListWidgetItem *> selected = form->lvAcctType->selectedItems();
    if (selected.isEmpty()) {
        form->lblDescription->setText(
            QStringLiteral("银行一卡通，一本通账户，应首先建立账户组和多户卡，然后建其中的活期定期子账户。"));
        return;
    }
    const QString description = selected.first()->data(DescriptionRole).toString();
    form->lblDescription->setText(description.trimmed().isEmpty() ? selected.first()->text() : description);
}

void TNewAcctTypeDlg::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    QListWidget *list = form->lvAcctType;
    if (list->count() > 0) {
        // Making the row current also selects it, which fills the description through
        // SelectionChanged. This happens at each show, so an earlier selection is not kept.
        list->setCurrentRow(0);
        list->setFocus();
    }
    SetIconView(true);
}

// The result can lie above 15: a set of 8, kind 3 alone, offers 信用卡 (3) and 双币信用卡 (19).
int ChooseAcctKind(quint16 KindBits)
{
    TNewAcctTypeDlg dialog(KindBits);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedKind() : 0;
}
