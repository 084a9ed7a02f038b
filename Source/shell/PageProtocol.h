#pragma once
// The few calls of the page protocol that the page controller and its cache make on a page, in one
// place.
#include "ChildFormUnt.h"

#include "WindowMessages.h"

// Sends a message to the page and returns its answer (0 when it does not handle it).
inline qint64 SendPageMessage(TChildForm *Page, quint32 Msg, qint64 WParam = 0, qint64 LParam = 0)
{
    return win::SendMessageToWindow(Page, Msg, WParam, LParam);
}

// Queues a message for the page.
inline void PostPageMessage(TChildForm *Page, quint32 Msg, qint64 WParam = 0, qint64 LParam = 0)
{
    if (Page)
        win::PostMessageToWindow(Page, Msg, WParam, LParam);
}
