/*
 * Records a hardware fault in a small text file and turns that file into a report dialog on a
 * later run. Installation stores the record's path and the address range of the executable in
 * static variables, since the fault handler can neither allocate nor look them up. The handler
 * writes "key=value" lines, which are later read back once, parsed, and shown if the fault lay
 * inside the executable. The key names and number bases of the writer and the parser must
 * therefore stay in step.
 */
#include "CrashReport.h"

#include "DialogFormUnt.h"

#include "GlobalVar.h"
#include "tvUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr const char *SupportMail = "support@larkspend.example";

// Filled before the handler is installed and only read by it. The image range is half open:
// imageStart belongs to it, imageEnd does not.
char recordPath[4096];
quintptr imageStart = 0;
quintptr imageEnd = 0;

// Takes the lowest start and the highest end of the loaded segments. With segments at 0 (size
// 0x500) and 0x2000 (size 0x300) the range is the load address up to that address + 0x2300, the
// gap included. The non-zero result stops the walk, so the shared libraries are not visited.
int findImage(struct dl_phdr_info *Info, size_t, void *)
{
    // The first entry is the main executable.
    quintptr lo = ~quintptr(0);
    quintptr hi = 0;
    for (int i = 0; i < Info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = Info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        lo = qMin<quintptr>(lo, Info->dlpi_addr + ph.p_vaddr);
        hi = qMax<quintptr>(hi, Info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    imageStart = lo;
    imageEnd = hi;
    return 1;
}

// Writes Value in hexadecimal (16 digits) or decimal into Out; async-signal-safe.
int putNumber(char *Out, quint64 Value, int Base)
{
    // Enough for the 20 decimal digits of the largest 64-bit value.
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are reversed below: 0x1A3 gives 3, A, 1 and is written
    // as "1A3", without padding. The test at the end makes zero give "0".
    do {
        const int d = int(Value % quint64(Base));
        digits[n++] = char(d < 10 ? '0' + d : 'A' + d - 10);
        Value /= quint64(Base);
    } while (Value);
    for (int i = 0; i < n; ++i)
        Out[i] = digits[n - 1 - i];
    return n;
}

// Copies without the closing zero and returns the length, so that the caller can append the next
// piece there.
int putText(char *Out, const char *Text)
{
    int n = 0;
    while (Text[n]) {
        Out[n] = Text[n];
        ++n;
    }
    return n;
}

void onFault(int Signal, siginfo_t *, void *Context)
{
    // Stays 0 on processors other than the two below, which then counts as outside the image.
    quintptr pc = 0;
#if defined(__x86_64__)
    pc = quintptr(static_cast<ucontext_t *>(Context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    pc = quintptr(static_cast<ucontext_t *>(Context)->uc_mcontext.pc);
#else
    (void)Context;
#endif
    const bool inside = pc >= imageStart && pc < imageEnd;
    // The pieces below need at most 87 characters, so no length is checked while appending.
    char line[160];
    int n = 0;
    n += putText(line + n, "signal=");
    n += putNumber(line + n, quint64(Signal), 10);
    n += putText(line + n, "\noffset=");
    // An offset stays the same wherever the system loads the program; outside the image there is
    // no such base, and the plain address is written.
    n += putNumber(line + n, inside ? quint64(pc - imageStart) : quint64(pc), 16);
    n += putText(line + n, "\ninside=");
    n += putText(line + n, inside ? "1" : "0");
    n += putText(line + n, "\ntime=");
    n += putNumber(line + n, quint64(time(nullptr)), 10);
    n += putText(line + n, "\n");
    // Always a new file of this user's: whatever has the name (a link, a pipe, a file of another
    // user) goes first and is never opened; where it cannot go, no record is written.
    unlink(recordPath);
    const int fd = open(recordPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ssize_t written = write(fd, line, size_t(n));
        (void)written;
        close(fd);
    }
    // The fault ends the program as it would have without the handler.
    signal(Signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one waits until the handler
    // returns and then meets the default action set above.
    raise(Signal);
}

// The date code "yyyyMMddhh" as the date text "yyyy-MM-dd".
QString releaseDate()
{
    // "2024031509" becomes "2024-03-15", the hour being dropped. A code that is shorter than eight
    // characters or already has dashes is returned as it is.
    const QString code = DateCode.isEmpty() ? ReadDateCode() : DateCode;
    if (code.size() >= 8 && !code.contains(QLatin1Char('-')))
        return code.left(4) + QLatin1Char('-') + code.mid(4, 2) + QLatin1Char('-') + code.mid(6, 2);
    return code;
}

} // namespace

QString TCrashRecord::ClassName() const
{
    switch (Signal) {
    case SIGSEGV:
        return QStringLiteral("EAccessViolation");
    case SIGBUS:
        return QStringLiteral("EBusError");
    case SIGFPE:
        return QStringLiteral("EArithmeticError");
    default:
        return QStringLiteral("EExternalException");
    }
}

QString TCrashRecord::Message() const
{
    return QStringLiteral("%1 (signal %2)").arg(QString::fromLocal8Bit(strsignal(Signal))).arg(Signal);
}

void InstallCrashHandler(const QString &RecordFile)
{
    const QByteArray path = QFile::encodeName(RecordFile);
    // The closing zero must fit as well. With a longer path no handler is installed and faults
    // leave no record.
    if (path.size() >= int(sizeof recordPath))
        return;
    memcpy(recordPath, path.constData(), size_t(path.size()) + 1);
    // Path and range must be ready before the first sigaction call, as a fault may come right
    // after it.
    dl_iterate_phdr(findImage, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE})
        sigaction(s, &action, nullptr);
}

// An address counts only when the loader knows an object there and it is in the main executable's
// range. Offset is left untouched on false.
bool AddressInProgramImage(quintptr Address, quint64 &Offset)
{
    if (imageStart == 0)
        dl_iterate_phdr(findImage, nullptr);
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(Address), &info) || Address < imageStart || Address >= imageEnd)
        return false;
    Offset = quint64(Address - imageStart);
    return true;
}

// Lines without a key and unknown keys are skipped, but signal and offset must both be present and
// readable. The values are gathered in r, so Record stays as it was on failure.
bool ParseCrashRecord(const QByteArray &Text, TCrashRecord &Record)
{
    TCrashRecord r;
    bool haveSignal = false, haveOffset = false;
    for (const QByteArray &line : Text.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == "signal")
            r.Signal = value.toInt(&haveSignal);
        else if (key == "offset")
            r.Offset = value.toULongLong(&haveOffset, 16);
        else if (key == "inside")
            r.Inside = value == "1";
        else if (key == "time") {
            // An unreadable time does not spoil the record: 0 makes the report show the current
            // time.
            r.Time = value.toLongLong(&ok);
            if (!ok)
                r.Time = 0;
        }
    }
    if (!haveSignal || !haveOffset)
        return false;
    Record = r;
    return true;
}

