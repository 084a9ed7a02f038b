#pragma once
// Lets the window repaint and take its queued messages in the middle of long work, without acting
// on the user's clicks and keys meanwhile.
void ProcessPendingMessages();
