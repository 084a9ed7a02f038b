/*
 * Carries a skinned page from construction to close: it wires the designer's border panels and
 * pictures into Frame, paints them from the current scheme and answers window messages. Polish
 * triggers FormCreate once, after the derived constructors have run. A resize of the page goes to
 * Frame.Arrange, and a resize of a border panel comes back through eventFilter, which lays out the
 * pieces and the caption row again. Closing first asks GetCanClose, then tells OwnerWnd, and the
 * widget is deleted after that.
 */
#include "ChildFormUnt.h"

#include "ui_TChildForm.h"

#include "BusinessUT.h"
#include "ColorUnit.h"
#include "LsBmpButton.h"
#include "LsImage.h"
#include "PageHost.h"
#include "PdfPrint.h"
#include "PendingMessages.h"
#include "tvUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

// Whether anything listens to a button's click: a "how to" button without a handler of its own
// gets the page's help.
struct SignalProbe : QObject
{
    using QObject::receivers;
};

bool hasClickHandler(QAbstractButton *Button)
{
    return static_cast<SignalProbe *>(static_cast<QObject *>(Button))->receivers(SIGNAL(clicked(bool))) > 0;
}

void setBackground(QWidget *Widget, const QColor &Color)
{
    QPalette pal = Widget->palette();
    pal.setColor(QPalette::Window, Color);
    Widget->setPalette(pal);
    // Without this flag a child widget does not paint its own Window colour and the parent shows
    // through.
    Widget->setAutoFillBackground(true);
}

// Gives the #rrggbb form that the tool bar's style sheet needs.
QString colorName(TColor Color) { return ToQColor(Color).name(); }

} // namespace

// The order matters: setupUi creates the widgets, Frame then takes plain pointers to them, and
// ApplyTheme works on both. The widgets stay owned by the page.
TChildForm::TChildForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TChildForm>())
{
    ui->setupUi(this);
    Frame.Top = ui->PnlBorderTop;
    Frame.Bottom = ui->pnlBorderBottom;
    Frame.Left = ui->pnlBorderLeft;
    Frame.Right = ui->pnlBorderRight;
    Frame.Client = ui->pnlChildClientArea;
    Frame.TopLeft = ui->imgTopLeft;
    Frame.TopCenter = ui->imgTopCenter;
    Frame.TopRight = ui->imgTopRight;
    Frame.LeftBorder = ui->imgLeftBorder;
    Frame.RightBorder = ui->imgRightBorder;
    Frame.BottomLeft = ui->imgBottomLeft;
    Frame.BottomCenter = ui->imgBottomCenter;
    Frame.BottomRight = ui->imgBottomRight;
    Frame.Close = ui->sbCloseChild;
    Frame.Help = ui->sbHelp;
    // Lets eventFilter see when a border panel changes size, which the page's own resizeEvent does
    // not report.
    for (QWidget *panel : {Frame.Top, Frame.Bottom, Frame.Left, Frame.Right})
        panel->installEventFilter(this);
    connect(ui->sbCloseChild, &TLsBmpButton::clicked, this, &QWidget::close);
    connect(ui->sbHelp, &TLsBmpButton::clicked, this, &TChildForm::ShowHelp);
    // A page is freed when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Called from the constructor, this runs the base version even if a page overrides ApplyTheme,
    // because the derived part does not exist yet.
    ApplyTheme();
}

TChildForm::~TChildForm() = default;

