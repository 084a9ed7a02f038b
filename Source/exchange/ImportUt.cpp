/*
 * Brings an XML exchange document into the open account book as one unit of work: either its
 * records are committed together or the book is rolled back. Both entry points end in
 * ImportDevice, which reads the document except its transactions, takes the options from the root,
 * asks the user, and then runs the steps in a fixed order inside a transaction. Records refer to
 * one another by name, so a lookup tries the known names first and otherwise creates the record
 * from its node in the document, adding it to a name map for later lookups. The value readers turn
 * missing attributes into defaults, while out-of-range values and refused saves are thrown up to
 * ImportDevice. That handler undoes the writes, reloads the caches and composes the reason the
 * user is given.
 */
#include "ImportUt.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DepositAcct.h"
#include "Diary.h"
#include "ExchangeBusy.h"
#include "PriceMemory.h"
#include "StdAcct.h"
#include "StdGroup.h"
#include "StdTransaction.h"
#include "TransObject.h"

#include "AcctDetail.h"
#include "Category.h"
#include "DicTable.h"
#include "DBAccess.h"
#include "JetConnection.h"
#include "ErrProcess.h"
#include "Gbk.h"
#include "tvUtils.h"
#include "Person.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace {

// The money range of the book, as typed amounts are held to.
constexpr qint64 MaxMoneyRaw = 9999999999999999LL; // 999,999,999,999.9999
// Dates the book can hold (1900-01-01 .. 2999-12-31 as day numbers).
constexpr double MinDay = 1;
constexpr double MaxDay = 401768;

QString attrName(const char *Attr) { return QString::fromLatin1(Attr); }

bool sameText(const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

} // namespace

// Gives the user's text for a failed read. An empty result is a valid answer: the caller then has
// no more to say than that the import failed. An encoding is named in the text when the document
// declared one and the fault was not reported as bad bytes.
QString ImportReadFailureText(const TXmlReader &Reader)
{
    switch (Reader.Failure) {
    case TXmlReadError::Encoding:
        return Reader.Encoding.trimmed().isEmpty() || Reader.Error.startsWith(QLatin1String("bytes"))
                   ? QStringLiteral("导入文件中有不能按其编码读取的字符。")
                   : QStringLiteral("导入文件的编码“%1”不能读取。").arg(Reader.Encoding.trimmed());
    case TXmlReadError::Limit:
        return QStringLiteral("导入文件超出了可以导入的范围。");
    case TXmlReadError::Device:
        return QStringLiteral("导入文件不能读取。");
    default:
        return QString(); // no exchange document: the failure says enough
    }
}

// MaxMoneyRaw counts in units of 1/Currency::Scale, so it is divided down to compare with whole
// amounts. NaN and the infinities fail too, which keeps them from being converted to Currency.
// ReadFloat holds plain numbers such as rates to this same range.
bool ImportMoneyInRange(double Units)
{
    return std::isfinite(Units) && std::fabs(Units) <= double(MaxMoneyRaw) / Currency::Scale;
}

TImport::TImport() { OptionSection = QStringLiteral("ImportOption"); }

TImport::~TImport() = default;

// ---- Value readers ---------------------------------------------------------------------------------

QString TImport::ReadText(const TXmlNode *Node, const char *Attr)
{
    // A null node reads as empty text, so the result of a failed node lookup can be passed
    // straight in.
    return Node ? Node->AttrText(attrName(Attr)) : QString();
}

// Returns -1 for a null node, a missing attribute, unreadable text and a number too large for an
// int. A written "-1" looks the same to the caller, so callers test for -1 or for a negative value
// to mean "not given".
int TImport::ReadInt(const TXmlNode *Node, const char *Attr)
{
    if (!Node)
        return -1;
    const std::optional<QString> v = Node->Attr(attrName(Attr));
    if (!v)
        return -1;
    qint64 n = 0;
    if (!xmlvalue::ReadInt(v->trimmed(), n) || n < INT_MIN || n > INT_MAX)
        return -1;
    return int(n);
}

// Tries the boolean forms first and then any whole number, where everything but 0 is true: "-1"
// and "2" both give true. Missing or unreadable text gives false, so a caller that needs another
// default must check HasAttr first, as ReadRootOptions does.
bool TImport::ReadBool(const TXmlNode *Node, const char *Attr)
{
    if (!Node)
        return false;
    const std::optional<QString> v = Node->Attr(attrName(Attr));
    if (!v)
        return false;
    const QString t = v->trimmed();
    bool b = false;
    if (xmlvalue::ReadBool(t, b))
        return b;
    qint64 n = 0;
    if (xmlvalue::ReadInt(t, n))
        return n != 0;
    return false;
}

// Missing, blank or unreadable text is zero money, but an amount that can be read and lies outside
// the book's range throws. That exception ends the whole import rather than this one record.
Currency TImport::ReadMoney(const TXmlNode *Node, const char *Attr)
{
    if (!Node)
        return Currency();
    const std::optional<QString> v = Node->Attr(attrName(Attr));
    if (!v || v->trimmed().isEmpty())
        return Currency();
    // A decimal is taken digit for digit (a double would lose the last place of the largest
    // amounts); other forms of a number through a double.
    Currency exact;
    if (xmlvalue::ReadCurrency(v->trimmed(), exact)) {
        // Compared as integers, so the limit is exact: 999999999999.9999 is raw 9999999999999999
        // and passes, while one more unit in the last place is refused.
        if (exact.raw > MaxMoneyRaw || exact.raw < -MaxMoneyRaw)
            throw EImportValue("amount out of range: " + std::string(Attr));
        return exact;
    }
    double d = 0;
    if (!xmlvalue::ReadReal(v->trimmed(), d))
        return Currency();
    if (!ImportMoneyInRange(d))
        throw EImportValue("amount out of range: " + std::string(Attr));
    return Currency::fromDouble(d);
}

