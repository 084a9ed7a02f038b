#pragma once
// The status bar's panel "近期提醒" (RzGlyphStatus2): its dot and caption blink while new reminders
// wait. A blink changes only what the panel draws: the panel repaints its own rectangle, its size and
// the status bar's layout stay as they are.
#include <QColor>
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

private:
    int m_image = 10;
    QColor m_colour;
};
