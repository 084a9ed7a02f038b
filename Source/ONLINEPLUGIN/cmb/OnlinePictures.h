#pragma once
// The pictures of the online window, drawn rather than shipped: the banner along its top and the
// animation `amFlag` that runs while the window talks to the bank (a packet travelling from the
// computer to the bank under a closed lock).
#include <QLabel>
#include <QPixmap>

class QTimer;

namespace cmb {

QPixmap BannerPicture(const QSize &Size);
// Frame Index (0 to FlagFrameCount - 1) of the animation.
QPixmap FlagFrame(int Index, const QSize &Size);
constexpr int FlagFrameCount = 25;

} // namespace cmb

class TFlagAnimation : public QLabel
{
    Q_OBJECT
public:
    explicit TFlagAnimation(QWidget *Parent = nullptr);

    void Play();
    void Stop();
    bool Playing() const;
    int Frame() const { return m_frame; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void showFrame(int Index);
    QTimer *m_timer;
    int m_frame = 0;
};
