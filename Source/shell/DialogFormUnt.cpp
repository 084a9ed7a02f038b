/*
 * Draws and runs a frameless dialog whose border, caption and shape come from the theme's
 * pictures. Showing it first runs ApplyTheme, which fits the dialog around its client panel and
 * cuts the mask; the Polish event then leads to FormCreate, and showEvent themes it again with
 * everything in place. Event filters on the frame pieces and the controls turn mouse presses into
 * moving or sizing and pass keys to FormKeyPress before the controls see them. Esc and the
 * caption's close button go through reject to done, which may tell the current page that the data
 * changed.
 */
#include "DialogFormUnt.h"

#include "ui_TDialogForm.h"

#include "BusinessUT.h"
#include "EarlyInput.h"
#include "ChildFormUnt.h"
#include "Glyphs.h"
#include "LsBmpButton.h"
#include "LsImage.h"
#include "PageHost.h"
#include "PopupOwners.h"
#include "SettingUT.h"
#include "SystemSizing.h"
#include "WindowRegion.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

namespace {

// Compares the exact class, not the inheritance: a QLabel derives from QFrame but is no panel, and
// neither is a subclass with a meta-object of its own.
bool isPanel(const QWidget *Widget)
{
    return Widget->metaObject() == &QWidget::staticMetaObject || Widget->metaObject() == &QFrame::staticMetaObject;
}

// QColor::name gives the "#rrggbb" form that the style sheet in ApplyTheme reads.
QString dialogFormColorName(TColor Color) { return ToQColor(Color).name(); }

} // namespace

TDialogForm::TDialogForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TDialogForm>())
{
    TEarlyInput::Instance(); // keys typed ahead wait for the work the dialog has under way
    ui::FollowPopupOwners(); // its lists and menus go with it, however it closes
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Frame only borrows these pointers; the widgets stay owned by the dialog's widget tree.
    Frame.Top = ui->pnlTopBorder;
    Frame.Bottom = ui->pnlBottomBorder;
    Frame.Left = ui->pnlLeftBorder;
    Frame.Right = ui->pnlRightBorder;
    Frame.Client = ui->pnlDlgClient;
    Frame.TopLeft = ui->imgTopLeft;
    Frame.TopCenter = ui->imgTopCenter;
    Frame.TopRight = ui->imgTopRight;
    Frame.LeftBorder = ui->imgLeftBorder;
    Frame.RightBorder = ui->imgRightBorder;
    Frame.BottomLeft = ui->imgBottomLeft;
    Frame.BottomCenter = ui->imgBottomCenter;
    Frame.BottomRight = ui->imgBottomRight;
    Frame.Close = ui->btnCaptionClose;
    Frame.Help = ui->btnCaptionHelp;
    for (QWidget *panel : {Frame.Top, Frame.Bottom, Frame.Left, Frame.Right})
        panel->installEventFilter(this);
    // Mouse tracking brings move events without a pressed button, which the filter needs to show
    // the sizing cursor while the mouse merely hovers.
    for (QWidget *piece : FramePieces()) {
        piece->installEventFilter(this);
        piece->setMouseTracking(true);
    }
    ui->pnlDlgClient->installEventFilter(this);
    ui->pnlDlgClient->setAutoFillBackground(true);
    connect(ui->btnCaptionClose, &TLsBmpButton::clicked, this, &QDialog::reject);
    connect(ui->btnCaptionHelp, &TLsBmpButton::clicked, this, &TDialogForm::ShowHelp);
    // The frame's pictures are known from the start, so that the client panel keeps its size.
    const TDialogTheme &t = CurrentScheme().Dialog;
    Frame.SetPictures(ThemeUIFm ? ThemeUIFm->ThemeDlg : TThemeUIFm::BuiltInFrame(true), t.BorderFillStyle == 1,
                      t.CaptionBtnTransparent);
}

// Defaulted here and not in the header because the unique_ptr needs the complete Ui::TDialogForm
// to delete it.
TDialogForm::~TDialogForm() = default;

