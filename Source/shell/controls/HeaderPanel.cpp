/*
 * Paints a bordered panel with a title band and keeps two buttons placed in that band. Its
 * geometry rests on border(), the sum of both border widths, followed by the band and then the
 * line under it. The painting, the button positions, ClientRect and the size methods each work
 * this out for themselves, so a change to one must be carried into the others. A changed property
 * moves the buttons and repaints, and a resize moves them too. Clicks go to the page's callbacks;
 * the panel does not hide or close itself.
 */
#include "HeaderPanel.h"

#include <QPainter>
#include <QToolButton>

namespace {

// The band buttons' glyphs, drawn here: a cross and a small down arrow, white on the band.
QPixmap bandGlyph(bool Close)
{
    QPixmap pm(12, 12);
    // A new pixmap holds undefined pixels, so it is cleared to let the band show around the glyph.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    if (Close) {
        p.drawLine(2, 2, 9, 9);
        p.drawLine(9, 2, 2, 9);
    } else {
        p.setBrush(Qt::white);
        const QPoint tri[3] = {QPoint(1, 3), QPoint(10, 3), QPoint(5, 9)};
        p.drawPolygon(tri, 3);
    }
    return pm;
}

QToolButton *bandButton(QWidget *Parent, const QString &Name, bool Close, int Height)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(bandGlyph(Close)));
    // Two pixels less than the band: with a band of 20 the button is 20 by 18, and placing it one
    // pixel down leaves a pixel free above and below.
    b->setFixedSize(Height, Height - 2);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent}"));
    return b;
}

} // namespace

THeaderPanel::THeaderPanel(QWidget *parent) : QWidget(parent)
{
    // The buttons do not exist yet, but a widget not yet shown gets its resize event only later,
    // so placeButtons is not reached from here.
    resize(200, 200);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_headerFont = QFont(QStringLiteral("宋体"), 9);
    m_headerFont.setBold(true);
    m_close = bandButton(this, QStringLiteral("CloseBtn"), true, m_headerHeight);
    m_operate = bandButton(this, QStringLiteral("OperateBtn"), false, m_headerHeight);
    connect(m_close, &QToolButton::clicked, this, [this] { Close(); });
    connect(m_operate, &QToolButton::clicked, this, [this] { OperateClick(); });
    placeButtons();
}

// Generates the setters. An unchanged value returns early, which saves a repaint; otherwise the
// buttons are placed anew, since border widths and hide flags affect their position.
#define LS_SETTER(Name, Member, Type)                                                                                  \
    void THeaderPanel::Name(Type Value)                                                                                \
    {                                                                                                                  \
        if (Member == Value)                                                                                           \
            return;                                                                                                    \
        Member = Value;                                                                                                \
        placeButtons();                                                                                                \
        update();                                                                                                      \
    }
LS_SETTER(SetTitle, m_title, const QString &)
LS_SETTER(SetHeaderColor, m_headerColor, const QColor &)
LS_SETTER(SetHeaderFont, m_headerFont, const QFont &)
LS_SETTER(SetHeaderFontColor, m_headerFontColor, const QColor &)
LS_SETTER(SetHeaderHeight, m_headerHeight, int)
LS_SETTER(SetHeaderLineColor, m_headerLineColor, const QColor &)
LS_SETTER(SetHeaderLineWidth, m_headerLineWidth, int)
LS_SETTER(SetMainColor, m_mainColor, const QColor &)
LS_SETTER(SetOuterBorderColor, m_outerColor, const QColor &)
LS_SETTER(SetOuterBorderWidth, m_outerWidth, int)
LS_SETTER(SetInnerBorderColor, m_innerColor, const QColor &)
LS_SETTER(SetInnerBorderWidth, m_innerWidth, int)
LS_SETTER(SetHideCloseBtn, m_hideClose, bool)
LS_SETTER(SetHideOperateBtn, m_hideOperate, bool)
#undef LS_SETTER

void THeaderPanel::Close()
{
    // Starts as true, so without an OnBeforeClose handler the close goes through.
    bool closed = true;
    if (OnBeforeClose)
        OnBeforeClose(this, closed);
    if (closed && OnCloseClick)
        OnCloseClick(this);
}

void THeaderPanel::OperateClick()
{
    if (OnOperateClick)
        OnOperateClick(this, mapToGlobal(QPoint(m_operate->x() + m_operate->width(), m_headerHeight)));
}

void THeaderPanel::SetClientHeight(int Height)
{
    // The inverse of ClientHeight: with the default border of 1, band of 20 and line of 1, a body
    // of 100 needs a panel of 123.
    resize(width(), Height + 2 * border() + m_headerHeight + m_headerLineWidth);
}

void THeaderPanel::SetClientWidth(int Width) { resize(Width + 2 * border(), height()); }

int THeaderPanel::ClientHeight() const { return height() - 2 * border() - m_headerHeight - m_headerLineWidth; }

QRect THeaderPanel::ClientRect() const
{
    const int b = border();
    // The second corner belongs to a QRect built from two points, hence the - 1. A default panel
    // of 200 by 200 gives (1, 22) to (198, 198), which is 198 by 177.
    return QRect(QPoint(b, b + m_headerHeight + m_headerLineWidth), QPoint(width() - b - 1, height() - b - 1));
}

void THeaderPanel::placeButtons()
{
    const int b = border();
    m_close->setVisible(!m_hideClose);
    m_operate->setVisible(!m_hideOperate);
    // At a width of 200 with the defaults, the close button stands at x = 177 and the operate
    // button at 153.
    const int closeX = width() - b - m_close->width() - 2;
    m_close->move(closeX, b + 1);
    // The operate button stands 4 pixels left of the close button, or in its place when it is hidden.
    m_operate->move(m_hideClose ? closeX : closeX - 4 - m_operate->width(), b + 1);
}

void THeaderPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void THeaderPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int b = border();
    const int w = width(), h = height();
    // Paints from the outside in: the outer colour fills everything, and the later fills leave
    // only a ring of it as the border. The inner colour then does the same one border further in.
    if (m_outerWidth > 0)
        p.fillRect(rect(), m_outerColor);
    if (m_innerWidth > 0)
        p.fillRect(rect().adjusted(m_outerWidth, m_outerWidth, -m_outerWidth, -m_outerWidth), m_innerColor);
    p.fillRect(QRect(QPoint(b, b), QPoint(w - b - 1, b + m_headerHeight - 1)), m_headerColor);
    if (m_headerLineWidth > 0) {
        // The gap under the band shows the line colour.
        p.fillRect(QRect(b, b + m_headerHeight, w - 2 * b, m_headerLineWidth), m_headerLineColor);
    }
    p.fillRect(QRect(QPoint(b, b + m_headerHeight + m_headerLineWidth), QPoint(w - b - 1, h - b - 1)), m_mainColor);
    // A title of blanks alone draws nothing; any other is drawn as it stands, starting 6 pixels
    // inside the border.
    if (!m_title.trimmed().isEmpty()) {
        p.setFont(m_headerFont);
        p.setPen(m_headerFontColor);
        p.drawText(QRect(b + 6, b, w - 2 * b - 6, m_headerHeight), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    }
}