QString TChildForm::ClassName() const
{
    // Without the namespace of our own code: the help topics and stored settings use the bare name.
    const QString name = QString::fromLatin1(metaObject()->className());
    // For "Ns::TPage" the last colon is at 3, so the name is taken from 4 and gives "TPage".
    // Without a colon the search returns -1 and the whole name is kept from 0.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QWidget *TChildForm::ClientArea() const { return ui->pnlChildClientArea; }
QWidget *TChildForm::ToolBar() const { return ui->pnlChildToolBar; }
QWidget *TChildForm::CaptionBar() const { return ui->PnlBorderTop; }

bool TChildForm::GetCanClose()
{
    // Exactly 1 refuses; with another answer the close goes ahead. A page can refuse by setting
    // the result in its HandleMessage.
    return win::SendMessageToWindow(this, UM_CANCLOSE) != 1;
}

// Records which state of the data the page shows, so an override should reload first and then call
// this.
void TChildForm::RefreshData() { DataStamp = DataChangeCount; }

void TChildForm::Print()
{
    // With output already going to a file, or with a printer installed, the page prints directly.
    // Otherwise the same PrintPage runs inside the PDF helper.
    if (PrinterIntoFile() || !InstalledPrinters().isEmpty()) {
        PrintPage();
        return;
    }
    // No printer at all: what the page prints goes into a PDF file (nothing painted: nothing written).
    PrintIntoChosenPdf(GetTitle(), QDate::currentDate(), [this] {
        PrintPage();
        return true;
    });
}

void TChildForm::ShowHelp() { ShowHelpTopic(ClassName()); }

bool TChildForm::HandleMessage(win::WindowMessageEvent &Message)
{
    if (Message.msg() == UM_DATACHANGED) {
        ProcessPendingMessages();
        RefreshData();
        return true;
    }
    return false;
}

bool TChildForm::event(QEvent *event)
{
    // A window message ends here whether or not HandleMessage knew it; its return value is not
    // passed on to Qt.
    if (event->type() == win::WindowMessageEvent::Type()) {
        HandleMessage(*static_cast<win::WindowMessageEvent *>(event));
        return true;
    }
    // Qt sends Polish before the widget is first shown. By then the derived constructor has
    // normally finished, so FormCreate can find the page's own controls.
    if (event->type() == QEvent::Polish)
        EnsureCreated();
    return QWidget::event(event);
}

void TChildForm::EnsureCreated()
{
    if (m_created)
        return;
    // Set before the call, so that another Polish arriving during FormCreate does not run it
    // twice.
    m_created = true;
    FormCreate();
}

void TChildForm::FormCreate()
{
    // A close button of the page's own, 4 pixels from the right of its parent.
    QWidget *close = findChild<QWidget *>(QStringLiteral("sbClose"));
    // A control named sbClose wins; btnClose is looked for only when there is none.
    if (!close)
        close = findChild<QWidget *>(QStringLiteral("btnClose"));
    if (close && close->parentWidget()) {
        // In a parent 200 pixels wide a button of 20 goes to x = 200 - 20 - 4 = 176; its height in
        // the parent is kept.
        close->move(close->parentWidget()->width() - close->width() - 4, close->y());
        close->setToolTip(QStringLiteral("关闭子窗口"));
    }
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        // Handlers connected by now are respected. One connected after this step would run in
        // addition to the help.
        if (button->text().contains(QStringLiteral("如何做")) && !hasClickHandler(button))
            connect(button, &QAbstractButton::clicked, this, &TChildForm::ShowHelp);
    }
    for (QComboBox *combo : findChildren<QComboBox *>())
        combo->setMaxVisibleItems(15);
}

void TChildForm::ApplyTheme()
{
    const TChildFormTheme &t = CurrentScheme().ChildForm;
    // Before the theme form exists, or once it is gone, the built-in child frame pictures are
    // used.
    const TFramePictures pictures = ThemeUIFm ? ThemeUIFm->ThemeChild : TThemeUIFm::BuiltInFrame(false);
    Frame.SetPictures(pictures, t.BorderFillStyle == 1, t.CaptionBtnTransparent);
    setBackground(this, ToQColor(t.BGColor));
    setBackground(ui->pnlChildClientArea, ToQColor(t.BGColor));
    // The frame is arranged first because the caption row is measured from the top panel's width
    // and height.
    Frame.Arrange(this);
    PlaceTopPanelRow();
    // The tool bar's buttons take the theme's tool-button colours.
    ui->pnlChildToolBar->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; padding: 3px 6px; }"
                       "QAbstractButton:hover { background: %3; }"
                       "QAbstractButton:pressed, QAbstractButton:checked { background: %4; }")
            .arg(colorName(t.ToolBtnColor), colorName(t.ToolBtnCaptionColor), colorName(t.ToolBtnHotTrackColor),
                 colorName(t.ToolBtnHighlightColor)));
}

