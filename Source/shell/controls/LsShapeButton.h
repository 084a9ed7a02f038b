#pragma once
// TLsShapeButton: a button drawn as its picture (the side bar's tabs). While the mouse is over a
// button that is not down it shows its hot picture and gives the former one back when the mouse
// leaves; the owner sets Down and the picture of a selected tab itself.
#include <QAbstractButton>
#include <QPixmap>

#include <functional>

class TLsShapeButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TLsShapeButton(QWidget *Parent = nullptr);

    // The picture drawn.
    QPixmap Bitmap() const { return m_bitmap; }
    void SetBitmap(const QPixmap &Picture);
    QPixmap HotPicture() const { return m_hot; }
    void SetHotPicture(const QPixmap &Picture) { m_hot = Picture; }
    QPixmap DownPicture() const { return m_down; }
    void SetDownPicture(const QPixmap &Picture) { m_down = Picture; }

    // Set by the owner: a down button keeps its picture while the mouse passes.
    bool Down = false;
    // The picture the owner restores when the button is no longer down.
    QPixmap NormalPicture;
    // The picture in force before the mouse entered.
    QPixmap SavedPicture;
    int Tag = 0;

    // Run after the button's own handling of the mouse entering and leaving.
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    // Only the opaque part of the picture takes clicks, so overlapping tabs hit the one drawn there.
    bool hitButton(const QPoint &Pos) const override;

private:
    QPixmap m_bitmap;
    QPixmap m_hot;
    QPixmap m_down;
};
