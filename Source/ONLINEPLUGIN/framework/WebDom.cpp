#include "WebDom.h"

#include "Pacing.h"
#include "WebBrowserEx.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

namespace {

const char *const Prelude = R"((function(){
var R = window.__lsDom; if (!R) { R = window.__lsDom = {n:[null], m:new Map()}; }
function h(x){ if (!x) return 0; var i = R.m.get(x); if (i === undefined) { i = R.n.length; R.n.push(x); R.m.set(x, i); } return i; }
function g(i){ return R.n[i] || null; }
function hs(l){ var o = []; if (l) for (var k = 0; k < l.length; k++) o.push(h(l[k])); return o; }
)";

QString js(const QString &Text)
{
    const QByteArray json = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString num(THtmlNode N) { return QString::number(N); }

} // namespace

QVariant TWebDom::Run(const QString &Body)
{
    if (!m_browser || !m_browser->EngineAvailable() || (PageHeld && PageHeld()))
        return {};
    struct State
    {
        bool Done = false;
        QVariant Value;
        QEventLoop Loop;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    m_browser->RunJavaScript(QString::fromLatin1(Prelude) + Body + QStringLiteral("\n})()"), TScriptWorld::Program,
                             [weak](const QVariant &Value) {
                                 if (auto s = weak.lock()) {
                                     s->Done = true;
                                     s->Value = Value;
                                     s->Loop.quit();
                                 }
                             });
    QTimer::singleShot(plugpace::Pacing().ScriptTimeout, &state->Loop, &QEventLoop::quit);
    if (!state->Done)
        state->Loop.exec();
    return state->Done ? state->Value : QVariant();
}

QList<THtmlNode> TWebDom::handles(const QVariant &Value)
{
    QList<THtmlNode> out;
    for (const QVariant &v : Value.toList())
        out.append(v.toLongLong());
    return out;
}

THtmlNode TWebDom::Document() { return Run(QStringLiteral("return h(document);")).toLongLong(); }

THtmlNode TWebDom::Body(THtmlNode Doc)
{
    return Run(QStringLiteral("var d = g(%1); return d && d.body ? h(d.body) : 0;").arg(num(Doc))).toLongLong();
}

QList<THtmlNode> TWebDom::ElementsByTag(THtmlNode Root, const QString &Tag)
{
    return handles(Run(QStringLiteral("var e = g(%1); return e && e.getElementsByTagName ? hs(e.getElementsByTagName(%2)) : [];")
                           .arg(num(Root), js(Tag))));
}

QList<THtmlNode> TWebDom::ElementsByName(THtmlNode Doc, const QString &Name)
{
    return handles(Run(QStringLiteral("var d = g(%1), N = %2, o = []; if (!d || !d.getElementsByTagName) return o;"
                                      "var a = d.getElementsByTagName('*');"
                                      "for (var k = 0; k < a.length; k++) { var n = a[k].getAttribute('name');"
                                      " if (n === N || (!n && a[k].id === N)) o.push(h(a[k])); } return o;")
                           .arg(num(Doc), js(Name))));
}

QList<THtmlNode> TWebDom::Rows(THtmlNode Table)
{
    return handles(Run(QStringLiteral("var t = g(%1); return t && t.rows ? hs(t.rows) : [];").arg(num(Table))));
}

QList<THtmlNode> TWebDom::Cells(THtmlNode Row)
{
    return handles(Run(QStringLiteral("var r = g(%1); return r && r.cells ? hs(r.cells) : [];").arg(num(Row))));
}

QList<THtmlNode> TWebDom::Options(THtmlNode Select)
{
    return handles(Run(QStringLiteral("var s = g(%1); return s && s.tagName === 'SELECT' ? hs(s.options) : [];").arg(num(Select))));
}

QString TWebDom::TagName(THtmlNode Node)
{
    return Run(QStringLiteral("var e = g(%1); return e && e.tagName ? e.tagName.toLowerCase() : '';").arg(num(Node))).toString();
}

QString TWebDom::Attribute(THtmlNode Node, const QString &Name)
{
    return Run(QStringLiteral("var e = g(%1); return e && e.getAttribute ? (e.getAttribute(%2) || '') : '';")
                   .arg(num(Node), js(Name)))
        .toString();
}

QString TWebDom::InnerText(THtmlNode Node)
{
    return Run(QStringLiteral("var e = g(%1); if (!e) return ''; if (e.nodeType === 9) e = e.body;"
                              "return e ? ((e.innerText !== undefined ? e.innerText : e.textContent) || '') : '';")
                   .arg(num(Node)))
        .toString();
}

QString TWebDom::InnerHtml(THtmlNode Node)
{
    return Run(QStringLiteral("var e = g(%1); if (e && e.nodeType === 9) e = e.body; return e ? (e.innerHTML || '') : '';")
                   .arg(num(Node)))
        .toString();
}

QString TWebDom::Value(THtmlNode Node)
{
    return Run(QStringLiteral("var e = g(%1); return e && e.value !== undefined ? String(e.value) : '';").arg(num(Node))).toString();
}

bool TWebDom::SetValue(THtmlNode Node, const QString &Value)
{
    return Run(QStringLiteral("var e = g(%1); if (!e || e.value === undefined) return false; e.value = %2; return true;")
                   .arg(num(Node), js(Value)))
        .toBool();
}

int TWebDom::SelectedIndex(THtmlNode Select)
{
    const QVariant v = Run(QStringLiteral("var s = g(%1); return s && s.tagName === 'SELECT' ? s.selectedIndex : -1;").arg(num(Select)));
    return v.isValid() ? v.toInt() : -1;
}

int TWebDom::DefaultSelectedIndex(THtmlNode Select)
{
    const QVariant v = Run(QStringLiteral("var s = g(%1); if (!s || s.tagName !== 'SELECT' || !s.options.length) return -1;"
                                          "for (var i = 0; i < s.options.length; i++) if (s.options[i].defaultSelected) return i;"
                                          "return 0;")
                               .arg(num(Select)));
    return v.isValid() ? v.toInt() : -1;
}

bool TWebDom::SetSelectedIndex(THtmlNode Select, int Index)
{
    return Run(QStringLiteral("var s = g(%1); if (!s || s.tagName !== 'SELECT' || %2 >= s.options.length) return false;"
                              "s.selectedIndex = %2; return true;")
                   .arg(num(Select))
                   .arg(Index))
        .toBool();
}

bool TWebDom::Invoke(THtmlNode Node, const QString &Method)
{
    // Handlers of the page live in the page's own script world: events reach them, properties do not.
    return Run(QStringLiteral("var e = g(%1), m = %2; if (!e) return false;"
                              "if (m.substring(0, 2) === 'on') { e.dispatchEvent(new Event(m.substring(2), {bubbles: true})); return true; }"
                              "if (typeof e[m] === 'function') { e[m](); return true; } return false;")
                   .arg(num(Node), js(Method)))
        .toBool();
}

bool TWebDom::Call(THtmlNode Node, const QString &Method, const QVariantList &Args)
{
    const QByteArray args = QJsonDocument(QJsonArray::fromVariantList(Args)).toJson(QJsonDocument::Compact);
    return Run(QStringLiteral("var e = g(%1), m = %2; if (!e || typeof e[m] !== 'function') return false;"
                              "e[m].apply(e, %3); return true;")
                   .arg(num(Node), js(Method), QString::fromUtf8(args)))
        .toBool();
}

QList<THtmlFrame> TWebDom::Frames(THtmlNode Doc)
{
    const QVariant v = Run(QStringLiteral("var d = g(%1), o = []; var w = d ? d.defaultView : null; if (!w) return o;"
                                          "for (var k = 0; k < w.frames.length; k++) { var n = '', x = 0;"
                                          " try { n = w.frames[k].name; x = h(w.frames[k].document); } catch (err) {}"
                                          " o.push([n, x]); } return o;")
                               .arg(num(Doc)));
    QList<THtmlFrame> out;
    for (const QVariant &f : v.toList()) {
        const QVariantList pair = f.toList();
        out.append(THtmlFrame{pair.value(0).toString(), pair.value(1).toLongLong()});
    }
    return out;
}

QRect TWebDom::Bounds(THtmlNode Node)
{
    const QVariantList v = Run(QStringLiteral("var e = g(%1); if (!e || !e.getBoundingClientRect) return [];"
                                              "var r = e.getBoundingClientRect(), x = r.left, y = r.top, w = e.ownerDocument.defaultView;"
                                              "while (w && w.frameElement) { var f = w.frameElement.getBoundingClientRect();"
                                              " x += f.left; y += f.top; w = w.parent; }"
                                              "return [x, y, r.width, r.height];")
                                   .arg(num(Node)))
                               .toList();
    if (v.size() != 4)
        return {};
    return QRect(qRound(v[0].toDouble()), qRound(v[1].toDouble()), qRound(v[2].toDouble()), qRound(v[3].toDouble()));
}

QImage TWebDom::Render(THtmlNode Node)
{
    // Drawn by the page itself: the picture as it was loaded, without a second request.
    const QString url = Run(QStringLiteral("var e = g(%1); if (!e || e.tagName !== 'IMG' || !e.complete) return '';"
                                           "var c = e.ownerDocument.createElement('canvas'); c.width = e.width; c.height = e.height;"
                                           "if (!c.width || !c.height) return '';"
                                           "try { c.getContext('2d').drawImage(e, 0, 0, c.width, c.height); return c.toDataURL('image/png'); }"
                                           "catch (err) { return ''; }")
                                .arg(num(Node)))
                            .toString();
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()), "PNG");
}
