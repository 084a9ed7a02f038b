#include "PopupOwners.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

namespace {

class TPopupOwners : public QObject
{
public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Close) && Watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(Watched);
            if (type == QEvent::Show)
                shown(widget);
            else
                gone(widget);
        }
        return false;
    }

private:
    struct TFollowed
    {
        QPointer<QWidget> popup;
        // The widget it was opened from; when that is only the one that had the keyboard (a cell's
        // editor, say, which may close while the popup is up), only its page or window counts.
        QPointer<QWidget> owner;
        bool ownerCounts;
        QMetaObject::Connection ownerDestroyed;
    };
    std::vector<TFollowed> m_followed;

    void shown(QWidget *Popup)
    {
        if (!Popup->isWindow() || Popup->windowType() != Qt::Popup)
            return;
        forgetClosed();
        for (const TFollowed &f : m_followed)
            if (f.popup == Popup)
                return;
        QWidget *owner = Popup->parentWidget();
        const bool ownerCounts = owner != nullptr;
        if (!owner) {
            QWidget *focus = QApplication::focusWidget();
            owner = focus && focus->window() != Popup ? focus : nullptr;
        }
        if (!owner)
            return;
        // Compared by address once the owner is gone: its guard is cleared before the signal.
        QPointer<QWidget> popup(Popup);
        const auto destroyed = connect(ownerCounts ? owner : owner->window(), &QObject::destroyed, this, [popup] {
            if (popup && popup->isVisible())
                popup->close();
        });
        m_followed.push_back({popup, QPointer<QWidget>(owner), ownerCounts, destroyed});
    }

    void gone(QWidget *Widget)
    {
        if (m_followed.empty())
            return;
        std::vector<QPointer<QWidget>> closing;
        for (const TFollowed &f : m_followed)
            if (f.popup && f.popup != Widget && f.popup->isVisible() && f.owner
                && ((f.ownerCounts && f.owner == Widget) || Widget->isAncestorOf(f.owner)))
                closing.push_back(f.popup);
        for (const QPointer<QWidget> &popup : closing)
            if (popup && popup->isVisible())
                popup->close();
        forgetClosed();
    }

    // Popups no longer shown are followed no longer.
    void forgetClosed()
    {
        for (auto it = m_followed.begin(); it != m_followed.end();) {
            if (it->popup && it->popup->isVisible() && it->owner) {
                ++it;
                continue;
            }
            disconnect(it->ownerDestroyed);
            it = m_followed.erase(it);
        }
    }
};

} // namespace

void FollowPopupOwners()
{
    // One watch per application object (it goes with it).
    static QPointer<TPopupOwners> owners;
    if (owners || !qApp)
        return;
    owners = new TPopupOwners;
    owners->setParent(qApp);
    qApp->installEventFilter(owners);
}

} // namespace ui