bool TakeCrashRecord(const QString &RecordFile, TCrashRecord &Record)
{
    // Only a regular file of this user's is a record: a link is not followed and a pipe never
    // waited on.
    const int fd = open(QFile::encodeName(RecordFile).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    QByteArray text;
    // Asked of the open descriptor, so the file checked is the very file that is read.
    const bool own = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    if (own) {
        QFile f;
        if (f.open(fd, QIODevice::ReadOnly))
            text = f.read(4096);
    }
    // QFile does not close a descriptor handed to it this way, so it is closed here.
    close(fd);
    // Removed even if it proves unreadable, so that a bad record is not met again at the next
    // start.
    QFile::remove(RecordFile);
    return own && ParseCrashRecord(text, Record);
}

QStringList CrashReportLines(const TCrashRecord &Record, const QString &PageClass, const QString &PageTitle)
{
    // At least eight digits: 0x1A3F is shown as 00001A3F, and a longer offset keeps all its
    // digits.
    const QString address = QStringLiteral("%1").arg(Record.Offset, 8, 16, QLatin1Char('0')).toUpper();
    const QDateTime when = Record.Time > 0 ? QDateTime::fromSecsSinceEpoch(Record.Time) : QDateTime::currentDateTime();
    const QString active = PageClass.isEmpty() ? QString() : PageClass + QStringLiteral(" - ") + PageTitle;
    return {QStringLiteral("应用程序..."),
            QStringLiteral("  软件名称: Tovrin Larkspend Brellan版"),
            QStringLiteral("  软件版本: 5.60"),
            QStringLiteral("  发行日期: ") + FormatChineseDate(releaseDate()),
            QString(),
            QStringLiteral("异常错误..."),
            QStringLiteral("  发生日期: ") + when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("  错误类型: ") + Record.ClassName(),
            QStringLiteral("  发生地址: ") + address,
            QStringLiteral("  错误信息: ") + Record.Message(),
            QString(),
            QStringLiteral("其它信息..."),
            QStringLiteral("  激活窗口: ") + active,
            QStringLiteral("  操作系统: 未知操作系统 [Version %1]").arg(QSysInfo::kernelVersion())};
}

std::function<void(QDialog *)> CrashDialogShown;

bool ShowCrashReport(QWidget *Owner, const TCrashRecord &Record)
{
    if (!Record.Inside)
        return false;
    TDialogForm dialog(Owner);
    dialog.setObjectName(QStringLiteral("TExternalExceptionFm"));
    dialog.setWindowTitle(QStringLiteral("未知错误"));
    QWidget *client = dialog.ClientPanel();
    auto *layout = new QVBoxLayout(client);
    const QString mail = QString::fromLatin1(SupportMail);
    auto *text = new QLabel(QStringLiteral("程序在执行过程中发生了未知错误，请将以下信息复制到邮件，并发送至%1，以便我们能及时地修改该错误。")
                                .arg(mail),
                            client);
    text->setWordWrap(true);
    auto *url = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail), client);
    url->setObjectName(QStringLiteral("urlSupport"));
    url->setOpenExternalLinks(true);
    auto *caption = new QLabel(QStringLiteral(" 错误信息 "), client);
    auto *memo = new QPlainTextEdit(client);
    memo->setObjectName(QStringLiteral("memoInfo"));
    memo->setReadOnly(true);
    // The record does not say which page was active, so that line of the report stays blank.
    memo->setPlainText(CrashReportLines(Record, QString(), QString()).join(QLatin1Char('\n')));
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("复制到剪贴板"), client);
    copy->setObjectName(QStringLiteral("btnCopy"));
    auto *close = new QPushButton(QStringLiteral("关闭"), client);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addWidget(text);
    layout->addWidget(url);
    layout->addWidget(caption);
    layout->addWidget(memo, 1);
    layout->addLayout(buttons);
    QObject::connect(copy, &QPushButton::clicked, memo, [memo] {
        memo->selectAll();
        QApplication::clipboard()->setText(memo->toPlainText());
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    client->setMinimumSize(500, 360);
    dialog.adjustSize();
    if (CrashDialogShown)
        CrashDialogShown(&dialog);
    else
        dialog.exec();
    return true;
}