// Default stands in for a missing or unreadable number. A readable number outside the range throws
// instead of falling back to Default.
double TImport::ReadFloat(const TXmlNode *Node, const char *Attr, double Default)
{
    if (!Node)
        return Default;
    const std::optional<QString> v = Node->Attr(attrName(Attr));
    if (!v)
        return Default;
    double d = 0;
    if (!xmlvalue::ReadReal(v->trimmed(), d))
        return Default;
    if (!ImportMoneyInRange(d))
        throw EImportValue("number out of range: " + std::string(Attr));
    return d;
}

// Returns 0 for "no date". It is stricter than the number readers: text that is present but is no
// date throws, and so stops the import, where ReadInt or ReadFloat would fall back to a default.
TDateTime TImport::ReadDate(const TXmlNode *Node, const char *Attr)
{
    if (!Node)
        return 0;
    const std::optional<QString> v = Node->Attr(attrName(Attr));
    if (!v || v->trimmed().isEmpty())
        return 0;
    TDateTime d = 0;
    if (!xmlvalue::ReadDate(*v, d))
        throw EImportValue("not a date: " + std::string(Attr));
    // Day 0 (1899-12-30) is how a date that was never set is written (a member's birthday, the
    // days of a budget): none, like an empty text.
    if (d == 0)
        return 0;
    // Zero has already been returned as "none", so what is refused at the lower end is a negative
    // day or a fraction below 1.
    if (d < MinDay || d > MaxDay)
        throw EImportValue("not a date: " + std::string(Attr));
    return d;
}

// The last message is taken and dropped before saving, so that a message left by earlier work is
// not reported as the reason for this refusal.
void TImport::MustSave(TBaseObject &Object, const char *What)
{
    TErrProcess::TakeLastMessage();
    MustWrite(Object.Save(), What);
}

// Turns a false result into an exception that carries the pending error message. ImportDevice
// recognises the type and shows that message as the reason. Callers other than MustSave get
// whatever message is pending, as nothing is cleared here.
void TImport::MustWrite(bool Done, const char *What)
{
    if (!Done)
        throw EImportRefused(What, TErrProcess::TakeLastMessage());
}

// ---- Entry points ----------------------------------------------------------------------------------

int TImport::ImportFromFile(const QString &FileName, QObject *ProgressWnd)
{
    // Returns 0 when imported, -1 on failure, -2 when the user declined and -3 when the user
    // aborted. A missing file is reported here in a message box and leaves FailReason empty; the
    // other checks leave their text in FailReason for the caller to show.
    FailReason.clear();
    const QFileInfo info(FileName);
    if (!info.exists() || !info.isFile()) {
        ShowMsgBox(QStringLiteral("导入文件不存在！"), QString(), MB_ICONWARNING);
        return -1;
    }
    // Checked before the file is opened. ImportDevice tests the size again because ImportXml
    // reaches it without passing here.
    if (info.size() > MaxFileSize) {
        TErrProcess::WriteLog(QStringLiteral("导入文件过大：") + FileName);
        FailReason = QStringLiteral("导入文件超出了可以导入的范围。");
        return -1;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FailReason = QStringLiteral("导入文件不能读取。");
        return -1;
    }
    return ImportDevice(file, ProgressWnd);
}

// Wraps the bytes in a device so that text held in memory meets the same size limit, prompts and
// result codes as a file.
int TImport::ImportXml(const QByteArray &Xml, QObject *ProgressWnd)
{
    QBuffer buffer;
    buffer.setData(Xml);
    buffer.open(QIODevice::ReadOnly);
    return ImportDevice(buffer, ProgressWnd);
}

// One note per line, followed by the number of skipped records if there are any. An empty text
// means there is nothing to tell, and ImportDevice then shows no box.
QString TImport::ResultText() const
{
    QStringList lines = Notes;
    if (Skipped > 0)
        lines << QStringLiteral("%1  条记录未能导入").arg(Skipped);
    return lines.join(QLatin1Char('\n'));
}

// Empties persons, accounts and the categories with an ID of 100 or more; categories below 100
// stay. The && chain stops at the first delete that fails, and the rollback then brings back what
// the earlier ones removed.
bool TImport::ClearForUpgrade()
{
    try {
        CurrentConnection->BeginTrans();
        const bool ok = Query->ExecSQL(QStringLiteral("delete from TBPerson"))
                        && Query->ExecSQL(QStringLiteral("delete from TBStdAcct"))
                        && Query->ExecSQL(QStringLiteral("delete from TBCategory where ID >= 100"));
        if (!ok) {
            CurrentConnection->RollbackTrans();
            return false;
        }
        CurrentConnection->CommitTrans();
        return true;
    } catch (const std::exception &e) {
        TErrProcess::WriteLog(QString::fromUtf8(e.what()));
        // BeginTrans itself may have thrown, in which case there may be no transaction to roll
        // back.
        if (CurrentConnection->TransLevel() > 0)
            CurrentConnection->RollbackTrans();
        return false;
    }
}

