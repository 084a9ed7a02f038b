#pragma once
// TBalloonHintWindow: a tip with a title and a text pointing at a control of a form, shown only while
// the form is the active window and hidden again after a given time.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

class TBalloonHintWindow : public QObject
{
    Q_OBJECT
public:
    TBalloonHintWindow(QWidget *Owner, int ToolId);
    ~TBalloonHintWindow() override;

    // The tip's window, made on first use.
    QWidget *TipHandle();
    // Points the tip at Rect of Target (in Target's co-ordinates) with Title and Text.
    void SetTip(QWidget *Target, const QRect &Rect, const QString &Title, const QString &Text);
    void Show();
    void Hide();
    void ShowFor(int Milliseconds);
    bool Shown() const { return m_shown; }
    int ToolId() const { return m_toolId; }
    QTimer *HideTimer() { return &m_timer; }

private:
    QPointer<QWidget> m_owner;
    int m_toolId;
    bool m_shown = false;
    QPointer<QWidget> m_target;
    QRect m_rect;
    QPointer<QWidget> m_tip; // a child of the form: gone when the form is
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QTimer m_timer;
};