QWidget *TDialogForm::ClientPanel() const { return ui->pnlDlgClient; }
QLabel *TDialogForm::CaptionLabel() const { return ui->lbCaption; }
QString TDialogForm::ClassName() const
{
    // Without the namespace of our own code: the help topics and stored settings use the bare name.
    const QString name = QString::fromLatin1(metaObject()->className());
    // "app::TSomeFm" gives "TSomeFm"; without a colon lastIndexOf returns -1, so mid(0) keeps the
    // whole name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QList<QWidget *> TDialogForm::FramePieces() const
{
    return {ui->imgTopLeft,    ui->imgTopCenter,   ui->imgTopRight,  ui->imgRightBorder, ui->imgBottomRight,
            ui->imgBottomCenter, ui->imgBottomLeft, ui->imgLeftBorder, ui->lbCaption};
}

// Called on Polish and not from the constructor, where the virtual FormCreate would not reach an
// override and a derived dialog's controls would not exist yet.
void TDialogForm::EnsureCreated()
{
    if (m_created)
        return;
    // Set before the call, so that a Polish event arriving during FormCreate cannot run it a
    // second time.
    m_created = true;
    FormCreate();
}

// The order matters: stray controls are moved first, then the buttons get glyphs and captions,
// then the help buttons are found by their final captions. The key filter goes only onto controls
// that exist by now; one created later gets its keys first, and the dialog sees just those it
// ignores.
void TDialogForm::FormCreate()
{
    ui->lbCaption->setText(windowTitle());
    // Controls placed directly on the dialog belong in the client panel.
    const QList<QWidget *> direct = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = direct.rbegin(); it != direct.rend(); ++it) {
        QWidget *w = *it;
        if (w == Frame.Top || w == Frame.Bottom || w == Frame.Left || w == Frame.Right || w == ui->pnlDlgClient
            || w->isWindow())
            continue;
        // setParent hides a widget and puts it at the new parent's origin, so place and visibility
        // are saved and put back. isHidden is asked because isVisible is false for every control
        // while the dialog itself is not shown.
        const QPoint at = w->pos();
        const bool hidden = w->isHidden();
        w->setParent(ui->pnlDlgClient);
        w->move(at);
        w->setVisible(!hidden);
    }
    SetButtonGlyphs();
    for (QAbstractButton *button : StandardButtons()) {
        if (button->text().contains(QStringLiteral("帮助")))
            connect(button, &QAbstractButton::clicked, this, &TDialogForm::ShowHelp, Qt::UniqueConnection);
    }
    // Text edits keep the system's input method: the chosen one (or "[不使用中文输入法]") only says
    // whether the program switches methods itself, never whether Chinese can be typed.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Key preview: the dialog sees every key before its controls.
        w->installEventFilter(this);
    }
}