// Returns false when the root is not INOUTDATA or has no children, which ends the import before
// the book is touched. Options the root does not mention get a default here, except
// DelTransDateType, which keeps the value it already had.
bool TImport::ReadRootOptions()
{
    const TXmlNode *root = Document.Root();
    if (!root || root->Name() != QLatin1String("INOUTDATA"))
        return false;
    KeepOnlineBalance = root->HasAttr(QStringLiteral("KEEPACCTONLINEBALA")) ? ReadBool(root, "KEEPACCTONLINEBALA") : true;
    AddTransType = root->HasAttr(QStringLiteral("ADDTRANSTYPE")) ? ReadInt(root, "ADDTRANSTYPE") : 1;
    if (root->HasAttr(QStringLiteral("DELTRANSDATETYPE")))
        DelTransDateType = ReadInt(root, "DELTRANSDATETYPE");
    // A document without VERSION counts as 0.9, while one whose VERSION cannot be read counts as
    // 0.
    DocVersion = root->HasAttr(QStringLiteral("VERSION")) ? ReadFloat(root, "VERSION", 0) : 0.9;
    return root->ChildCount() > 0;
}

// Returns true to go on. The user is asked when the import would overwrite account balances or
// delete transactions of a period (AddTransType 2 or 3); with both, the two phrases are joined
// into one question. It depends on the options, so ReadRootOptions has to run first.
bool TImport::Confirm()
{
    if (!AskBeforeImport)
        return true;
    QString text;
    if (!KeepOnlineBalance)
        text += QStringLiteral("更新账户余额");
    if (AddTransType == 2 || AddTransType == 3) {
        if (!text.trimmed().isEmpty())
            text += QStringLiteral("并且");
        text += QStringLiteral("删除指定时间段内的交易数据");
    }
    if (text.trimmed().isEmpty())
        return true;
    return AskYesNo(QStringLiteral("您导入的数据将会") + text + QStringLiteral("!") + QChar(u'\r')
                        + QStringLiteral("您是否确定导入？"),
                    QString());
}

// Does the whole import and returns 0, -1 (failed), -2 (declined) or -3 (aborted). Until
// BeginTrans nothing is written, so the early returns have nothing to undo. From there on, a
// failure has to leave as an exception to reach the handler that rolls back.
int TImport::ImportDevice(QIODevice &Device, QObject *ProgressWnd)
{
    this->ProgressWnd = ProgressWnd;
    PricesTouched = false;
    FailReason.clear();
    Notes.clear();
    Skipped = 0;
    m_used = 0;
    TExchangeBusyScope busy;
    if (Device.size() > MaxFileSize) {
        FailReason = QStringLiteral("导入文件超出了可以导入的范围。");
        return -1;
    }
    // The document but its transactions, read while the bar shows how much of the file is done.
    TXmlReader reader(Device, Limits);
    // Counts the bar steps already sent. The window is told of single steps rather than a
    // position, so the count shows how many are still owed.
    int shown = 0;
    bool reading = true;
    bool barSet = false;
    // Returning false makes the reader stop with Aborted, so the user's stop does not pass through
    // the reader as an exception. Once reading is false the callback leaves the bar alone and just
    // pumps events.
    reader.OnProgress = [&](qint64 Done, qint64 Total) {
        // 中止 is taken at every pump, the first one (setting the bar) included: the reading then
        // stops and nothing is changed.
        try {
            if (reading && Total > 0) {
                if (!barSet) {
                    barSet = true;
                    ProgressMax(1000);
                }
                // The bar has 1000 steps. With 50,000 of 200,000 bytes done, at is 250; if 240
                // steps were sent before, ten more go out now. The clamp keeps at within the bar
                // when Done runs past Total.
                for (const int at = int(qBound(qint64(0), Done * 1000 / Total, qint64(1000))); shown < at; ++shown)
                    if (ProgressWnd)
                        win::SendMessageToWindow(ProgressWnd, UM_PROGRESSSTEP, 0, 0);
            }
            PumpEvents();
        } catch (const EExchangeAborted &) {
            return false;
        }
        return true;
    };
    // The transactions under TRANSLIST are not kept in Document, which keeps a long list out of
    // memory. The reader counts them in StreamedCount.
    if (!reader.Read(Document, QStringLiteral("TRANSLIST"))) {
        if (reader.Failure == TXmlReadError::Aborted)
            return -3;
        TErrProcess::WriteLog(QStringLiteral("导入文件不能读取：") + reader.Error);
        FailReason = ImportReadFailureText(reader);
        return -1;
    }
    reading = false;
    m_reader = &reader;
    m_transCount = reader.StreamedCount;
    // m_reader points at a local object. This guard is declared after the reader, so it is
    // destroyed first and clears the pointer on each way out. The failure handler below can still
    // use m_reader, because the guard lives until the function returns.
    struct Forget
    {
        TXmlReader *&reader;
        ~Forget() { reader = nullptr; }
    } forget{m_reader};
    try {
        // ReadFloat throws when VERSION is out of range, so a bad root can end in the catch as
        // well as in a false result.
        if (!ReadRootOptions())
            return -1;
    } catch (const std::exception &) {
        return -1;
    }
    // Asked before BeginTrans, so no transaction is held open while the question waits for an
    // answer.
    if (!Confirm())
        return -2;

    TDBConnect *db = CurrentConnection;
    if (!db)
        return -1;
    // The caller may already have a transaction open. The level is remembered so that a failure
    // rolls back to this depth and leaves the caller's own work alone.
    const int level = db->TransLevel();
    int result = -1;
    m_importTime = jetdate::now();
    // A save that keeps a savepoint of its own inside the import's unit journals what it changes until
    // it is done: in memory rather than through a file for every page.
    struct TMemoryJournal
    {
        // Stays null unless the setting was really changed, so the destructor restores nothing it
        // did not set.
        jet::Connection *connection = nullptr;
        qint64 kept = 0;
        ~TMemoryJournal()
        {
            // Runs when the function returns, after the commit or rollback. The exception is
            // swallowed because one leaving a destructor would end the program.
            if (connection)
                try {
                    connection->executeNative(QStringLiteral("PRAGMA temp_store=%1").arg(kept));
                } catch (const std::exception &) {
                }
        }
    } journal;
    // SQLite can refuse to change temp_store inside a transaction, so this is tried when none is
    // open. It is merely a matter of speed: if it fails, the import goes on with the setting as it
    // was.
    if (level == 0)
        try {
            jet::Connection *c = db->GetConnection();
            jet::Statement current = c->prepare(QStringLiteral("PRAGMA temp_store"));
            const qint64 kept = current.step() ? current.columnInt(0) : 0;
            // Finishes the statement that reads the setting before the setting is changed.
            current.reset();
            c->executeNative(QStringLiteral("PRAGMA temp_store=MEMORY"));
            journal.connection = c;
            journal.kept = kept;
        } catch (const std::exception &) {
        }
    // Forgets disk failures from before this import; the handler below asks for the last one and
    // would otherwise blame an old fault.
    ClearLastDiskFailure();
    try {
        db->BeginTrans();
        // The order matters: CheckAccountKinds finds accounts by name, and the steps in turn rely
        // on its set of refused accounts.
        LoadNameMaps();
        CheckAccountKinds();
        RunSteps();
        // Nothing usable was found, so the import is undone like a failure. FailReason is set
        // before the throw, and the handler keeps a reason that is already there.
        if (m_used == 0) {
            FailReason = QStringLiteral("导入文件中没有可以导入的记录。");
            throw std::runtime_error("no record the import could use");
        }
        db->CommitTrans();
        result = 0;
    } catch (const std::exception &e) {
        // An abort by the user comes through the same handler to get the same rollback, but it is
        // not logged and returns -3 without a reason.
        const bool aborted = dynamic_cast<const EExchangeAborted *>(&e) != nullptr;
        if (!aborted)
            TErrProcess::WriteLog(QStringLiteral("导入失败：") + QString::fromUtf8(e.what()));
        m_kindCache.clear();
        try {
            // A save that failed midway may have left a nested level open, hence the loop. A
            // rollback that throws is swallowed so that the reloading below still runs; it must
            // come after the rollback to read the restored book.
            while (db->TransLevel() > level)
                db->RollbackTrans();
        } catch (...) {
        }
        // The caches and dictionaries moved with the saves that are now undone.
        if (PriceMemory)
            PriceMemory->Load();
        InitAcctObjBalance();
        ReloadDictionaries();
        if (aborted)
            return -3;
        // The reader stays in use while the steps run, so a fault in the transaction part of the
        // document can come to light here, long after Read succeeded.
        if (FailReason.isEmpty() && m_reader && m_reader->Failure != TXmlReadError::None)
            FailReason = ImportReadFailureText(*m_reader);
        // A disk that refused the book's writes, or another program holding the book, is the reason
        // above any other; the engine's own words for it are left out.
        QString disk = DiskFailureReason(e);
        if (disk.isEmpty())
            disk = LastDiskFailureReason();
        // The refusal's own message is added when no disk fault is known, with a general phrase if
        // that message is blank. With a disk fault the plain sentence is enough, since the disk
        // reason is put in front of it below.
        if (const auto *refused = dynamic_cast<const EImportRefused *>(&e); refused && FailReason.isEmpty())
            FailReason = !disk.isEmpty() ? QStringLiteral("账簿没有接受导入的记录。")
                                         : QStringLiteral("账簿没有接受导入的记录：")
                                               + (refused->Reason.trimmed().isEmpty() ? QStringLiteral("保存失败。") : refused->Reason.trimmed());
        if (!disk.isEmpty())
            FailReason = FailReason.isEmpty() ? disk : disk + QLatin1Char('\r') + FailReason;
        return -1;
    }
    // Reached after the commit, so the notes and the skipped count describe an import that is
    // already in the book.
    if (ShowResultText && !ResultText().isEmpty())
        ShowMsgBox(ResultText(), QString(), MB_ICONWARNING);
    return result;
}

