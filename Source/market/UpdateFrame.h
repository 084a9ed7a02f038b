#pragma once
// The common part of the three update frames of the online update dialog (rates and other data,
// closing prices, fund net values): the log, the progress bar, the run with its abort, and how one
// reply of the web service is fetched, accepted and turned into text. Each frame is a dialog form
// that the online update dialog embeds; it keeps references to the progress bar, the update and
// abort buttons and the log it works with, which the dialog points at its own.
#include "DialogFormUnt.h"
#include "WebService.h"

#include "tvUtils.h"

#include <QString>

#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace market {

// What the applying and parsing steps need of the frame that runs them.
struct TRunContext
{
    std::function<void(const QString &Line)> Log;
    // Handles pending events (an abort button) and tells whether the run was aborted.
    std::function<bool()> Aborted;
    std::function<void(int Index, int Count)> Progress;
    std::function<void(bool Visible)> ShowProgress;
};

// A reply as the frames see it: nothing (refused, aborted), an error that ends a run of days, or the
// reply's text.
struct TFetched
{
    enum Kind { Empty, Error, Text };
    Kind Result = Empty;
    QString Body;
    bool HasText() const { return Result == Text; }
};

class TUpdateFrameFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TUpdateFrameFm(QWidget *parent = nullptr);
    ~TUpdateFrameFm() override;

    // The run; Sender null when the one-step update calls it (the log then goes on).
    void RzButtonUpdateClick(QObject *Sender = nullptr);
    void RzButtonAbortClick(QObject *Sender = nullptr);
    void RzButtonQuitClick();

    void LogLine(const QString &Line);
    bool Aborted() const { return m_aborted; }
    bool Running() const { return m_running; }

    // The count of the frame's changes over its life.
    int Tag = 0;

    // The controls the frame works with (its own unless the online update dialog points them at its).
    QProgressBar *ProgressBar = nullptr;
    QPushButton *UpdateButton = nullptr;
    QPushButton *AbortButton = nullptr;
    QPlainTextEdit *LogMemo = nullptr;

    QPlainTextEdit *RzMemo = nullptr;
    QProgressBar *RzProgressBar = nullptr;
    QPushButton *RzButtonHelp = nullptr;
    QPushButton *RzButtonUpdate = nullptr;
    QPushButton *RzButtonAbort = nullptr;
    QPushButton *RzButtonQuit = nullptr;
    QStatusBar *RzStatusBar = nullptr;

    // The one HTTP abort of the frame's requests.
    THttpAbort &HttpAbort() { return m_http; }

protected:
    // Checks before the run frame (dates); false: no run.
    virtual bool CanStart() { return true; }
    // The frame's own steps inside the run frame.
    virtual void RunSteps() = 0;
    virtual void SetOptionsEnabled(bool Enabled) = 0;
    // Whether a reply's text is taken (the address and text compared without case).
    virtual bool Accept(const QString &Address, const QString &Text) = 0;

    // The group that holds the frame's options, above the log.
    QGroupBox *OptionsBox() const { return m_options; }

    // Logs the 64-"-" line, StartLine and the waiting line.
    void LogFetchStart(const QString &StartLine);
    // One request: its text when the reply was accepted. Quiet: nothing is logged.
    TFetched Fetch(const QString &Address, bool Quiet = false);
    // Runs pending events and tells whether the run was aborted.
    bool PumpAborted();
    TRunContext Context();
    void SetProgress(int Percent);
    void ShowProgress(bool Visible);
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    // Embedded in another window the frame stays where its layout puts it.
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *m_options = nullptr;
    THttpAbort m_http;
    bool m_aborted = false;
    bool m_running = false;
};

// The dashed line that opens each step in the log.
QString DashLine();
// The log lines of a reply refused for its encoding, and for a date it may not carry.
QString EncodingRefusedLine();
QString DateRefusedLine(const QString &DateText);

} // namespace market
