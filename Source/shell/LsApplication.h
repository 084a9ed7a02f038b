#pragma once
// The application object of the main program. An error that escapes an event handler would end the
// program inside Qt's event delivery; here it is logged to the error log and its message shown in a
// warning box, and the program goes on.
#include <QApplication>

class TLsApplication : public QApplication
{
    Q_OBJECT
public:
    TLsApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *e) override;
};

// Delivers e to receiver through the application's own delivery; whatever escapes is reported by
// ReportUnexpectedError and the event counts as not handled.
bool NotifyGuarded(QObject *receiver, QEvent *e);

// Inside a catch block: logs the exception being handled (with Where as the debugging details) and
// shows its message in a warning box. A second error while the box is up is only logged.
void ReportUnexpectedError(const QString &Where);
