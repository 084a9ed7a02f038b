// A stand-in server's answer body sent a byte at a time, for pages that trickle.
#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testenv {

// Sends Body from byte From on, one byte every Ms, counting each in Count; closes the connection at
// the end when Close is set.
inline void dripRest(QTcpSocket *Socket, const QByteArray &Body, qsizetype From, int Ms, int &Count, bool Close)
{
    auto *drip = new QTimer(Socket);
    auto sent = std::make_shared<qsizetype>(qMin(From, Body.size()));
    QObject::connect(drip, &QTimer::timeout, Socket, [Socket, drip, sent, Body, &Count, Close] {
        if (*sent >= Body.size()) {
            drip->stop();
            if (Close)
                Socket->disconnectFromHost();
            return;
        }
        Socket->write(Body.mid((*sent)++, 1));
        ++Count;
    });
    drip->start(Ms);
}

} // namespace testenv