void TChildForm::PlaceCaptionButtons()
{
    const TChildFormTheme &t = CurrentScheme().ChildForm;
    Frame.PlaceCaptionButtons(t.CaptionBtnRightMargin, t.CaptionBtnTopMargin, t.CaptionBtnInterval);
}

// The caption buttons and tab bars right to left, the labels and other pictures left to right.
void TChildForm::PlaceTopPanelRow()
{
    // x is the right edge of the space still free, left the next free position from the left. The
    // two sides are not checked against each other, so a narrow page can make them overlap.
    const TChildFormTheme &t = CurrentScheme().ChildForm;
    QWidget *top = ui->PnlBorderTop;
    int x = top->width() - t.CaptionBtnRightMargin;
    for (TLsBmpButton *button : {ui->sbCloseChild, ui->sbHelp}) {
        // isHidden is true only for a widget hidden on purpose, so the row can also be laid out
        // before the page is on screen.
        if (button->isHidden())
            continue;
        // With a panel 400 wide, a right margin of 8, an interval of 2 and a close button of 20,
        // the button goes to 372 and x becomes 370, where the help button ends.
        button->move(x - button->width(), t.CaptionBtnTopMargin);
        button->raise();
        x -= button->width() + t.CaptionBtnInterval;
    }
    for (QWidget *tabs : top->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tabs->isHidden() || !(qobject_cast<QTabBar *>(tabs) || qobject_cast<QTabWidget *>(tabs)))
            continue;
        // Tabs stand on the panel's lower edge, left of the caption buttons.
        tabs->move(x - tabs->width(), top->height() - tabs->height());
        tabs->raise();
        x -= tabs->width() + t.CaptionBtnInterval;
    }
    int left = t.CaptionTextLeftMargin;
    for (QLabel *label : top->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        QFont font = label->font();
        font.setPointSize(t.CaptionTextSize);
        t.CaptionTextStyle.ApplyTo(font);
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ToQColor(t.CaptionTextColor));
        label->setPalette(pal);
        // Resized after the font is set, because the new width decides where the next label
        // starts.
        label->adjustSize();
        label->move(left, t.CaptionTextTopMargin);
        label->raise();
        left += label->width() + 15;
    }
    for (TLsImage *picture : top->findChildren<TLsImage *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The three top pictures belong to the frame, and bitmap buttons are not part of this
        // left-hand row, so both are passed over.
        if (picture == ui->imgTopLeft || picture == ui->imgTopCenter || picture == ui->imgTopRight
            || qobject_cast<TLsBmpButton *>(picture))
            continue;
        picture->move(left, t.CaptionTextTopMargin);
        picture->raise();
        left += picture->width() + 10;
    }
}

void TChildForm::HideFrame(bool HideToolbar)
{
    for (QWidget *panel : {Frame.Top, Frame.Bottom, Frame.Left, Frame.Right})
        panel->hide();
    if (HideToolbar)
        ui->pnlChildToolBar->hide();
    // Arranged again now that the panels are hidden, since hiding them does not resize the page
    // and so brings no resizeEvent.
    Frame.Arrange(this);
}

void TChildForm::ApplyGridColors(QAbstractItemView *Grid)
{
    ColorGrid(Grid, CurrentScheme().Grid, true);
}

QFont TChildForm::ChartFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

bool TChildForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == Frame.Top || watched == Frame.Bottom
                                            || watched == Frame.Left || watched == Frame.Right)) {
        // The filter only reacts to the resize; the event still goes on to the panel.
        Frame.ArrangePieces();
        if (watched == Frame.Top)
            PlaceTopPanelRow();
    }
    return QWidget::eventFilter(watched, event);
}

void TChildForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Frame.Arrange(this);
}

void TChildForm::closeEvent(QCloseEvent *event)
{
    // An ignored close event keeps the page open, and with it the deletion on close does not
    // happen.
    if (!GetCanClose()) {
        event->ignore();
        return;
    }
    // The owner learns of the close while the page still exists; the page is freed afterwards.
    win::SendMessageToWindow(OwnerWnd, UM_PAGECLOSED, PageIndex, PageId);
    event->accept();
}