// Called after a rollback to bring the dictionaries back in line with the book. Tables that track
// loading and were not loaded yet are left alone.
void TImport::ReloadDictionaries()
{
    if (!DicTables)
        return;
    // The tables stay the same objects (pages keep pointers to them); only their entries are read
    // again.
    const auto reload = [](TDicTable *Table, const std::function<void()> &Load) {
        if (!Table)
            return;
        Table->Clear();
        Load();
    };
    if (TCategoryDicTable *t = DicTables->CategoryTable.get(); t && t->Loaded)
        reload(t, [t] { t->Load(); });
    if (TAcctDicTable *t = DicTables->AcctTable.get(); t && t->Loaded)
        reload(t, [t] { t->Load(); });
    if (TPersonDicTable *t = DicTables->PersonTable.get())
        reload(t, [t] { t->Reload(); });
    // This table has sub-tables of its own. They are cleared in place rather than replaced, then
    // filled by one Load.
    if (TTransObjectDicTable *t = DicTables->TransObjectTable.get(); t && t->Loaded) {
        for (TDicTable *sub : {t->Currencies.get(), t->Securities.get(), t->Bonds.get(), t->Funds.get(), t->PracObjs.get(),
                               t->PracTypes.get()})
            if (sub)
                sub->Clear();
        t->Load();
    }
}

