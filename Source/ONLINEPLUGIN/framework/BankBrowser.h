#pragma once
// The embedded browser a bank driver works in. It goes only to the bank's own hosts over https (and,
// for tests, to 127.0.0.1 over http): every other navigation, frame source or new window is refused
// and logged without its query. A page's alerts and confirmations are shown to the user, except the
// harmless texts a driver lists in AutoAnswers, which are answered unseen; its prompts in an input box
// of the browser's own.
//
// A box runs until it is answered, and the run of the window below it waits for it (the page's script
// waits for the answer too). So the boxes end with the window: when the window the browser is in is
// hidden (its run ended, by the user or by a time-out), or the driver ends them itself before it says
// why its window ends, every box still open in that window gets its Cancel, the page's later boxes are
// answered Cancel unseen, and reads of the page return nothing at once, until the window is shown again.
#include "WebBrowserEx.h"
#include "WebDom.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TBankBrowser : public TWebBrowserEx
{
    Q_OBJECT
public:
    explicit TBankBrowser(QWidget *Parent = nullptr);
    ~TBankBrowser() override;

    QStringList AllowedHosts;
    bool AllowLoopbackHttp = false;
    bool IsAllowed(const QUrl &Url) const;
    // The engine's own page of a load that failed (the site could not be reached) is shown.
    bool ShowsLoadError();
    // Loads Url when it is allowed; false (and logged) when not.
    bool Navigate(const QString &Url);
    TWebDom &Dom() { return *m_dom; }

    // Texts of the page's boxes answered without showing them: true for OK, false for Cancel.
    QHash<QString, bool> AutoAnswers;
    // Shows a box of the page to the user; by default the plug-in's message box. Returns OK or not.
    std::function<bool(const QString &Text, bool Confirm)> AskUser;
    // Addresses refused, without their query.
    QStringList Refused;
    // Ends the boxes of the browser's window (see above).
    void EndPageBoxes();
    bool PageBoxesEnded() const { return m_boxesEnded; }
    // A box of the page is being shown now (its script waits for it).
    bool PageBoxOpen() const { return m_openBoxes > 0; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void refuse(const QUrl &Url);
    bool askPrompt(const QString &Text, const QString &Caption, QString &Value);
    QPointer<QWidget> m_window; // the window the browser was made in
    bool m_boxesEnded = false;
    int m_openBoxes = 0; // the page's boxes being shown now (its script waits for them)
    std::unique_ptr<TWebDom> m_dom;
};
