/*
 * Gives pages a widget base with default answers and plain public state, and turns the
 * window-message event into a virtual call whose answer travels back inside the event.
 */
#pragma once
// TEMPORARY stand-in of the page base until the page base lands; replaced by it at the merge.
#include "BusinessUT.h"
#include "WindowMessages.h"

#include <QPointer>
#include <QWidget>

class TChildForm : public QWidget
{
    Q_OBJECT
public:
    explicit TChildForm(QWidget *parent = nullptr) : QWidget(parent) {}
    virtual bool GetCanPrint() { return false; }
    // Only the answer 1 refuses; a page that leaves WindowMessage as it is answers 0 and may
    // close.
    virtual bool GetCanClose() { return win::SendMessageToWindow(this, 0x1410) != 1; }
    virtual int GetPage() { return 0; }
    virtual void SetPage(int) {}
    // Records the change count the page is now up to date with; an override has to keep this stamp
    // current itself.
    virtual void RefreshData() { DataStamp = DataChangeCount; }
    virtual QString GetTitle() = 0;
    virtual void ApplyTheme() {}
    virtual qint64 WindowMessage(quint32, qint64, qint64) { return 0; }
    void PlaceCaptionButtons() {}

    bool RegisterPage = false;
    bool ReportPage = false;
    bool FixedPage = false;
    bool ResidentPage = false;
    // Becomes null by itself when the owner is destroyed.
    QPointer<QObject> OwnerWnd;
    int PageIndex = 0;
    int PageId = 0;
    qint32 DataStamp = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == win::WindowMessageEvent::Type()) {
            auto *m = static_cast<win::WindowMessageEvent *>(e);
            m->setResult(WindowMessage(m->msg(), m->wParam(), m->lParam()));
            return true;
        }
        return QWidget::event(e);
    }
};
