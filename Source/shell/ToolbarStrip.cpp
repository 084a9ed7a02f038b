/*
 * Lays out a row of toolbar controls and decides which of them show. ApplyToolbarArrangement runs
 * first: it records the form's own order, sizes the controls, applies a stored arrangement text
 * and puts the overflow and customize buttons at the end. FitToolbar then hides what the width
 * cannot hold, and does nothing until that record exists. Both work through the tag on each
 * control, which tells a control hidden by choice from one hidden for lack of room, and then call
 * Realign. The two icon-drawing functions are independent of the strip.
 */
#include "ToolbarStrip.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolButton>
#include <QVariant>

namespace {
const char *const TagProperty = "ToolbarTag";
constexpr int SpacerWidth = 8;
} // namespace

TToolbarStrip::TToolbarStrip(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("RzToolbar")); }

void TToolbarStrip::AddControl(QWidget *Control)
{
    Control->setParent(this);
    m_controls.append(Control);
}

QWidget *TToolbarStrip::Control(const QString &Name) const
{
    for (QWidget *c : m_controls)
        if (c->objectName() == Name)
            return c;
    return nullptr;
}

void TToolbarStrip::MoveControl(QWidget *Control, int Position)
{
    const qsizetype from = m_controls.indexOf(Control);
    if (from < 0)
        return;
    // A found control means the list is not empty, so the clamp range is valid. Only the list
    // changes; nothing moves on screen until Realign.
    m_controls.move(from, std::clamp<qsizetype>(Position, 0, m_controls.size() - 1));
}

int TToolbarStrip::Tag(const QWidget *Control) { return Control->property(TagProperty).toInt(); }

void TToolbarStrip::SetTag(QWidget *Control, int Tag) { Control->setProperty(TagProperty, Tag); }

void TToolbarStrip::SetShowCaptions(bool Value)
{
    // Must be stored first, since ButtonSize reads it.
    m_showCaptions = Value;
    const QSize size = ButtonSize();
    for (QWidget *c : m_controls) {
        if (auto *button = qobject_cast<QToolButton *>(c)) {
            button->setToolButtonStyle(Value ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            button->setFixedSize(size);
        } else {
            c->setFixedSize(SpacerWidth, size.height());
        }
    }
    Realign();
}

QSize TToolbarStrip::ButtonSize() const { return m_showCaptions ? QSize(60, 50) : QSize(40, 40); }

void TToolbarStrip::Realign()
{
    int x = 0;
    for (QWidget *c : m_controls) {
        // isHidden is true only for controls hidden themselves; isVisible would also be false
        // while the window is not shown yet, and the controls would all be skipped.
        if (c->isHidden())
            continue;
        c->move(x, 0);
        x += c->width();
    }
}

void TToolbarStrip::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize();
}

// Only TagUserHidden writes 0. A button hidden for lack of room writes 1, so saving from a narrow
// window does not turn that into the user's choice.
QString SerializeToolbar(const TToolbarStrip &Toolbar)
{
    QString text;
    for (const QWidget *c : Toolbar.Controls())
        text += c->objectName() + QLatin1Char('|') + (TToolbarStrip::Tag(c) == TagUserHidden ? QLatin1Char('0') : QLatin1Char('1'))
                + QLatin1Char(',');
    return text;
}

QString &DefaultToolbarArrangement()
{
    static QString text;
    return text;
}

