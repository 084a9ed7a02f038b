/*
 * Paints a header band with title, picture and menu button, and handles clicks on the last two.
 * Property changes end in changed(), which rebuilds the widget's mask and requests a repaint. The
 * positions are not stored: painting and mouse handling both compute them from the font, width,
 * menu and picture through the same methods, so a change to those methods moves the drawing and
 * its click area together.
 */
#include "MoneyPanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TMoneyPanel::TMoneyPanel(QWidget *parent) : QWidget(parent)
{
    resize(200, 200);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Generates the setters that skip an unchanged value. The type must have operator==; QPixmap has
// none, so SetPicture is written out and always refreshes.
#define LS_SETTER(Name, Member, Type)                                                                                  \
    void TMoneyPanel::Name(Type Value)                                                                                 \
    {                                                                                                                  \
        if (Member == Value)                                                                                           \
            return;                                                                                                    \
        Member = Value;                                                                                                \
        changed();                                                                                                     \
    }
LS_SETTER(SetTitle, m_title, const QString &)
LS_SETTER(SetHasRound, m_hasRound, bool)
LS_SETTER(SetHeaderColor, m_headerColor, const QColor &)
LS_SETTER(SetHeaderFontColor, m_headerFontColor, const QColor &)
LS_SETTER(SetMainColor, m_mainColor, const QColor &)
LS_SETTER(SetPictureAlign, m_pictureAlign, TPictureAlign)
LS_SETTER(SetPopUpBtnColor, m_btnColor, const QColor &)
LS_SETTER(SetPopUpBtnFontColor, m_btnFontColor, const QColor &)
LS_SETTER(SetPopUpBtnText, m_btnText, const QString &)
#undef LS_SETTER

void TMoneyPanel::SetPicture(const QPixmap &Value)
{
    m_picture = Value;
    changed();
}

void TMoneyPanel::SetHeadPopupMenu(QMenu *Menu)
{
    if (m_menu == Menu)
        return;
    m_menu = Menu; // a QPointer: cleared when the menu is freed
    changed();
}

void TMoneyPanel::changed()
{
    reshape();
    update();
}

int TMoneyPanel::HeaderHeight() const { return fontMetrics().boundingRect(QLatin1Char('0')).height() + 8; }

bool TMoneyPanel::HasButton() const { return m_menu && !m_menu->actions().isEmpty(); }

int TMoneyPanel::TitleLimit() const
{
    if (!m_menu)
        return width();
    // The 28 pixels are 6 before the text and 22 for the gap and arrow after it. With a width of
    // 200 and a text 24 wide, the button starts at 148.
    return width() - (fontMetrics().horizontalAdvance(m_btnText) + 28);
}

QRect TMoneyPanel::PictureRect() const
{
    if (m_picture.isNull())
        return {};
    // On the right the picture ends 2 pixels before the title limit: with a limit of 148 and a 16
    // pixel picture, x is 130.
    const int x = m_pictureAlign == TPictureAlign::paRight ? TitleLimit() - m_picture.width() - 2 : 6;
    return QRect(x, 2, m_picture.width(), m_picture.height());
}

QRect TMoneyPanel::ClientRect() const { return QRect(0, HeaderHeight(), width() - 1, height() - HeaderHeight()); }

void TMoneyPanel::reshape()
{
    // Only the top corners are round; the rightmost column below the band is cut off.
    const int hh = HeaderHeight();
    QPainterPath band;
    if (m_hasRound)
        band.addRoundedRect(QRectF(0, 0, width(), hh), 7.5, 7.5);
    else
        band.addRect(0, 0, width(), hh);
    QPainterPath body;
    // The body starts halfway up the band, so it fills in the band's rounded lower corners and
    // leaves only the upper ones round.
    body.addRect(0, hh / 2, width() - 1, height() - hh / 2);
    // The mask also decides which pixels receive the mouse.
    setMask(QRegion(band.united(body).toFillPolygon().toPolygon()));
}

void TMoneyPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask is in fixed pixels and would keep the old size otherwise.
    reshape();
}

void TMoneyPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int hh = HeaderHeight();
    const int w = width();
    // Covers every pixel first, as WA_OpaquePaintEvent requires; the header and button are painted
    // over it.
    p.fillRect(rect(), m_mainColor);
    p.fillRect(QRect(0, 0, w, hh), m_headerColor);
    const int limit = TitleLimit();
    if (!m_title.trimmed().isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(m_headerFontColor);
        // A left picture starts at 6, so one 16 pixels wide puts the title at 23.
        const int x = (!m_picture.isNull() && m_pictureAlign == TPictureAlign::paLeft) ? m_picture.width() + 1 + 6 : 6;
        // On a narrow panel the limit can lie left of x; the width then stays at 0.
        p.drawText(QRect(x, 0, std::max(0, limit - x), hh), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    }
    if (!m_picture.isNull())
        p.drawPixmap(PictureRect().topLeft(), m_picture);
    if (HasButton()) {
        p.fillRect(QRect(limit, 0, w - limit, hh), m_btnColor);
        if (m_btnColor != m_mainColor) {
            // The sum is taken on the packed colour, and the mask drops the alpha byte. The
            // default 0x94B294 gives 0xBDD7BD; a channel that overflows carries into its
            // neighbour.
            p.setPen(QColor::fromRgb((m_btnColor.rgb() + 0x292529) & 0xFFFFFF));
            p.drawLine(limit, 0, limit, hh - 1);
        }
        if (!m_btnText.trimmed().isEmpty()) {
            p.setFont(font());
            p.setPen(m_btnFontColor);
            p.drawText(QRect(limit + 6, 0, w - limit - 24, hh), Qt::AlignVCenter | Qt::AlignLeft, m_btnText);
        }
        const int y = hh / 2;
        const QPoint tri[3] = {QPoint(w - 18, y - 2), QPoint(w - 10, y - 2), QPoint(w - 14, y + 2)};
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPolygon(tri, 3);
    }
    // A button colour equal to the body colour selects the flat look: no separator beside the
    // button, but a black line under the band, with or without a menu.
    if (m_btnColor == m_mainColor) {
        p.setPen(Qt::black);
        p.drawLine(2, hh - 1, w - 4, hh - 1);
    }
}

void TMoneyPanel::mousePressEvent(QMouseEvent *event)
{
    // Presses with another button held go to the base class too.
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const int hh = HeaderHeight();
    const int limit = TitleLimit();
    if (HasButton() && pos.x() >= limit + 2 && pos.x() <= width() - 2 && pos.y() >= 2 && pos.y() <= hh - 2) {
        // Right-aligned under the button's band corner.
        const QPoint corner = mapToGlobal(QPoint(width() - 1, hh));
        // popup() returns at once, so the press is finished before a command is chosen.
        m_menu->popup(QPoint(corner.x() - m_menu->sizeHint().width(), corner.y()));
        return;
    }
    const QRect pic = PictureRect();
    if (!pic.isNull() && pos.x() >= pic.left() && pos.x() <= pic.left() + pic.width() && pos.y() >= 2
        && pos.y() <= pic.height() + 2) {
        if (OnImageClick)
            OnImageClick(this);
        // A press on the picture is consumed even when no handler is set.
        return;
    }
    QWidget::mousePressEvent(event);
}
