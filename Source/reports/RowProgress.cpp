/*
 * Gates the shared progress window by time: Show drops calls until DelayMs has passed, then spaces
 * moves by MoveMs, and Finish hides a window this object had shown.
 */
#include "RowProgress.h"

#include "ProgressUnit.h"

namespace reports {

TRowProgress::TRowProgress(const QString &Text, int Block) : m_text(Text), m_block(Block > 0 ? Block : 1)
{
    m_clock.start();
}

void TRowProgress::Finish()
{
    if (m_shown)
        HideProgress();
    m_shown = false;
}

void TRowProgress::Show(int Done, int Total)
{
    const qint64 now = m_clock.elapsed();
    if (m_shown ? now - m_movedAt < MoveMs : now < DelayMs)
        return;
    m_shown = true;
    m_movedAt = now;
    ShowProgress(Total > Done ? Total : Done + m_block, Done, m_text);
}

} // namespace reports