// Collects the push buttons lying directly on the dialog or directly on a plain panel that is
// itself a direct child. Buttons nested deeper, or inside other containers such as a group box,
// are not found and keep their own caption and look.
QList<QAbstractButton *> TDialogForm::StandardButtons() const
{
    QList<QAbstractButton *> buttons;
    const auto pushButtons = [&](const QWidget *Parent) {
        for (QPushButton *b : Parent->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
            buttons.append(b);
    };
    pushButtons(this);
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (isPanel(w))
            pushButtons(w);
    return buttons;
}

void TDialogForm::SetButtonGlyphs()
{
    for (QAbstractButton *button : StandardButtons())
        GlyphRule(button);
}

// The first matching test wins. Captions are compared whole where a longer one means something
// else: "保存" becomes "确定", while "保存并退出" keeps its text and gets IMG_SAVE. A caption that matches
// nothing leaves the button as it is.
void TDialogForm::GlyphRule(QAbstractButton *Button)
{
    if (!Button)
        return;
    const QString text = Button->text();
    // A missing Tag property also reads as 0, so a button must carry another number to keep its
    // own caption; the glyph is set either way.
    const bool mayRename = Button->property("Tag").toInt() == 0;
    const auto set = [&](const QString &Caption, const QString &Glyph) {
        if (mayRename && !Caption.isEmpty())
            Button->setText(Caption);
        LoadButtonGlyph(Glyph, Button);
    };
    if (text.contains(QStringLiteral("帮助")))
        set(QStringLiteral("帮助"), IMG_HELP);
    else if (text == QStringLiteral("确认") || text == QStringLiteral("保存") || text == QStringLiteral("确定"))
        set(QStringLiteral("确定"), IMG_OK);
    else if (text.contains(QStringLiteral("查看")))
        set(QString(), IMG_OK);
    else if (text.contains(QStringLiteral("取消")) || text == QStringLiteral("关闭"))
        set(text.contains(QStringLiteral("取消")) ? QStringLiteral("取消") : QString(), IMG_CANCEL);
    else if (text == QStringLiteral("保存并退出"))
        set(QString(), IMG_SAVE);
    else if (text == QStringLiteral("保存并新添"))
        set(QString(), IMG_SAVENEW);
}

// True says only that there was a button, not that a picture of that name was found.
bool TDialogForm::LoadButtonGlyph(const QString &ResName, QAbstractButton *Button)
{
    if (!Button)
        return false;
    Button->setIcon(QIcon(ButtonGlyph(ResName)));
    return true;
}

// Tag tells which piece of the frame was hit, and the outer 10 pixels count as the edge. With Tag
// 1, the point (4,6) gives 4 (the corner), (15,6) gives 3 (the top edge) and (4,20) gives 0. With
// Tag 4 and a height of 200, y = 100 gives 2 and y = 195 gives 8. A press where the code is 0
// moves the window, which also holds for a piece without a Tag.
int TDialogForm::SizingEdgeAt(int Tag, const QPoint &Point, const QSize &Size)
{
    constexpr int Grip = 10;
    const int x = Point.x(), y = Point.y(), w = Size.width(), h = Size.height();
    switch (Tag) {
    case 1:
        if (y < Grip && x >= Grip)
            return 3;
        return (x < Grip && y < Grip) ? 4 : 0;
    case 2:
        return y < Grip ? 3 : 0;
    case 3:
        if (y < Grip && x < w - Grip)
            return 3;
        return (y < Grip && x >= w - Grip) ? 5 : 0;
    case 4:
        if (y >= Grip && y < h - Grip)
            return 2;
        return y >= h - Grip ? 8 : 0;
    case 5:
        return x >= w - Grip ? 8 : 6;
    case 6:
        return 6;
    case 7:
        if (x >= Grip && x < w - Grip)
            return 6;
        return x < Grip ? 7 : 0;
    case 8:
        if (y >= Grip && y < h - Grip)
            return 1;
        return y >= h - Grip ? 7 : 0;
    default:
        return 0;
    }
}

void TDialogForm::SetSizable(bool Value)
{
    if (m_sizable == Value)
        return;
    m_sizable = Value;
    // Once sizing is off the mouse handler no longer touches the cursors, so a sizing arrow set
    // earlier would stay on its piece.
    if (!m_sizable)
        for (QWidget *piece : FramePieces())
            piece->unsetCursor();
}

// May run any number of times, as showing the dialog alone runs it twice. The pictures are set
// before ApplyFrame, which measures the borders and renders the mask from them.
void TDialogForm::ApplyTheme()
{
    const TDialogTheme &t = CurrentScheme().Dialog;
    Frame.SetPictures(ThemeUIFm ? ThemeUIFm->ThemeDlg : TThemeUIFm::BuiltInFrame(true), t.BorderFillStyle == 1,
                      t.CaptionBtnTransparent);
    QPalette pal = ui->pnlDlgClient->palette();
    pal.setColor(QPalette::Window, ToQColor(t.BGColor));
    ui->pnlDlgClient->setPalette(pal);
    // The dialog's push buttons take the theme's button colours.
    ui->pnlDlgClient->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 8px; }"
                       "QPushButton:hover { background: %4; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { color: #8c8c8c; }")
            .arg(dialogFormColorName(t.ButtonColor), dialogFormColorName(t.ButtonCaptionColor), dialogFormColorName(t.ButtonHighlightColor),
                 dialogFormColorName(t.ButtonHotTrackColor)));
    ApplyFrame(t);
}

void TDialogForm::AdjustFrameSize() { ApplyFrame(TDialogTheme()); }

