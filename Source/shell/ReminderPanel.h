#pragma once
// The status bar's panel "近期提醒" (RzGlyphStatus2): its dot and caption blink while new reminders
// wait. A blink changes only what the panel draws: the panel repaints its own rectangle, its size and
// the status bar's layout stay as they are. At rest (no pointer over it, not pressed) each of its looks
// is drawn once into a picture that later blinks only copy.
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QToolButton>

class TReminderPanel : public QToolButton
{
    Q_OBJECT
public:
    explicit TReminderPanel(QWidget *Parent = nullptr);

    // Shows the status picture Image (StatusGlyph) with the caption in Colour.
    void SetLook(int Image, const QColor &Colour);
    int Image() const { return m_image; }
    QColor CaptionColour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    int m_image = 10;
    QColor m_colour;
    QHash<quint64, QPixmap> m_looks; // the resting looks drawn so far, by picture and colour
};
