#pragma once
// A picture that acts as a button: its normal picture, a hot one while the pointer is over it and a
// down one while it is pressed. A sticky button (AllowDown) stays down after the press until it is
// set up again with SetDown(false).
#include "LsImage.h"

class TLsBmpButton : public TLsImage
{
    Q_OBJECT
public:
    explicit TLsBmpButton(QWidget *parent = nullptr);

    // The normal picture is Picture(); these two are copied on assignment.
    QPixmap HotPicture() const { return m_hot; }
    void SetHotPicture(const QPixmap &Picture);
    QPixmap DownPicture() const { return m_downPicture; }
    void SetDownPicture(const QPixmap &Picture);
    bool AllowDown() const { return m_allowDown; }
    void SetAllowDown(bool Value) { m_allowDown = Value; }

    bool Down() const { return m_down; }
    // Stores the down state when it changes; a sticky button then shows its down picture (down) or
    // its normal picture (up).
    void SetDown(bool Value);

signals:
    void clicked();
    // After the button's own handling of the pointer entering and leaving.
    void mouseEntered();
    void mouseLeft();

protected:
    QPixmap ShownPicture() const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Shown { Normal, Hot, Down };
    void Show(Shown State);

    QPixmap m_hot;
    QPixmap m_downPicture;
    bool m_allowDown = false;
    bool m_down = false;
    bool m_pressed = false;
    Shown m_shown = Shown::Normal;
};
