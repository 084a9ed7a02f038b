#pragma once
// The limits of the local sockets through which other processes of this user post window messages
// (WindowMessages.h): a listening socket holds at most MaxConnections connections and drops one that
// has sent nothing for IdleTimeoutMs; a sender reuses its kept connection only within half that time,
// so the drop never meets a message on its way. Tests shorten them.
namespace win {

struct SocketLimits
{
    int IdleTimeoutMs = 60000;
    int MaxConnections = 32;
};

SocketLimits &socketLimits();

} // namespace win
