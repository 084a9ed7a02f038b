/*
 * Runs one update at a time and keeps the dialog responsive while it does. RzButtonUpdateClick
 * locks the controls, calls the subclass's RunSteps and unlocks them; the steps get replies from
 * Fetch and report through LogLine and SetProgress. m_running blocks a second start and closing,
 * while m_aborted carries the user's abort to code that asks PumpAborted or comes back from a
 * request. Pending events are handled in the middle of a run, so the click and close handlers can
 * be entered while RunSteps is still on the stack.
 */
#include "UpdateFrame.h"

#include "ErrProcess.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace market {

namespace {

// Replies larger than this are dropped as a failed request.
constexpr qint64 MaxReplyBytes = 64 * 1024 * 1024;

} // namespace

QString DashLine() { return QString(64, QLatin1Char('-')); }

QString EncodingRefusedLine() { return QStringLiteral("服务器返回的数据编码不正确，数据没有保存"); }

QString DateRefusedLine(const QString &DateText)
{
    return QStringLiteral("服务器返回的日期（%1）不正确，数据没有保存").arg(DateText);
}

TUpdateFrameFm::TUpdateFrameFm(QWidget *parent) : TDialogForm(parent)
{
    QWidget *panel = ClientPanel();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 4);
    m_options = new QGroupBox(QStringLiteral(" 选项 "), panel);
    layout->addWidget(m_options);

    auto *info = new QGroupBox(QStringLiteral(" 信息 "), panel);
    auto *infoLayout = new QVBoxLayout(info);
    RzMemo = new QPlainTextEdit(info);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setReadOnly(true);
    infoLayout->addWidget(RzMemo);
    layout->addWidget(info, 1);

    RzProgressBar = new QProgressBar(panel);
    RzProgressBar->setObjectName(QStringLiteral("RzProgressBar"));
    RzProgressBar->setRange(0, 100);
    RzProgressBar->hide();
    layout->addWidget(RzProgressBar);

    auto *buttons = new QHBoxLayout;
    // Buttons join the row in the order of the calls; the stretch added after the help button
    // pushes the other three to the right.
    auto button = [panel, buttons](const char *Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, panel);
        b->setObjectName(QString::fromLatin1(Name));
        buttons->addWidget(b);
        return b;
    };
    RzButtonHelp = button("RzButtonHelp", QStringLiteral("帮助"));
    buttons->addStretch(1);
    RzButtonUpdate = button("RzButtonUpdate", QStringLiteral("更新"));
    RzButtonAbort = button("RzButtonAbort", QStringLiteral("中止"));
    RzButtonQuit = button("RzButtonQuit", QStringLiteral("关闭"));
    RzButtonAbort->setEnabled(false);
    layout->addLayout(buttons);
    RzStatusBar = new QStatusBar(panel);
    RzStatusBar->setObjectName(QStringLiteral("RzStatusBar"));
    RzStatusBar->setSizeGripEnabled(false);
    layout->addWidget(RzStatusBar);

    // LogLine, SetProgress and ShowProgress do nothing while their pointer is null, so these are
    // set before the frame is used.
    ProgressBar = RzProgressBar;
    UpdateButton = RzButtonUpdate;
    AbortButton = RzButtonAbort;
    LogMemo = RzMemo;

    connect(RzButtonUpdate, &QPushButton::clicked, this, [this] { RzButtonUpdateClick(RzButtonUpdate); });
    connect(RzButtonAbort, &QPushButton::clicked, this, [this] { RzButtonAbortClick(RzButtonAbort); });
    connect(RzButtonQuit, &QPushButton::clicked, this, &TUpdateFrameFm::RzButtonQuitClick);
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

TUpdateFrameFm::~TUpdateFrameFm() = default;