// Sizes the dialog outwards from the client panel: a panel of 400x300 with borders of 8 left, 8
// right, 30 top and 8 bottom makes a window of 416x338. The panel's size is read first, before the
// resizing can affect it.
void TDialogForm::ApplyFrame(const TDialogTheme &Values)
{
    const QSize client = ui->pnlDlgClient->size();
    if (Frame.BordersVisible())
        resize(client.width() + Frame.LeftWidth() + Frame.RightWidth(),
               client.height() + Frame.TopHeight() + Frame.BottomHeight());
    // Called directly because resizeEvent returns early while the dialog is not visible.
    Frame.Arrange(this);
    Frame.PlaceCaptionButtons(Values.CaptionBtnRightMargin, Values.CaptionBtnTopMargin, Values.CaptionBtnInterval);
    QFont font = ui->lbCaption->font();
    font.setPointSize(Values.CaptionTextSize);
    Values.CaptionTextStyle.ApplyTo(font);
    ui->lbCaption->setFont(font);
    QPalette pal = ui->lbCaption->palette();
    pal.setColor(QPalette::WindowText, ToQColor(Values.CaptionTextColor));
    ui->lbCaption->setPalette(pal);
    // The size depends on the font and the text, so it is taken after the font is set; raise keeps
    // the caption above the frame pictures.
    ui->lbCaption->adjustSize();
    ui->lbCaption->move(Values.CaptionTextLeftMargin, Values.CaptionTextTopMargin);
    ui->lbCaption->raise();
    if (Values.BorderTransparent && Frame.BordersVisible())
        CutRegion(Values);
}

void TDialogForm::UpdateRegion()
{
    const TDialogTheme &t = CurrentScheme().Dialog;
    if (t.BorderTransparent && Frame.BordersVisible())
        CutRegion(t);
}

// Renders the frame at the present size and builds the mask from that image, so every change of
// size needs a new cut.
void TDialogForm::CutRegion(const TDialogTheme &Values)
{
    const QRgb transparent = ToQColor(Values.BorderTransparentColor).rgb() & 0x00FFFFFFu;
    // The background must differ from the transparent colour, or areas without a picture would
    // count as transparent: white normally, black when the transparent colour is itself white.
    const QRgb background = transparent == 0xFFFFFFu ? 0xFF000000u : 0xFFFFFFFFu;
    const QImage image = Frame.Render(size(), Values.BorderFillStyle == 1, background);
    setMask(RegionFromImage(image, transparent));
}

void TDialogForm::HideFrame()
{
    const QSize client = ui->pnlDlgClient->size();
    for (QWidget *panel : {Frame.Top, Frame.Bottom, Frame.Left, Frame.Right})
        panel->hide();
    // The mask was cut for the framed window and would clip the bare client panel.
    clearMask();
    resize(client);
    Frame.Arrange(this);
}

QString TDialogForm::GetImeName() const { return Settings ? Settings->IMEName() : QString(); }

void TDialogForm::ApplyGridColors(QAbstractItemView *Grid)
{
    ColorGrid(Grid, CurrentScheme().Grid, false);
}

// Posts only when the stamps differ: a page at 7 with the counter at 9 gets the message, a page
// already at 9 gets nothing.
void TDialogForm::NotifyDataChanged()
{
    TChildForm *page = GetCurrentPage();
    if (page && page->DataStamp != DataChangeCount)
        win::PostMessageToWindow(page, UM_DATACHANGED);
}

void TDialogForm::ShowHelp() { ShowHelpTopic(ClassName()); }

void TDialogForm::PaintClientBackground()
{
    const QPixmap background = ui->imgClientBg->Picture();
    if (background.isNull())
        return;
    QPainter p(ui->pnlDlgClient);
    p.fillRect(ui->pnlDlgClient->rect(), QBrush(background));
}

bool TDialogForm::HandleMessage(win::WindowMessageEvent &Message)
{
    Q_UNUSED(Message);
    return false;
}

