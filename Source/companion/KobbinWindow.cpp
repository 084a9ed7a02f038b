/*
 * Builds the companion's frameless window: a panel over the whole area, a caption row with
 * minimise and close buttons, and an empty body layout below for the content. The skin is applied
 * during construction and decides the caption colour; paintEvent then draws the skin or a plain
 * framed ground. A filter on the drag areas turns left presses into window moves.
 */
#include "KobbinWindow.h"

#include "LsBmpButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor PlainGround(0xF1, 0xF8, 0xE9);

// A caption button's picture: a bar (minimise) or a cross (close) in Colour.
QPixmap captionPicture(bool Cross, const QColor &Colour)
{
    QPixmap pixmap(18, 18);
    // A new pixmap has undefined contents; the fill leaves just the strokes visible.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Colour, 2));
    if (Cross) {
        p.drawLine(4, 4, 14, 14);
        p.drawLine(14, 4, 4, 14);
    } else {
        p.drawLine(4, 13, 14, 13);
    }
    return pixmap;
}

TLsBmpButton *captionButton(QWidget *Parent, const char *Name, bool Cross, const QColor &Colour)
{
    auto *button = new TLsBmpButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->SetPicture(captionPicture(Cross, Colour));
    // Hover and press show the same drawing in another colour, so the picture does not shift under
    // the pointer.
    button->SetHotPicture(captionPicture(Cross, QColor(0xFF, 0xEB, 0x3B)));
    button->SetDownPicture(captionPicture(Cross, QColor(0xD3, 0x2F, 0x2F)));
    button->setFixedSize(18, 18);
    return button;
}

} // namespace

TKobbinWindow::TKobbinWindow(const QString &Caption, const QSize &Size, const QString &SkinFile)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(Caption);
    // Must come before the skin is applied, since Apply scales the picture and cuts the mask to
    // the window's current size.
    setFixedSize(Size);
    setAttribute(Qt::WA_TranslucentBackground, false);

    pnlOpr = new QFrame(this);
    pnlOpr->setObjectName(QStringLiteral("pnlOpr"));
    pnlOpr->setFrameShape(QFrame::NoFrame);
    // The panel covers the whole window, so presses on the ground reach it and not the window
    // itself.
    AddDragArea(pnlOpr);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlOpr);

    // Applied before the caption and its buttons are made, because their colour depends on the
    // result.
    const bool skinned = m_skin.Apply(this, SkinFile);
    // On the skin's caption band the caption is light; on the plain ground dark.
    const QColor captionColour = skinned ? QColor(Qt::white) : QColor(0x1B, 0x5E, 0x20);
    lblCaption = new QLabel(Caption, pnlOpr);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont big = lblCaption->font();
    big.setBold(true);
    big.setPixelSize(16);
    lblCaption->setFont(big);
    QPalette captionPalette = lblCaption->palette();
    captionPalette.setColor(QPalette::WindowText, captionColour);
    lblCaption->setPalette(captionPalette);
    bmpBtnMin = captionButton(pnlOpr, "bmpBtnMin", false, captionColour);
    bmpBtnClose = captionButton(pnlOpr, "bmpBtnClose", true, captionColour);
    connect(bmpBtnMin, &TLsBmpButton::clicked, this, [this] { showMinimized(); });
    connect(bmpBtnClose, &TLsBmpButton::clicked, this, [this] { close(); });

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(lblCaption);
    top->addStretch();
    top->addWidget(bmpBtnMin);
    top->addWidget(bmpBtnClose);
    auto *panel = new QVBoxLayout(pnlOpr);
    panel->setContentsMargins(24, 11, 18, 12);
    panel->setSpacing(0);
    panel->addLayout(top);
    panel->addSpacing(20);
    m_body = new QVBoxLayout;
    // The stretch gives the body all the height that the caption row and the gap leave.
    panel->addLayout(m_body, 1);
}

TKobbinWindow::~TKobbinWindow() = default;

void TKobbinWindow::AddDragArea(QWidget *Widget)
{
    if (Widget)
        Widget->installEventFilter(this);
}

void TKobbinWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_skin.IsLoaded())
        m_skin.Paint(p);
    else {
        p.fillRect(rect(), PlainGround);
        p.setPen(QColor(0x2E, 0x7D, 0x32));
        // An outline drawn with a thin pen reaches one pixel past its rectangle's size. In a
        // window 300 wide, the shortened rectangle puts the right edge at x = 299, the last
        // visible column.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKobbinWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys keep QWidget's handling.
    QWidget::keyPressEvent(e);
}

bool TKobbinWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton
        && watched->isWidgetType()) {
        // The move starts on the press itself, without the drag distance TBodyDrag waits for.
        StartWindowDrag(this);
        // The press ends here and the watched widget never gets it, so a widget that needs its own
        // left clicks must not be passed to AddDragArea.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