// Collects the book accounts whose type differs from the document's account of the same name. If
// the book has the name as type 1 and the document says 2, the account goes into m_refusedAccounts
// with a note. A missing TYPE (read as -1) or one outside 1 to 15 is not judged here.
void TImport::CheckAccountKinds()
{
    m_refusedAccounts.clear();
    TXmlNode *section = GetSection(QStringLiteral("ACCTLIST"), false);
    if (!section)
        return;
    QHash<int, int> kinds;
    jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT ID, AcctType FROM TBStdAcct"));
    while (st.step())
        kinds.insert(int(st.columnInt(0)), int(st.columnInt(1)));
    for (const auto &child : section->Children()) {
        if (child->Name() != QLatin1String("ACCOUNT"))
            continue;
        const QString name = ReadText(child.get(), "NAME");
        const int id = name.trimmed().isEmpty() ? 0 : FindAcctID(name);
        const int type = ReadInt(child.get(), "TYPE");
        // kinds.value gives 0 for an ID without a row, and type is at least 1 here, so such an ID
        // counts as different. The last test keeps an account listed twice from being noted twice.
        if (id <= 0 || type < 1 || type > 15 || kinds.value(id) == type || m_refusedAccounts.contains(id))
            continue;
        // The document's account is another than the book's of that name: neither is changed into
        // the other, and what the document says of it is left out.
        m_refusedAccounts.insert(id);
        Notes << QStringLiteral("账户“%1”与账簿中同名账户的类型不同，没有导入。").arg(name);
    }
}

// A refused account looks like one the book does not have: 0 in both cases. Use IsLeftOutAccount
// to tell the two apart.
int TImport::BookAcctID(const QString &Name) const
{
    const int id = FindAcctID(Name);
    return m_refusedAccounts.contains(id) ? 0 : id;
}

// Searches the map by ID rather than by name. ImportCurrency adds to this map, so currencies
// created during this import are recognised as well.
bool TImport::IsCurrencyID(int ID) const
{
    return ID > 0 && std::any_of(CurrencyMap.begin(), CurrencyMap.end(), [ID](const auto &E) { return E.second == ID; });
}

// The set is tested first, so the name lookup is skipped in the usual case of no refused accounts.
// A blank name is not a left-out account.
bool TImport::IsLeftOutAccount(const QString &Name) const
{
    return !m_refusedAccounts.isEmpty() && !Name.trimmed().isEmpty() && m_refusedAccounts.contains(FindAcctID(Name));
}

// Currencies come before the funds, bonds and goods that name them. The kinds choose which
// sections are walked, not which records may be created: with funds chosen and currencies not, a
// fund's currency is still made on demand through CurrencyIdOf.
void TImport::RunSteps()
{
    if (HasKind(ekPerson))
        ImportPersons();
    if (HasKind(ekCurrency))
        ImportCurrencies();
    if (HasKind(ekSecurity))
        ImportSecurities();
    if (HasKind(ekFund))
        ImportFunds();
    if (HasKind(ekDebt))
        ImportBondObjects();
    // Done once for the new securities, funds and bonds together instead of after each save.
    if (PricesTouched && PriceMemory) {
        PriceMemory->SyncSecuPrices();
        PriceMemory->Load();
    }
    if (HasKind(ekTransFee))
        ImportFeeTables();
    if (HasKind(ekPrac))
        ImportGoods();
    if (HasKind(ekCategory))
        ImportCategories();
    if (HasKind(ekBudget))
        ImportBudgets();
    // The argument is the inverse of the option: true lets the document's balances replace those
    // of the book.
    if (HasKind(ekAcctInfo))
        ImportAccounts(!KeepOnlineBalance);
    if (HasKind(ekRemindSet))
        ImportReminderSettings();
    if (HasKind(ekTransInfo)) {
        PrepareAccountWindows();
        ImportTransList();
        ApplyOnlineBalances();
        InitAcctObjBalance();
    }
    if (HasKind(ekPlanDiary)) {
        ImportDiaries();
        ImportPlans();
    }
}

// ---- Reference records -----------------------------------------------------------------------------

int TImport::PersonIdOf(const QString &Name)
{
    // The pattern of the lookups that follow: 0 for a blank name, then a known ID, then creation
    // from the document's node, and 0 if there is none. A record can therefore be created before
    // its section is walked; the section loop finds it by name and does not make it twice.
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindPersonID(Name))
        return id;
    const TXmlNode *e = FindPersonNode(Name, false);
    return e ? ImportPerson(e) : 0;
}