// True means the key is used up, which also keeps QDialog from pressing its default button on
// Enter. Enter on a check box, a radio button or a disabled button moves on like Enter in a field.
// An override may see the same press more than once, since a key that a control ignores travels up
// through its filtered parents to keyPressEvent.
bool TDialogForm::FormKeyPress(QKeyEvent *Key)
{
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
        QWidget *focus = focusWidget();
        if (qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
            return false; // a multi-line text takes its own line breaks
        if (auto *button = qobject_cast<QAbstractButton *>(focus);
            button && button->isEnabled() && !qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button)) {
            button->click(); // Enter on a button presses it
            return true;
        }
        // The keys typed after Enter go to the next field, once the focus is there.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        TEarlyInput::HoldForQueuedWork(this);
        return true;
    }
    if (Key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

bool TDialogForm::event(QEvent *event)
{
    if (event->type() == win::WindowMessageEvent::Type()) {
        // The message ends here whatever HandleMessage returns.
        HandleMessage(*static_cast<win::WindowMessageEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::Polish)
        EnsureCreated();
    return QDialog::event(event);
}

bool TDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys of a popup the dialog's controls opened (a combo box's list) are the popup's own: Esc
        // there closes the list, not the dialog.
        if (watched != this && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window()
            && FormKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        if (watched == Frame.Top || watched == Frame.Bottom || watched == Frame.Left || watched == Frame.Right)
            Frame.ArrangePieces();
        break;
    case QEvent::Paint:
        // The panel's own colour is already filled in by now; the event then goes on, so the
        // panel's own painting follows on top of the picture.
        if (watched == ui->pnlDlgClient)
            PaintClientBackground();
        break;
    case QEvent::MouseMove:
        if (m_sizable && FramePieces().contains(watched)) {
            auto *piece = static_cast<QWidget *>(watched);
            const int code = SizingEdgeAt(piece->property("Tag").toInt(),
                                          static_cast<QMouseEvent *>(event)->position().toPoint(), piece->size());
            piece->setCursor(CursorOfSizingCode(code));
        }
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A maximized window is neither moved nor sized by its frame.
        if (mouse->button() != Qt::LeftButton || !FramePieces().contains(watched) || isMaximized())
            break;
        auto *piece = static_cast<QWidget *>(watched);
        const int code = m_sizable ? SizingEdgeAt(piece->property("Tag").toInt(), mouse->position().toPoint(),
                                                  piece->size())
                                   : 0;
        if (code == 0)
            StartSystemMove(this);
        else
            StartSystemResize(this, code);
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TDialogForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Before the dialog is shown its client panel has the say: showing adds the frame around it.
    if (!isVisible())
        return;
    Frame.Arrange(this);
    const TDialogTheme &t = CurrentScheme().Dialog;
    Frame.PlaceCaptionButtons(t.CaptionBtnRightMargin, t.CaptionBtnTopMargin, t.CaptionBtnInterval);
    if (m_sizable)
        UpdateRegion();
}

void TDialogForm::setVisible(bool visible)
{
    // Centred before it is mapped, never while: under a window manager a move during the mapping
    // leaves Qt's own idea of the window's place at the screen's top left, and the lists, calendars
    // and calculators that open under a field would open there until the dialog was moved once.
    if (visible && !isVisible()) {
        // Theming comes first because it gives the final size that the centring needs. A 416x338
        // dialog on a free area of 1920x1080 goes to 959-207, 539-168, that is (752,371).
        ApplyTheme();
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
}

void TDialogForm::showEvent(QShowEvent *event)
{
    // Repeated after setVisible because FormCreate may have run in between and set the caption,
    // whose label is measured here.
    ApplyTheme();
    QDialog::showEvent(event);
}

void TDialogForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        ui->lbCaption->setText(windowTitle());
        ui->lbCaption->adjustSize();
    }
    QDialog::changeEvent(event);
}

void TDialogForm::keyPressEvent(QKeyEvent *event)
{
    if (FormKeyPress(event))
        return;
    QDialog::keyPressEvent(event);
}

// The notice is posted, not handled on the spot, so the dialog finishes closing first. Unlike
// NotifyDataChanged, this leaves report pages out.
void TDialogForm::done(int result)
{
    // Tell the current page when the book changed while the dialog was open (report pages rebuild
    // only when they are shown).
    if (NotifyOnClose) {
        TChildForm *page = GetCurrentPage();
        if (page && !page->ReportPage && page->DataStamp != DataChangeCount)
            win::PostMessageToWindow(page, UM_DATACHANGED);
    }
    QDialog::done(result);
}
