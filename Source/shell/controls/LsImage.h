#pragma once
// A picture control that draws its picture at its own size, stretched, proportionally scaled or
// centred like an ordinary image control, and that can tile its picture instead of stretching it:
// the skinned frames of pages and dialogs are made of these.
#include <QPixmap>
#include <QWidget>

class TLsImage : public QWidget
{
    Q_OBJECT
public:
    explicit TLsImage(QWidget *parent = nullptr);

    // The picture, copied on assignment. With AutoSize and a picture that has a size, the control
    // takes the picture's size.
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &Picture);

    bool Center() const { return m_center; }
    void SetCenter(bool Value);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool Value);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool Value);
    // Transparent: the colour of the picture's bottom-left pixel is not drawn.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    // With Stretch on, the picture is repeated from the top left instead of stretched.
    bool StretchIsTiled() const { return m_stretchIsTiled; }
    void SetStretchIsTiled(bool Value);

    // Where a non-tiled picture is drawn in the client area.
    QRect DestRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The picture on screen: the picture itself here; buttons show their other states.
    virtual QPixmap ShownPicture() const { return m_picture; }
    // The shown picture has changed: recompute the masked copy, the size, and repaint.
    void PictureChanged();

private:
    QPixmap m_picture;
    QPixmap m_drawn; // the shown picture with its transparent colour cut out
    bool m_center = false;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_transparent = false;
    bool m_autoSize = false;
    bool m_stretchIsTiled = false;
};