void TImport::ImportPersons()
{
    TXmlNode *section = GetSection(QStringLiteral("PERSONS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "NAME");
        const int type = ReadInt(child.get(), "TYPE");
        if (type < 0 || type > 2 || name.trimmed().isEmpty())
            continue;
        // Counted even if the person is already known. A document whose records are all in the
        // book thus still passes as a successful import instead of failing for want of usable
        // records.
        ++m_used;
        if (FindPersonID(name) == 0)
            ImportPerson(child.get());
    }
}

// Returns the new ID, or 0 if the node lacks a name or has a type outside 0 to 2. The checks of
// ImportPersons are repeated because PersonIdOf comes here without them. The type picks the class:
// 0 family, 1 other person, 2 institution.
int TImport::ImportPerson(const TXmlNode *E)
{
    const QString name = ReadText(E, "NAME");
    const int type = ReadInt(E, "TYPE");
    if (name.trimmed().isEmpty() || type < 0 || type > 2)
        return 0;
    std::unique_ptr<TPersonOrg> p;
    if (type == 0)
        p = std::make_unique<TFamilies>();
    else if (type == 1)
        p = std::make_unique<TOtherPerson>();
    else
        p = std::make_unique<TInstitution>();
    p->Clear();
    if (type == 0) {
        // The HasAttr tests leave the values set by Clear in place when an attribute is missing;
        // reading it anyway would store 0, -1 or empty text instead.
        if (E->HasAttr(QStringLiteral("BIRTH")))
            p->Birth = ReadDate(E, "BIRTH");
        if (E->HasAttr(QStringLiteral("SEX")))
            p->IsMale = ReadInt(E, "SEX") == 0;
    }
    p->Name = name;
    if (E->HasAttr(QStringLiteral("CONNECT")))
        p->Connect = ReadText(E, "CONNECT");
    if (E->HasAttr(QStringLiteral("ADDRESS")))
        p->Address = ReadText(E, "ADDRESS");
    if (E->HasAttr(QStringLiteral("THEICON")))
        p->Icon = ReadInt(E, "THEICON");
    MustSave(*p, "person");
    // Added after the save, which is when the new ID can be read.
    PersonMap.emplace_back(name, p->ID);
    return p->ID;
}

// A currency is identified by its name together with CashOrBill, so one name can stand for several
// records. A missing CASHORBILL reads as -1 and finds nothing.
int TImport::CurrencyIdOf(const QString &Name, int CashOrBill)
{
    if (Name.trimmed().isEmpty() || CashOrBill < 0)
        return 0;
    if (const int id = FindCurrencyID(Name, CashOrBill))
        return id;
    const TXmlNode *e = FindCurrencyNode(Name, CashOrBill, false);
    return e ? ImportCurrency(e) : 0;
}

void TImport::ImportCurrencies()
{
    TXmlNode *section = GetSection(QStringLiteral("CURRENCYS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "CNNAME");
        const int cob = ReadInt(child.get(), "CASHORBILL");
        if (name.trimmed().isEmpty() || cob < 0)
            continue;
        ++m_used;
        if (FindCurrencyID(name, cob) == 0)
            ImportCurrency(child.get());
    }
}

// Also needs ENABBR, which the section loop does not check: a currency without it is counted as
// used there but not created.
int TImport::ImportCurrency(const TXmlNode *E)
{
    const QString name = ReadText(E, "CNNAME");
    const QString abbr = ReadText(E, "ENABBR");
    const int cob = ReadInt(E, "CASHORBILL");
    if (name.trimmed().isEmpty() || abbr.trimmed().isEmpty() || cob < 0)
        return 0;
    TCurrencyObj c;
    c.Clear();
    c.ChineseName = name;
    c.EnglishAbbr = abbr;
    c.RMBPrice = ReadMoney(E, "RMBPRICE");
    c.CashOrBill = cob;
    MustSave(c, "currency");
    // The key joins both parts of the identity: a currency X with CashOrBill 1 is stored as "X|1".
    CurrencyMap.emplace_back(name + QLatin1Char('|') + QString::number(cob), c.ID);
    return c.ID;
}

// Securities are matched by code, not by name.
int TImport::SecurityIdOf(const QString &Code)
{
    if (Code.trimmed().isEmpty())
        return 0;
    if (const int id = FindSecurityID(Code))
        return id;
    const TXmlNode *e = FindSecurityNode(Code, false);
    return e ? ImportSecurity(e) : 0;
}

void TImport::ImportSecurities()
{
    TXmlNode *section = GetSection(QStringLiteral("SECURITIES"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString code = ReadText(child.get(), "CODE");
        if (code.trimmed().isEmpty())
            continue;
        ++m_used;
        if (FindSecurityID(code) == 0)
            ImportSecurity(child.get());
    }
}

int TImport::ImportSecurity(const TXmlNode *E)
{
    const int type = ReadInt(E, "TYPE");
    const QString name = ReadText(E, "NAME");
    const QString code = ReadText(E, "CODE");
    if (type < 0 || name.trimmed().isEmpty() || code.trimmed().isEmpty())
        return 0;
    TSecuritiesObj s;
    s.Clear();
    s.SecuType = type;
    s.SecuName = name;
    s.SecuCode = code;
    MustSave(s, "security");
    SecurityMap.emplace_back(code, s.ID);
    // Tells RunSteps to bring the price data up to date once the sections of securities, funds and
    // bonds are done.
    PricesTouched = true;
    return s.ID;
}

int TImport::FundIdOf(const QString &ShortName)
{
    if (ShortName.trimmed().isEmpty())
        return 0;
    if (const int id = FindFundID(ShortName))
        return id;
    const TXmlNode *e = FindFundNode(ShortName, false);
    return e ? ImportFund(e) : 0;
}

void TImport::ImportFunds()
{
    TXmlNode *section = GetSection(QStringLiteral("OPENFUNDS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString shortName = ReadText(child.get(), "SHORTNAME");
        if (shortName.trimmed().isEmpty())
            continue;
        ++m_used;
        if (FindFundID(shortName) == 0)
            ImportFund(child.get());
    }
}

// Needs both names; the short one is the key that other records use. A currency that cannot be
// found or made gives 0 and the fund is saved all the same, unlike in ImportGood.
int TImport::ImportFund(const TXmlNode *E)
{
    const QString full = ReadText(E, "FULLNAME");
    const QString shortName = ReadText(E, "SHORTNAME");
    if (full.trimmed().isEmpty() || shortName.trimmed().isEmpty())
        return 0;
    TOpenFundObj f;
    f.Clear();
    f.FullName = full;
    f.ShortName = shortName;
    f.SGRate = ReadFloat(E, "SGRATE", 0);
    f.SHRate = ReadFloat(E, "SHRATE", 0);
    const QString code = ReadText(E, "CODE");
    // A fund without a code gets its short name as the code.
    f.Code = code.trimmed().isEmpty() ? shortName : code;
    f.CurrType = CurrencyIdOf(ReadText(E, "CURRNAME"), ReadInt(E, "CURRTYPE"));
    MustSave(f, "fund");
    FundMap.emplace_back(shortName, f.ID);
    PricesTouched = true;
    return f.ID;
}

int TImport::BondObjectIdOf(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindDebtObjectID(Name))
        return id;
    const TXmlNode *e = FindDebtObjectNode(Name, false);
    return e ? ImportBondObject(e) : 0;
}

void TImport::ImportBondObjects()
{
    TXmlNode *section = GetSection(QStringLiteral("DEBTOBJECTS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "NAME");
        if (name.trimmed().isEmpty())
            continue;
        ++m_used;
        if (FindDebtObjectID(name) == 0)
            ImportBondObject(child.get());
    }
}

// The name is the one thing required. Missing dates become 0 and missing amounts zero, but a
// malformed date or an amount out of range throws and ends the import.
int TImport::ImportBondObject(const TXmlNode *E)
{
    const QString name = ReadText(E, "NAME");
    if (name.trimmed().isEmpty())
        return 0;
    TNMarketBondObject b;
    b.Clear();
    b.PubDate = ReadDate(E, "PUBDATE");
    b.EndDate = ReadDate(E, "ENDDATE");
    b.PayDate1 = ReadDate(E, "PAYDATE1");
    b.PayDate2 = ReadDate(E, "PAYDATE2");
    b.Rate = ReadFloat(E, "RATE", 0);
    b.PayCost1 = ReadMoney(E, "PAYCOST1");
    b.PayCost2 = ReadMoney(E, "PAYCOST2");
    b.ParValue = ReadMoney(E, "PARVALUE");
    b.PayType = ReadInt(E, "PAYTYPE");
    b.TaxFlag = ReadBool(E, "TAXFLAG");
    b.DebtName = name;
    b.CurrType = CurrencyIdOf(ReadText(E, "CURRNAME"), ReadInt(E, "CURRTYPE"));
    MustSave(b, "bond");
    DebtObjectMap.emplace_back(name, b.ID);
    PricesTouched = true;
    return b.ID;
}

// Stores a new goods type and returns its ID, read back as the largest in the table right after
// the insert. A failure throws, so the import is undone rather than going on with goods that have
// no type.
int TImport::AddGoodsType(const QString &TypeName)
{
    // The name is a bound value: whatever it holds, it is stored as text.
    jet::Connection *db = CurrentConnection->GetConnection();
    jet::Statement ins = db->prepare(QStringLiteral("INSERT INTO TBPracType (TypeName) VALUES (?1)"));
    ins.bindText(1, TypeName);
    ins.run();
    jet::Statement sel = db->prepare(QStringLiteral("SELECT max(ID) FROM TBPracType"));
    if (!sel.step())
        throw std::runtime_error("goods type not stored");
    const int id = int(sel.columnInt(0));
    if (id <= 0)
        throw std::runtime_error("goods type not stored");
    PracTypeMap.emplace_back(TypeName, id);
    return id;
}

int TImport::GoodIdOf(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindPracID(Name))
        return id;
    const TXmlNode *e = FindPracNode(Name, false);
    return e ? ImportGood(e) : 0;
}

void TImport::ImportGoods()
{
    TXmlNode *section = GetSection(QStringLiteral("PRACS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "NAME");
        if (name.trimmed().isEmpty())
            continue;
        ++m_used;
        if (FindPracID(name) == 0)
            ImportGood(child.get());
    }
}

// Needs a name, a type and a currency. An unknown type is added before the currency is looked up,
// so goods dropped for want of a currency can still leave their new type behind.
int TImport::ImportGood(const TXmlNode *E)
{
    const QString typeName = ReadText(E, "TYPE");
    const QString currName = ReadText(E, "CURRNAME");
    const int currType = ReadInt(E, "CURRTYPE");
    const QString name = ReadText(E, "NAME");
    if (typeName.trimmed().isEmpty() || currName.trimmed().isEmpty() || currType == -1 || name.trimmed().isEmpty())
        return 0;
    int typeID = FindPracTypeID(typeName);
    if (typeID == 0)
        typeID = AddGoodsType(typeName);
    const int currency = CurrencyIdOf(currName, currType);
    if (typeID == 0 || currency == 0)
        return 0;
    TPracObject g;
    g.Clear();
    g.Description = ReadText(E, "DESCRIPTION");
    g.PracName = name;
    g.Value = ReadMoney(E, "PRICE");
    // Without INITPRICE the initial value follows the price: PRICE 500 alone gives 500 for both.
    g.InitValue = E->HasAttr(QStringLiteral("INITPRICE")) ? ReadMoney(E, "INITPRICE") : g.Value;
    g.SetMessureObjID(currency);
    g.SetPracType(typeID);
    MustSave(g, "goods");
    PracMap.emplace_back(name, g.ID);
    return g.ID;
}

// Works with ImportCategory, which calls back here for the parent, so the two recurse up the chain
// of parents. A result of 0 means no category, and as a parent it puts the child at the top level.
int TImport::CategoryIdOf(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindCategoryID(Name))
        return id;
    // A chain of parents made on demand stops at a bounded depth.
    if (m_creatingCategories.size() >= MaxCreationChain)
        return 0;
    // A parent chain that comes back to a category being made stops there (top level).
    if (m_creatingCategories.contains(Name.toLower()))
        return 0;
    const TXmlNode *e = FindCategoryNode(Name, false);
    return e ? ImportCategory(e) : 0;
}

void TImport::ImportCategories()
{
    TXmlNode *section = GetSection(QStringLiteral("CATEGORYLIST"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "NAME");
        if (name.trimmed().isEmpty())
            continue;
        ++m_used;
        if (FindCategoryID(name) == 0)
            ImportCategory(child.get());
    }
}

// Creates the parent first, since its ID is needed for the save. If A names B as parent and B
// names A, importing A marks A and starts B; B finds A marked and gets parent 0; B is saved at the
// top level, then A is saved under B.
int TImport::ImportCategory(const TXmlNode *E)
{
    const QString name = ReadText(E, "NAME");
    const int ctype = ReadInt(E, "CTYPE");
    if (name.trimmed().isEmpty() || ctype == -1)
        return 0;
    const QString key = name.toLower();
    // Held in lower case, so a parent name that differs just in case still counts as the same
    // category. The mark must be set before the parent is looked up, or a loop would run on to the
    // depth limit.
    m_creatingCategories.insert(key);
    int parent = 0;
    const QString fname = ReadText(E, "FNAME");
    if (!fname.trimmed().isEmpty())
        parent = CategoryIdOf(fname);
    m_creatingCategories.remove(key);
    if (const int id = FindCategoryID(name))
        return id; // made meanwhile through its own chain
    TCategory c;
    c.Clear();
    c.CName = name;
    c.ID1 = parent;
    c.CType = ctype;
    c.mandatory = ReadBool(E, "MANDATORY");
    c.HideFlag = ReadBool(E, "HIDE");
    if (E->HasAttr(QStringLiteral("DESCRIPITON")))
        c.Description = ReadText(E, "DESCRIPITON");
    // An unreadable or negative FREQ becomes 0; unreadable text comes back from ReadInt as -1.
    if (E->HasAttr(QStringLiteral("FREQ")))
        c.Freq = qMax(0, ReadInt(E, "FREQ"));
    MustSave(c, "category");
    CategoryMap.emplace_back(name, c.ID);
    return c.ID;
}

// ---- Reminder settings and diary -------------------------------------------------------------------

void TImport::ImportReminderSettings()
{
    // Sets the five switches, then adds or updates the single settings. The section counts as used
    // even with no children, because the switches are written in any case.
    TXmlNode *section = GetSection(QStringLiteral("REMINDSET"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    ++m_used;
    jet::Connection *db = CurrentConnection->GetConnection();
    // The position gives the row: the name at index 0 belongs to id 1, so CREDIT sets id 2.
    // Reordering the list would set the wrong switches. A switch the document leaves out reads as
    // false and is turned off.
    static const char *const switches[] = {"ACCTBALA", "CREDIT", "BONDPRICE", "FUNDPRICE", "BUDGET"};
    for (int id = 1; id <= 5; ++id) {
        jet::Statement st = db->prepare(QStringLiteral("UPDATE TBRemindTypeSet SET IsRemind = ?1 WHERE id = ?2"));
        st.bindInt(1, ReadBool(section, switches[id - 1]) ? -1 : 0); // Yes/No as the book keeps it
        st.bindInt(2, id);
        st.run();
    }
    for (const auto &child : section->Children()) {
        ProgressStep();
        const int type = ReadInt(child.get(), "REMINDTYPE");
        const QString item = ReadText(child.get(), "ITEMNAME");
        int object = 0;
        // Tested before the account lookup, so that a setting for a refused account is counted in
        // Skipped and reported to the user.
        if ((type == 1 || type == 2) && IsLeftOutAccount(item)) {
            ++Skipped;
            continue;
        }
        if (type == 1 || type == 2)
            object = AccountIdOf(item);
        else if (type == 3)
            object = SecurityIdOf(item);
        else if (type == 4)
            object = FundIdOf(item);
        // Types 1 to 4 need an object and are dropped without one. Other types go on with object
        // 0.
        if (type >= 1 && type <= 4 && object < 1)
            continue;
        ++m_used;
        const double minValue = ReadFloat(child.get(), "MINVALUE", 0);
        const double maxValue = ReadFloat(child.get(), "MAXVALUE", 0);
        // Type and object together identify a setting. If the pair is already there its limits are
        // replaced, so importing the same document again does not add a second row.
        jet::Statement find = db->prepare(QStringLiteral("SELECT ID FROM TBRemindSetting WHERE RemindType = ?1 AND ObjectID = ?2"));
        find.bindInt(1, type);
        find.bindInt(2, object);
        if (find.step()) {
            const qint64 id = find.columnInt(0);
            jet::Statement up = db->prepare(QStringLiteral("UPDATE TBRemindSetting SET MinValue = ?1, MaxValue = ?2 WHERE ID = ?3"));
            up.bindDouble(1, minValue);
            up.bindDouble(2, maxValue);
            up.bindInt(3, id);
            up.run();
        } else {
            jet::Statement ins = db->prepare(QStringLiteral(
                "INSERT INTO TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) VALUES (?1, ?2, ?3, ?4)"));
            ins.bindInt(1, type);
            ins.bindInt(2, object);
            ins.bindDouble(3, minValue);
            ins.bindDouble(4, maxValue);
            ins.run();
        }
    }
}

// Merges the entries by day into the book's diary. An entry without text or without a date is
// passed over, while a malformed date throws and ends the import.
void TImport::ImportDiaries()
{
    TXmlNode *section = GetSection(QStringLiteral("DIARYS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    TDiary diary;
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString content = ReadText(child.get(), "CONTENT");
        if (content.isEmpty())
            continue;
        const TDateTime date = ReadDate(child.get(), "DATE");
        if (date <= 0)
            continue;
        ++m_used;
        diary.Clear();
        if (diary.LoadByDate(date)) {
            // The same text, ignoring case, is left as it is. Different text is added to the day's
            // entry with nothing in between: "A" in the book and "B" in the document give "AB".
            if (sameText(diary.Content, content))
                continue;
            diary.Content += content;
        } else {
            // The object is reused for each entry, and the failed load may have changed it, so it
            // is cleared again before a new day is filled in.
            diary.Clear();
            diary.TheDate = date;
            diary.Content = content;
        }
        MustSave(diary, "diary");
    }
}
