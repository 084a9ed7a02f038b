/*
 * Works the bank's pages by sending JavaScript to the embedded browser. Frame operations find
 * their window by name inside the script, with addresses, function names and arguments written in
 * as JSON literals, and pass the text to run(). That either sends it and returns at once, or waits
 * in a nested event loop for the answer.
 */
#include "WebBankPage.h"

#include "BankBrowser.h"
#include "Pacing.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

namespace {

// QJsonDocument takes an array or object, so the value goes into a one-element array and the
// brackets are cut off: ["a"] becomes "a", quotes and escapes included.
QString json(const QVariant &Value)
{
    const QByteArray text = QJsonDocument(QJsonArray::fromVariantList({Value})).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// The window of the frame named Frame (the top window for ""), found depth first.
QString windowOf(const QString &Frame)
{
    if (Frame.isEmpty())
        return QStringLiteral("window");
    return QStringLiteral("(function f(w,n){try{for(var i=0;i<w.frames.length;i++){var c=w.frames[i];"
                          "if(c.name&&c.name.toLowerCase()==n)return c;var d=f(c,n);if(d)return d;}}catch(e){}return null;})"
                          "(window,%1)")
        .arg(json(Frame.toLower()));
}

} // namespace

IHtmlDom &TWebBankPage::Dom() { return m_browser->Dom(); }

bool TWebBankPage::Busy() { return !m_browser || m_browser->IsLoading(); }

QString TWebBankPage::Location() { return m_browser ? m_browser->url().toString() : QString(); }

QVariant TWebBankPage::run(const QString &Script, bool Wait)
{
    if (!m_browser || !m_browser->EngineAvailable())
        return {};
    if (!Wait) {
        m_browser->RunJavaScript(Script);
        return {};
    }
    struct State
    {
        bool Done = false;
        QVariant Value;
        QEventLoop Loop;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    // The callback holds the state weakly: an answer that comes after the wait timed out finds it
    // gone and does nothing.
    m_browser->RunJavaScript(Script, [weak](const QVariant &Value) {
        if (auto s = weak.lock()) {
            s->Done = true;
            s->Value = Value;
            s->Loop.quit();
        }
    });
    QTimer::singleShot(plugpace::Pacing().ScriptTimeout, &state->Loop, &QEventLoop::quit);
    // The answer may already have come during the call; entering the loop then would wait for the
    // timeout.
    if (!state->Done)
        state->Loop.exec();
    return state->Done ? state->Value : QVariant();
}

bool TWebBankPage::NavigateFrame(const QString &Frame, const QString &Url)
{
    if (Frame.isEmpty())
        return m_browser && m_browser->Navigate(Url);
    // The browser's own rule still decides whether the frame may go there.
    run(QStringLiteral("(function(){var w=%1;if(w)w.location.href=%2;})()").arg(windowOf(Frame), json(Url)), false);
    // For a named frame true means the script was sent, not that the frame was found.
    return true;
}

void TWebBankPage::RunScript(const QString &Frame, const QString &Script)
{
    run(QStringLiteral("(function(){var w=%1;if(w)w.eval(%2);})()").arg(windowOf(Frame), json(Script)), false);
}

bool TWebBankPage::CallFunction(const QString &Frame, const QString &Name, const QVariantList &Args, QVariant &Result)
{
    QStringList args;
    for (const QVariant &a : Args)
        args.append(json(a));
    const QVariant answer =
        run(QStringLiteral("(function(){var w=%1;if(!w||typeof w[%2]!=='function')return {ok:false};"
                           "try{return {ok:true,v:w[%2](%3)};}catch(e){return {ok:false};}})()")
                .arg(windowOf(Frame), json(Name), args.join(QLatin1Char(','))),
            true);
    // The ok flag tells a function that returned nothing from one that is missing or threw; Result
    // is left untouched on failure.
    const QVariantMap map = answer.toMap();
    if (!map.value(QStringLiteral("ok")).toBool())
        return false;
    Result = map.value(QStringLiteral("v"));
    return true;
}
