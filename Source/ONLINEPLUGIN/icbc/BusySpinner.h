#pragma once
// The window's sign that the bank is being worked: a ring of spokes, painted, that turns while it
// plays and stands still (its resting frame) otherwise.
#include <QTimer>
#include <QWidget>

class TBusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit TBusySpinner(QWidget *Parent = nullptr);

    void Play();
    void Stop();
    bool Playing() const { return m_timer.isActive(); }
    // The spoke drawn brightest (0 to Spokes - 1).
    int Frame() const { return m_frame; }
    static constexpr int Spokes = 12;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