void TUpdateFrameFm::LogLine(const QString &Line)
{
    if (!LogMemo)
        return;
    LogMemo->appendPlainText(Line);
    LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

void TUpdateFrameFm::LogFetchStart(const QString &StartLine)
{
    LogLine(DashLine());
    LogLine(StartLine);
    LogLine(QStringLiteral("与服务器通讯中，请耐心等待"));
}

void TUpdateFrameFm::SetProgress(int Percent)
{
    if (ProgressBar)
        ProgressBar->setValue(qBound(0, Percent, 100));
}

void TUpdateFrameFm::ShowProgress(bool Visible)
{
    if (ProgressBar)
        ProgressBar->setVisible(Visible);
}

bool TUpdateFrameFm::PumpAborted()
{
    // A waiting abort click runs RzButtonAbortClick inside this call, so the flag is read only
    // afterwards.
    QCoreApplication::processEvents();
    return m_aborted;
}

TRunContext TUpdateFrameFm::Context()
{
    // The callbacks capture this frame, so the context must not outlive it.
    TRunContext context;
    context.Log = [this](const QString &Line) { LogLine(Line); };
    context.Aborted = [this] { return PumpAborted(); };
    // The last index gives 100: with Count 5, Index 2 gives 200 / 4 = 50 and Index 4 gives 100. A
    // Count of 1 would divide by zero and shows 0 instead.
    context.Progress = [this](int Index, int Count) { SetProgress(Count > 1 ? Index * 100 / (Count - 1) : 0); };
    context.ShowProgress = [this](bool Visible) { ShowProgress(Visible); };
    return context;
}

TFetched TUpdateFrameFm::Fetch(const QString &Address, bool Quiet)
{
    // Starts as Empty, which the early returns for an aborted, wrongly encoded or unaccepted reply
    // hand back; Error stands for an empty address or an exception.
    TFetched fetched;
    const auto log = [this, Quiet](const QString &Line) {
        if (!Quiet)
            LogLine(Line);
    };
    if (Address.isEmpty()) {
        log(QStringLiteral("操作终止：服务器地址不正确，只能使用 https 地址"));
        fetched.Result = TFetched::Error;
        return fetched;
    }
    try {
        THttpControl control;
        control.Abort = &m_http;
        control.HandleUserInput = true;
        control.MaxBytes = MaxReplyBytes;
        // Without a known total the bar stays at 0; otherwise 512 of 2048 bytes give 25.
        control.Progress = [this](qint64 Done, qint64 Total) { SetProgress(Total > 0 ? int(Done * 100 / Total) : 0); };
        THttpResult result;
        const QByteArray bytes = HttpGetBytes(Address, control, &result);
        // Checked before the reply is judged, so an abort is not logged as a server failure;
        // RzButtonUpdateClick logs the cancellation once at the end.
        if (m_aborted || result.Aborted)
            return fetched;
        QString text;
        if (result.Ok() && !DecodeReply(bytes, result.Charset, text)) {
            // Bytes that do not belong to the reply's encoding: nothing of it is read.
            log(EncodingRefusedLine());
            return fetched;
        }
        // A failed request skipped the decoding above, and the short circuit keeps Accept from
        // seeing its empty text.
        if (!result.Ok() || !Accept(Address, text)) {
            log(QStringLiteral("服务器没有返回数据！"));
            return fetched;
        }
        fetched.Result = TFetched::Text;
        fetched.Body = text;
        log(QStringLiteral("成功地接收到服务器返回的数据 (%1 字节)").arg(bytes.size()));
    } catch (const std::exception &e) {
        QString message = ExceptionText(e);
        // Only the part before the first " - " is logged: "timeout - details" becomes "timeout".
        const qsizetype cut = message.indexOf(QLatin1String(" - "));
        if (cut >= 0)
            message = message.left(cut);
        log(QStringLiteral("操作终止：") + message);
        fetched.Result = TFetched::Error;
        fetched.Body.clear();
    }
    return fetched;
}

void TUpdateFrameFm::RzButtonUpdateClick(QObject *Sender)
{
    // CanStart may still refuse here, before the log, the flags or the buttons have been touched.
    if (m_running || !CanStart())
        return;
    if (Sender)
        LogMemo->clear();
    else
        LogLine(QString());
    // Clears what an earlier abort left behind; otherwise the first PumpAborted of this run would
    // stop it.
    m_aborted = false;
    m_http.Reset();
    m_running = true;
    SetOptionsEnabled(false);
    for (QPushButton *b : {RzButtonUpdate, UpdateButton})
        b->setEnabled(false);
    for (QPushButton *b : {RzButtonAbort, AbortButton})
        b->setEnabled(true);
    // Exceptions derived from std::exception end here, so the controls are unlocked below even
    // when a step fails.
    try {
        RunSteps();
    } catch (const std::exception &e) {
        LogLine(QStringLiteral("操作失败：") + ExceptionText(e));
    }
    if (m_aborted)
        LogLine(QStringLiteral("操作终止：用户取消"));
    ShowProgress(false);
    SetOptionsEnabled(true);
    for (QPushButton *b : {RzButtonUpdate, UpdateButton})
        b->setEnabled(true);
    for (QPushButton *b : {RzButtonAbort, AbortButton})
        b->setEnabled(false);
    LogLine(QString());
    // Dropped last, so the frame counts as running until its controls are restored.
    m_running = false;
}

void TUpdateFrameFm::RzButtonAbortClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!m_running)
        return;
    // Set before the request is cancelled, so that Fetch finds the flag when its call returns. The
    // run itself ends only when its steps notice.
    m_aborted = true;
    for (QPushButton *b : {RzButtonAbort, AbortButton})
        b->setEnabled(false);
    m_http.Abort();
}

void TUpdateFrameFm::RzButtonQuitClick() { close(); }

void TUpdateFrameFm::closeEvent(QCloseEvent *event)
{
    // RunSteps may be on the stack below this event, so the frame has to stay until the run is
    // over.
    if (m_running) {
        event->ignore();
        return;
    }
    TDialogForm::closeEvent(event);
}

void TUpdateFrameFm::showEvent(QShowEvent *event)
{
    // An embedded frame passes over TDialogForm's handler and goes straight to QDialog's, so the
    // theme is applied by hand.
    if (isWindow()) {
        TDialogForm::showEvent(event);
        return;
    }
    ApplyTheme();
    QDialog::showEvent(event);
}

void TUpdateFrameFm::done(int result)
{
    // Escape reaches a QDialog through reject and done without a close event, so closeEvent alone
    // would not hold the dialog open.
    if (m_running)
        return;
    TDialogForm::done(result);
}

} // namespace market
