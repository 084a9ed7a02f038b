/*
 * Holds page navigation to an allow-list and keeps the page's boxes from outliving their window.
 * Navigate and the OnBeforeNavigate hook both ask IsAllowed, and refuse records what it turns
 * down. The box hooks count open boxes in m_openBoxes, while eventFilter sets and clears
 * m_boxesEnded as the host window is hidden and shown; PageHeld reports either state to the page
 * reader. AllowedHosts has to be filled before a bank page is loaded, as an empty list admits no
 * bank host.
 */
#include "BankBrowser.h"

#include "LogUtils.h"
#include "PluginMsg.h"

#include <QDialog>
#include <QEvent>
#include <QInputDialog>

TBankBrowser::TBankBrowser(QWidget *Parent) : TWebBrowserEx(Parent), m_dom(std::make_unique<TWebDom>(this))
{
    // While the page's script waits for one of its boxes it answers no read; after the window's end
    // nothing is read any more.
    m_dom->PageHeld = [this] { return m_openBoxes > 0 || m_boxesEnded; };
    // The window is taken once, here. Without a parent there is none to watch, and EndPageBoxes
    // falls back to window().
    if (Parent) {
        m_window = Parent->window();
        m_window->installEventFilter(this);
    }
    // Each run starts from a clean state: the cookies the bank sets in this run (its session) go
    // when the run ends.
    ForgetCookiesAtEnd();
    OnBeforeNavigate = [this](const QUrl &, const QUrl &Target, NavigationType, bool, bool &Cancel) {
        if (!IsAllowed(Target)) {
            Cancel = true;
            refuse(Target);
        }
    };
    OnShowMessage = [this](const QString &Text, const QString &Caption, quint32 Type, int &Result, bool &Handled) {
        Handled = true;
        const bool confirm = (Type & MbOkCancel) != 0;
        bool ok = true;
        // The page's text is trimmed before the lookup, so keys must have no outer blanks and must
        // match the whole text, case included.
        const auto known = AutoAnswers.constFind(Text.trimmed());
        // Tested first, so that the ended state overrides even a text listed in AutoAnswers.
        if (m_boxesEnded) {
            ok = false;
            pluglog::Log(QStringLiteral("page box after the window's end answered: Cancel"));
        } else if (known != AutoAnswers.constEnd()) {
            ok = *known;
            pluglog::Log(QStringLiteral("page box answered: ") + (ok ? QStringLiteral("OK") : QStringLiteral("Cancel")));
        } else {
            // A count rather than a flag, because a second box can open while the first still
            // runs.
            ++m_openBoxes;
            if (AskUser)
                ok = AskUser(Text, confirm);
            else
                ok = plugmsg::Show(this, Text, Caption, QMessageBox::Warning,
                                   confirm ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok)
                     == QMessageBox::Ok;
            --m_openBoxes;
        }
        // A plain alert has no Cancel to report: with ok false it still yields IdOk, and only a
        // confirmation yields IdCancel.
        Result = ok || !confirm ? IdOk : IdCancel;
    };
    OnShowPrompt = [this](const QString &Text, const QString &Caption, QString &Value, bool &Ok, bool &Handled) {
        Handled = true;
        if (m_boxesEnded) {
            pluglog::Log(QStringLiteral("page prompt after the window's end answered: Cancel"));
            Ok = false;
            return;
        }
        ++m_openBoxes;
        Ok = askPrompt(Text, Caption, Value);
        --m_openBoxes;
    };
}

bool TBankBrowser::askPrompt(const QString &Text, const QString &Caption, QString &Value)
{
    // On the heap and watched: the window, and this browser with it, may go while the box runs.
    QPointer<QInputDialog> box = new QInputDialog(this);
    box->setWindowTitle(Caption);
    box->setLabelText(Text);
    box->setTextValue(Value);
    box->setOkButtonText(QStringLiteral("确定"));
    box->setCancelButtonText(QStringLiteral("取消"));
    // The pointer is tested after exec, when the box may be gone; Value keeps its old text unless
    // the box was accepted.
    const bool ok = box->exec() == QDialog::Accepted && box;
    if (!box)
        return false;
    if (ok)
        Value = box->textValue();
    delete box.data();
    return ok;
}

void TBankBrowser::EndPageBoxes()
{
    // Set before any box is rejected, so that a box the resumed script opens next is answered at
    // once instead of shown.
    m_boxesEnded = true;
    QWidget *win = m_window ? m_window.data() : window();
    // Each box's run returns when the runs above it have; the topmost goes first.
    const QList<QDialog *> open = win->findChildren<QDialog *>();
    // findChildren does not return win itself, so a dialog that hosts the browser is not rejected
    // here. Dialogs embedded in a page or already hidden are passed over.
    for (qsizetype i = open.size() - 1; i >= 0; --i)
        if (QDialog *box = open[i]; box->isWindow() && box->isVisible()) {
            pluglog::Log(QStringLiteral("box closed with its window: ") + QLatin1String(box->metaObject()->className()));
            box->reject();
        }
}

bool TBankBrowser::eventFilter(QObject *Watched, QEvent *Event)
{
    // Spontaneous events come from the window system, such as on minimising; only a hide or show
    // made by the program itself counts.
    if (Watched == m_window && !Event->spontaneous()) {
        if (Event->type() == QEvent::Hide)
            EndPageBoxes();
        else if (Event->type() == QEvent::Show)
            m_boxesEnded = false;
    }
    return TWebBrowserEx::eventFilter(Watched, Event);
}

TBankBrowser::~TBankBrowser() = default;

bool TBankBrowser::IsAllowed(const QUrl &Url) const
{
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("about"))
        return Url.path() == QLatin1String("blank") || Url.path() == QLatin1String("srcdoc");
    const QString host = Url.host().toLower();
    if (scheme == QLatin1String("http"))
        return AllowLoopbackHttp && host == QLatin1String("127.0.0.1");
    if (scheme != QLatin1String("https"))
        return false;
    if (AllowLoopbackHttp && host == QLatin1String("127.0.0.1"))
        return true;
    for (const QString &allowed : AllowedHosts) {
        const QString a = allowed.toLower();
        if (host == a || host.endsWith(QLatin1Char('.') + a))
            return true;
    }
    return false;
}

bool TBankBrowser::ShowsLoadError()
{
    // The engine's error page names the network error ("net::ERR_CONNECTION_REFUSED" and the like).
    if (IsLoading() || !HasDocument())
        return false;
    const THtmlNode doc = m_dom->Document();
    const THtmlNode body = doc ? m_dom->Body(doc) : 0;
    return body && m_dom->InnerText(body).contains(QStringLiteral("ERR_"));
}

bool TBankBrowser::Navigate(const QString &Url)
{
    const QUrl url(Url);
    if (!IsAllowed(url)) {
        refuse(url);
        return false;
    }
    NavigateUrl(Url);
    // True means that the load was requested, not that the page has arrived.
    return true;
}

void TBankBrowser::refuse(const QUrl &Url)
{
    // Query, fragment and user info are cut before the address is kept or logged; Refused holds
    // all of the rest, the log at most 200 characters.
    const QString shown = Url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    Refused.append(shown);
    pluglog::Log(QStringLiteral("navigation refused: ") + shown.left(200));
}
