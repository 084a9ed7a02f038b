#pragma once
// The progress of a report's read or build whose length is not known at its start. The shared
// progress window comes only once the work has run for a while: a page made in a moment shows no
// window, and is not painted half made (showing the window processes pending messages, which
// paints the page while its report is still empty).
#include <QElapsedTimer>
#include <QString>

namespace reports {

class TRowProgress
{
public:
    // Text is the window's text; every Block rows the window is shown or moved on.
    explicit TRowProgress(const QString &Text, int Block = 4096);
    // Hides the window when it was shown.
    ~TRowProgress() { Finish(); }
    TRowProgress(const TRowProgress &) = delete;
    TRowProgress &operator=(const TRowProgress &) = delete;

    // Done rows so far; Total is the count when known (else the window's bar runs one block ahead).
    void Step(int Done, int Total = -1)
    {
        if (Done % m_block == 0 && Done > 0)
            Show(Done, Total);
    }
    bool Shown() const { return m_shown; }
    // The work is done: the window goes when it was shown.
    void Finish();

    // How long work runs before the window comes.
    static constexpr int DelayMs = 300;
    // The least time between two moves of the shown window: each move repaints it and processes
    // pending messages, which on a large book's blocks of rows would cost more than it shows.
    static constexpr int MoveMs = 100;

private:
    void Show(int Done, int Total);

    QString m_text;
    int m_block;
    bool m_shown = false;
    qint64 m_movedAt = 0; // ms on m_clock of the last move
    QElapsedTimer m_clock;
};

} // namespace reports
