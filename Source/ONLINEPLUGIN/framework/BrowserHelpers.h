#pragma once
// Page automation the bank drivers share: frames, drop-down lists and inputs by name, the picture of
// an image element, typing into the focused element, retrying a check until a page is ready, and
// walking a result that spans several pages. Intervals come from plugpace::Pacing().
#include "HtmlDom.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// The document of the first frame (depth first, frames in order) named Name ignoring case; 0 when none.
THtmlNode FindFrameByName(IHtmlDom &Dom, THtmlNode Doc, const QString &Name);
// The selected option's text of the drop-down list Name into Text; false (Text unchanged) when none.
bool GetSelectText(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, QString &Text);
bool GetSelectOptions(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, QStringList &Texts, QStringList &Values);
// Selects the first option whose trimmed text is Text (ignoring case) and fires the list's change event.
bool SelectOptionByText(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const QString &Text);
// Sets the value of the first text or password input named Name.
bool FillInput(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const QString &Text);
bool CaptureImage(IHtmlDom &Dom, THtmlNode Image, QImage &Picture);
// Calls the element's method Name with Args in order (integers, Booleans, characters, numbers, texts);
// raises EHtmlParseException "type not supported!" for any other kind of argument. False when the
// element has no such method.
bool InvokeDispatch(IHtmlDom &Dom, THtmlNode Element, const QString &Name, const QVariantList &Args = {});
// Focuses Element and types Text into it as key events sent to Target (the browser's input widget).
// Runs one at a time: a second call waits until the first has ended. The text is never logged.
void TypeIntoElement(QWidget *Target, IHtmlDom &Dom, THtmlNode Element, const QString &Text);

// Calls Check every CheckInterval until it returns true (an exception counts as done); after CheckTries
// failed tries, or once the time they take (and one script time-out) has passed, calls OnTimeout, even
// while a check still runs (that check's answer then counts no more). Owner going away ends the calls.
void CallUntilDone(QObject *Owner, std::function<bool()> Check, std::function<void()> OnTimeout);
// Ends every pending call of Owner.
void FreePendingCalls(QObject *Owner);
int PendingCallCount();

class TMultiPageParseHelper : public QObject
{
    Q_OBJECT
public:
    explicit TMultiPageParseHelper(QObject *Parent = nullptr);

    void Start(IHtmlDom *Dom);
    bool Running() const { return m_timer.isActive(); }

    int PageNo = 0;
    bool SkipSamePage = true;
    QString LastPageText;

    std::function<bool()> OnGetPageOK;
    std::function<void(int PageNo)> OnParsePage;
    std::function<bool()> OnGetIsLastPage;
    std::function<void()> OnNextPage;
    std::function<void()> OnDone;
    // A page step that failed for good (EHtmlParseException, or a next page that keeps failing).
    std::function<void(const QString &Message)> OnError;
    // Any other exception of a step: reported here, and the step is tried again on the next tick.
    std::function<void(const QString &Message)> OnException;
    // No page was read for WaitLimit ms (a page that never comes ready): the reading ends. Also while
    // a step still waits for the page (a box the page opened over that wait holds it): the step's
    // answer then counts no more.
    std::function<void()> OnTimeout;
    // By default the pacing's PageWaitLimit.
    int WaitLimit = 0;

protected:
    virtual bool GetPageOK();
    virtual void ParsePage();
    virtual bool GetIsLastPage();
    virtual void NextPage();
    virtual void Done();

private:
    void tick();
    void deadline();
    qint64 waitLimit() const;
    QTimer m_timer;
    QTimer m_deadline;      // runs out WaitLimit after the reading last got on
    bool m_inTick = false;
    bool m_abandoned = false; // the deadline ended the reading under a running step
    IHtmlDom *m_dom = nullptr;
    qint64 m_waitingSince = 0; // when the reading last got on, by the monotonic clock
};