void ApplyToolbarArrangement(TToolbarStrip &Toolbar, const QString &Settings, bool ShowLabel)
{
    // 1. Controls hidden on the form count as hidden by the user.
    for (QWidget *c : Toolbar.Controls())
        if (TToolbarStrip::Tag(c) != TagNever)
            TToolbarStrip::SetTag(c, c->isHidden() ? TagUserHidden : TagShown);
    // 2.
    if (DefaultToolbarArrangement().isEmpty())
        DefaultToolbarArrangement() = SerializeToolbar(Toolbar);
    // 3.
    Toolbar.SetShowCaptions(ShowLabel);
    if (QWidget *panel = Toolbar.parentWidget())
        panel->setFixedHeight(Toolbar.ButtonSize().height() + 2);
    // 4.
    if (Settings != QLatin1String("DEFAULT")) {
        // The position advances only for names that match a control, so unlisted controls end up
        // after the listed ones. With controls A, B, C the text "C|1,A|0," gives C, A, B, with A
        // hidden.
        int position = 0;
        const QStringList entries = Settings.split(QRegularExpression(QStringLiteral("[, ]")));
        for (const QString &entry : entries) {
            const qsizetype bar = entry.indexOf(QLatin1Char('|'));
            // An entry without a bar serves as both name and state, so unless it reads "1" its
            // control is hidden. The empty piece after the last comma is skipped below.
            const QString name = bar < 0 ? entry : entry.left(bar);
            const QString shown = bar < 0 ? entry : entry.mid(bar + 1);
            if (name.isEmpty())
                continue;
            QWidget *c = Toolbar.Control(name);
            if (!c)
                continue;
            if (shown == QLatin1String("1")) {
                if (TToolbarStrip::Tag(c) != TagNever) {
                    c->setVisible(true);
                    TToolbarStrip::SetTag(c, TagShown);
                }
            } else {
                c->setVisible(false);
                TToolbarStrip::SetTag(c, TagUserHidden);
            }
            Toolbar.MoveControl(c, position++);
        }
    }
    // 5.
    const int last = int(Toolbar.Controls().size()) - 1;
    // RzTBMore has to move first. Done the other way round, taking it from further left would
    // shift RzTBCustomize to third-last.
    if (QWidget *more = Toolbar.Control(QStringLiteral("RzTBMore")))
        Toolbar.MoveControl(more, last);
    if (QWidget *customize = Toolbar.Control(QStringLiteral("RzTBCustomize")))
        Toolbar.MoveControl(customize, last - 1);
    Toolbar.Realign();
}

// Takes the controls before the last one in order and adds up widths until the sum passes the
// strip's width. At width 200 with 60-wide buttons the sums are 60, 120, 180, 240: the fourth does
// not fit, and the third is given up too, so the overflow button has its place at 120.
void FitToolbar(TToolbarStrip &Toolbar)
{
    // 1.
    if (DefaultToolbarArrangement().isEmpty())
        return;
    const QList<QWidget *> controls = Toolbar.Controls();
    if (controls.isEmpty())
        return;
    // 2.
    bool overflow = false;
    QWidget *lastFit = nullptr;
    int edge = 0;
    for (qsizetype i = 0; i + 1 < controls.size(); ++i) {
        QWidget *c = controls.at(i);
        const int tag = TToolbarStrip::Tag(c);
        if (tag == TagUserHidden)
            continue;
        if (overflow) {
            c->setVisible(false);
            TToolbarStrip::SetTag(c, TagNoRoom);
            continue;
        }
        // Controls hidden earlier for lack of room are shown again before they are measured, so
        // widening the window brings them back.
        if (tag != TagNever) {
            TToolbarStrip::SetTag(c, TagShown);
            c->setVisible(true);
        }
        if (!c->isHidden())
            edge += c->width();
        if (Toolbar.width() < edge) {
            c->setVisible(false);
            TToolbarStrip::SetTag(c, TagNoRoom);
            overflow = true;
        } else {
            lastFit = c;
        }
    }
    // 3.
    QWidget *more = controls.last();
    if (overflow && lastFit != controls.value(controls.size() - 2)) {
        if (lastFit) {
            lastFit->setVisible(false);
            TToolbarStrip::SetTag(lastFit, TagNoRoom);
        }
        more->setVisible(true);
        TToolbarStrip::SetTag(more, TagShown);
    } else {
        more->setVisible(false);
        TToolbarStrip::SetTag(more, TagUserHidden);
    }
    Toolbar.Realign();
}

QIcon MakeGlyph(const QString &Text, const QColor &Colour, bool Lit)
{
    // The blinking buttons ask for the same two pictures twice a second: each is drawn once.
    static QHash<QString, QIcon> drawn;
    // Only the first character is drawn, so only that goes into the key: texts that start alike
    // share a picture for the same colour and state.
    const QString key = QStringLiteral("%1|%2|%3").arg(Text.left(1)).arg(Colour.rgba()).arg(int(Lit));
    if (const auto hit = drawn.constFind(key); hit != drawn.constEnd())
        return *hit;
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    const QColor fill = Lit ? Colour.lighter(150) : Colour;
    QLinearGradient gradient(0, 0, 0, 32);
    gradient.setColorAt(0, fill.lighter(125));
    gradient.setColorAt(1, fill);
    p.fillPath(tile, gradient);
    p.setPen(QPen(fill.darker(140), 1));
    p.drawPath(tile);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Lit ? QColor(Qt::yellow) : QColor(Qt::white));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, Text.left(1));
    p.end();
    return *drawn.insert(key, QIcon(picture));
}

QIcon StatusGlyph(int Image)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Any value but 11 gives the blue dot.
    p.setBrush(Image == 11 ? QColor(0xE0, 0x40, 0x30) : QColor(0x3A, 0x6E, 0xA5));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.end();
    return QIcon(picture);
}
