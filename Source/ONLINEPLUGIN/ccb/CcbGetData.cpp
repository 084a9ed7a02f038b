#include "CcbGetData.h"

#include "CCBParserUnt.h"
#include "CcbCardPages.h"
#include "CcbValues.h"
#include "Gbk.h"
#include "HtmlParseUtils.h"
#include "LogUtils.h"
#include "MyQuestion.h"
#include "OffLoop.h"
#include "PageDeadline.h"
#include "Pacing.h"
#include "StatementCheck.h"
#include "StaticDom.h"

#include <QDate>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

namespace {

const QString TooFast = QStringLiteral("两次提交时间间隔太短");

QString ymd(TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyyMMdd")); }

const QString DamagedReply = QStringLiteral("网银数据返回错误，请梢后再试！");
const QString SessionEndedText = QStringLiteral("银行结束了本次网银会话");

// A page of the bank read into a document and Read, off the event loop (a large page takes its time);
// one too large or nested too deep to be read is the bank's damaged answer.
void readPage(const QString &Html, const std::function<void(TStaticDom &)> &Read)
{
    plugread::OffLoop([&Html, &Read] {
        TStaticDom dom(Html);
        if (dom.Refused()) {
            pluglog::LogErr(QStringLiteral("page refused: too large or nested too deep"));
            throw ECcbError(DamagedReply);
        }
        Read(dom);
    });
}

// A card page the bank refused (its own error, a hurried request): the card pages swallow their
// errors, so the run's requests end here and the user hears where and why. A page that says the session
// ended is said as such.
void endBy(const std::exception &E, TUserInfo *User)
{
    const auto *ccb = dynamic_cast<const ECcbError *>(&E);
    if (ccb && User && !User->SessionEnded)
        User->NoteEnd(User->Asking, QString(ccb->Message()).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
}

} // namespace

const QString TGetData::XmlPath = QStringLiteral("/app/ccbMain");
const QString TGetData::PagePath = QStringLiteral("/app/B2CMainPlatV5");

TGetData::TGetData(TBankSession *Session) : m_session(Session) {}

QByteArray TGetData::FormBody(const QList<QPair<QString, QString>> &Pairs)
{
    QByteArray out;
    for (const auto &[key, value] : Pairs) {
        if (!out.isEmpty())
            out += '&';
        // GBK bytes, every byte outside the unreserved set as %XX.
        out += key.toLatin1() + '=' + gbk::encode(value).toPercentEncoding();
    }
    return out;
}

QString TGetData::Query(const QList<QPair<QString, QString>> &Pairs)
{
    return QLatin1Char('?') + QString::fromLatin1(FormBody(Pairs));
}

QString TGetData::AcctListQuery(const QString &SessionKey, const QString &UserNo)
{
    return Query({{QStringLiteral("TXCODE"), QStringLiteral("310102")},
                  {QStringLiteral("SKEY"), SessionKey},
                  {QStringLiteral("USERID"), UserNo},
                  {QStringLiteral("PT_STYLE"), QStringLiteral("9")}});
}

QString TGetData::BalanceQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo)
{
    return Query({{QStringLiteral("TXCODE"), QStringLiteral("310600")},
                  {QStringLiteral("BRANCHID"), Acct.BranchCode},
                  {QStringLiteral("SKEY"), SessionKey},
                  {QStringLiteral("USERID"), UserNo},
                  {QStringLiteral("ACC_NO"), Acct.AcctNo},
                  {QStringLiteral("ROW_NO"), QStringLiteral("1")},
                  {QStringLiteral("PT_STYLE"), QStringLiteral("9")}});
}

QString TGetData::HistoryQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo, TDateTime Start,
                               TDateTime End, int Page, const QString &Continuation)
{
    const QString number = Acct.AcctNo.section(QLatin1Char('-'), 0, 0);
    return Query({{QStringLiteral("TXCODE"), QStringLiteral("310200")},
                  {QStringLiteral("SKEY"), SessionKey},
                  {QStringLiteral("BRANCHID"), Acct.BranchCode},
                  {QStringLiteral("USERID"), UserNo},
                  {QStringLiteral("ACC_NO"), number},
                  {QStringLiteral("ACC_SIGN"), Acct.Sign},
                  {QStringLiteral("START_DATE"), ymd(Start)},
                  {QStringLiteral("END_DATE"), ymd(End)},
                  {QStringLiteral("PAGE"), QString::number(Page)},
                  {QStringLiteral("CURRENT_PAGE"), QString::number(qMax(Page - 1, 1))},
                  {QStringLiteral("PT_STYLE"), QStringLiteral("9")},
                  {QStringLiteral("A_STR"), Continuation}});
}

QString TGetData::RefreshQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo)
{
    return Query({{QStringLiteral("PT_STYLE"), QStringLiteral("9")},
                  {QStringLiteral("TXCODE"), QStringLiteral("310700")},
                  {QStringLiteral("SKEY"), SessionKey},
                  {QStringLiteral("BRANCHID"), Acct.BranchCode},
                  {QStringLiteral("USERID"), UserNo},
                  {QStringLiteral("ACC_NO"), Acct.BankNumber(true)},
                  {QStringLiteral("IS_UPDATE"), QStringLiteral("1")},
                  {QStringLiteral("ROW_NO"), QStringLiteral("1")}});
}

QString TGetData::CurTypeOf(const QString &CurrName)
{
    if (CurrName == QStringLiteral("人民币"))
        return QStringLiteral("01");
    if (CurrName == QStringLiteral("美元"))
        return QStringLiteral("14");
    return {};
}

QString TGetData::CardStatementQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo, int Index)
{
    return Query({{QStringLiteral("CCB_IBSVersion"), QStringLiteral("V5")},
                  {QStringLiteral("CUR_TYPE"), CurTypeOf(Acct.CurrName)},
                  {QStringLiteral("QUERY_DATE"), QString::number(Index)},
                  {QStringLiteral("PAGE"), QStringLiteral("1")},
                  {QStringLiteral("USERID"), UserNo},
                  {QStringLiteral("CARD_NO"), Acct.BankNumber()},
                  {QStringLiteral("SKEY"), SessionKey},
                  {QStringLiteral("BRANCHID"), Acct.BranchCode},
                  {QStringLiteral("TXCODE"), QStringLiteral("E30104")}});
}

// --- replies ------------------------------------------------------------------------------------------

void TGetData::asking(TUserInfo *AUser, const TAcctInfo *Acct, const QString &Step)
{
    if (TUserInfo *u = AUser ? AUser : User)
        u->Asking = TPageDeadline::WhereOf(Acct ? Acct->ShownName() : QString(), Step);
}

void TGetData::failed()
{
    LastFailure = m_session->LastTimedOut() ? TBankSession::TimedOutText : QString();
    if (!m_session->LastTimedOut() || !User)
        return;
    if (User->SessionKey.isEmpty())
        throw ECcbError(TBankSession::TimedOutText);
    if (!User->InHistory)
        User->NoteEnd(User->Asking, TBankSession::TimedOutText);
}

bool TGetData::loadReply(const QString &QueryText, const QByteArray *Form)
{
    QByteArray bytes;
    QString error;
    LastFailure.clear();
    const QUrl url = m_session->Address(XmlPath + (Form ? QString() : QueryText));
    const bool ok = Form ? m_session->Post(url, *Form, bytes, &error) : m_session->Get(url, bytes, &error);
    if (!ok) {
        pluglog::Log(QStringLiteral("request not completed: ") + error);
        m_reply.Load(QByteArray());
        failed();
        return false;
    }
    if (m_session->LastText().contains(TooFast))
        throw ECcbError(QStringLiteral("两次提交时间间隔太短，请稍后提交！"));
    // A damaged reply leaves no ROOT, which the error check reports. A large reply is read off the event
    // loop.
    const QByteArray charset = m_session->LastCharset();
    plugread::OffLoop([this, &bytes, &charset] { m_reply.Load(bytes, charset); });
    // A page in place of the reply that says the session ended ends the run's requests.
    if (!m_reply.Root() && User && !User->SessionKey.isEmpty() && User->NoteSessionEnd(m_session->LastText()))
        throw ECcbError(SessionEndedText);
    return true;
}

bool TGetData::CheckReplyError() const
{
    const TReplyNode *root = m_reply.Root();
    if (!root)
        throw ECcbError(DamagedReply);
    const TReplyNode *error = root->Child(QStringLiteral("ERROR"));
    if (!error)
        return false;
    QString built;
    if (const TReplyNode *list = error->Child(QStringLiteral("ERRORLIST")))
        for (const auto &line : list->Children)
            built += QStringLiteral("\r") + line->Text.trimmed().remove(QLatin1Char('\t'));
    if (User && !User->SessionKey.isEmpty())
        User->NoteSessionEnd(built);
    throw ECcbError(QStringLiteral("信息提示\r") + built);
}

bool TGetData::Logon(const QString &UserNo, const QString &Password, const QString &VerifyCode, TUserInfo *User)
{
    if (User)
        User->Progress(QStringLiteral("校验登录信息"));
    asking(User, nullptr, QStringLiteral("登录"));
    const QByteArray form = FormBody({{QStringLiteral("TXCODE"), QStringLiteral("100101")},
                                      {QStringLiteral("USERID"), UserNo},
                                      {QStringLiteral("LOGPASS"), Password},
                                      {QStringLiteral("PT_CONFIRM_PWD"), VerifyCode},
                                      {QStringLiteral("PT_STYLE"), QStringLiteral("9")}});
    if (!loadReply(QString(), &form))
        return false;
    CheckReplyError();
    bool result = false;
    if (!User)
        return result;
    try {
        const TReplyNode *question = m_reply.Find(QStringLiteral("QUESTION"));
        if (question) {
            const QString answer = AskHint ? AskHint(question->Text) : AskHintAnswer(question->Text);
            if (answer.isEmpty())
                return false;
            asking(User, nullptr, QStringLiteral("登录提示问题"));
            const QByteArray hint = FormBody({{QStringLiteral("PT_STYLE"), QStringLiteral("9")},
                                              {QStringLiteral("TXCODE"), QStringLiteral("100107")},
                                              {QStringLiteral("USERID"), UserNo},
                                              {QStringLiteral("ANSWER"), answer}});
            if (!loadReply(QString(), &hint))
                return false;
            try {
                CheckReplyError();
            } catch (const ECcbError &) {
                return false;
            }
        }
        result = true;
        User->Banks.Items.clear();
        const TReplyNode *root = m_reply.Root();
        if (!root)
            return result;
        User->UserNo = root->ChildText(QStringLiteral("USERID"));
        User->Password = Password;
        User->SessionKey = root->ChildText(QStringLiteral("SKEY"));
        User->AddBank();
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("logon reply: ") + QString::fromStdString(e.what()));
    }
    return result;
}

bool TGetData::QueryAcctList(TBankInfo *Bank, TUserInfo *User)
{
    User->Progress(QStringLiteral("获取账户列表"));
    asking(User, nullptr, QStringLiteral("账户列表"));
    if (!loadReply(AcctListQuery(User->SessionKey, User->UserNo))) {
        // Without the list there is nothing to walk: the run ends here and says so.
        if (!User->Stopped())
            User->NoteEnd(User->Asking, LastFailure.isEmpty() ? QStringLiteral("请求没有完成") : LastFailure);
        return false;
    }
    CheckReplyError();
    Bank->Accounts.clear();
    const TReplyNode *root = m_reply.Root();
    if (!root)
        return false;
    if (const TReplyNode *list = root->Child(QStringLiteral("ACCQUERYLIST")))
        for (const auto &item : list->Children) {
            TAcctInfo *a = Bank->AddAccount();
            a->BranchCode = item->ChildText(QStringLiteral("BBANK_NAME"));
            a->BranchName = BranchRegionName(a->BranchCode);
            a->AcctNo = item->ChildText(QStringLiteral("ACCOUNTNO"));
            a->LinkedAcct = User->LinkedAcctName(a->AcctNo);
            a->Sign = a->AcctNo;
            a->TypeCode = item->ChildText(QStringLiteral("ACCOUNTTYPE"));
            if (a->TypeCode.isEmpty())
                a->TypeCode = QStringLiteral("13");
            a->CurrName = item->ChildText(QStringLiteral("CASHTYPE"));
            ccbval::FillCurrency(*a, User->Parse);
            Currency balance;
            a->BalanceRead = ccbval::MoneyOf(item->ChildText(QStringLiteral("BALANCE")), balance);
            a->Balance = balance.toDouble();
            a->Usable = ccbval::Money(item->ChildText(QStringLiteral("USABLEBALANCE"))).toDouble();
            RefreshAccount(a, User);
        }
    for (const QString &name : {QStringLiteral("CHILDACCTLIST"), QStringLiteral("LKTACCTLIST")})
        if (const TReplyNode *list = root->Child(name))
            for (const auto &item : list->Children) {
                TAcctInfo *a = Bank->AddAccount();
                a->BranchCode = item->ChildText(QStringLiteral("BBANK_NAME"));
                a->BranchName = BranchRegionName(a->BranchCode);
                a->AcctNo = item->ChildText(QStringLiteral("ACCNO"));
                a->TypeCode = QStringLiteral("91");
                a->CurrName = item->ChildText(QStringLiteral("CASHTYPE"));
            }
    return true;
}

bool TGetData::QuerySubAccounts(TAcctInfo *Acct, TUserInfo *User)
{
    if (Acct->TypeCode != QLatin1String("91"))
        return false;
    asking(User, Acct, QStringLiteral("子账户"));
    if (!loadReply(BalanceQuery(*Acct, User->SessionKey, User->UserNo)))
        return false;
    CheckReplyError();
    Acct->SubAccounts.clear();
    const TReplyNode *list = m_reply.Find(QStringLiteral("ACCOUNTINFOLIST"));
    if (!list)
        return false;
    for (const auto &item : list->Children) {
        auto a = std::make_unique<TAcctInfo>(User);
        a->IsSubAccount = true;
        a->BranchCode = Acct->BranchCode;
        a->BranchName = Acct->BranchName;
        a->CurrName = item->ChildText(QStringLiteral("CASHTYPE"));
        a->TypeCode = TypeCodeOfSaveType(item->ChildText(QStringLiteral("SAVETYPE")));
        a->CashFlag = item->ChildText(QStringLiteral("CHAOHUI"));
        a->Sign = item->ChildText(QStringLiteral("ACC_SIGN"));
        a->OpenDate = ccbval::Date(item->ChildText(QStringLiteral("OPENDATE")));
        Currency balance;
        a->BalanceRead = ccbval::MoneyOf(item->ChildText(QStringLiteral("BALANCE")), balance);
        a->Balance = balance.toDouble();
        a->Usable = ccbval::Money(item->ChildText(QStringLiteral("USEBALANCE"))).toDouble();
        a->AcctNo = Acct->AcctNo + QLatin1Char('-') + a->Sign;
        a->LinkedAcct = User->LinkedAcctName(a->AcctNo);
        ccbval::FillCurrency(*a, User->Parse);
        Acct->SubAccounts.push_back(std::move(a));
    }
    return true;
}

bool TGetData::QueryBalance(TAcctInfo *Acct, TUserInfo *User)
{
    if (Acct->TypeCode == QLatin1String("91"))
        return false;
    asking(User, Acct, QStringLiteral("余额"));
    if (!loadReply(BalanceQuery(*Acct, User->SessionKey, User->UserNo)))
        return false;
    CheckReplyError();
    // A balance the reply does not give is not read, and never taken for 0.
    Acct->BalanceRead = false;
    const TReplyNode *list = m_reply.Find(QStringLiteral("ACCOUNTINFOLIST"));
    if (!list)
        return false;
    Currency balance, usable;
    bool read = true;
    for (const auto &item : list->Children) {
        Currency one;
        read = ccbval::MoneyOf(item->ChildText(QStringLiteral("BALANCE")), one) && read;
        balance += one;
        usable += ccbval::Money(item->ChildText(QStringLiteral("USEBALANCE")));
    }
    if (!read)
        return false;
    Acct->Balance = balance.toDouble();
    Acct->Usable = usable.toDouble();
    Acct->BalanceRead = true;
    return true;
}

namespace {

// The rows of a history reply as one text: a page the bank sends again has the same.
QString rowsText(const TReplyNode *List)
{
    QString text;
    if (List)
        for (const auto &item : List->Children) {
            for (const auto &field : item->Children)
                text += field->Name + QLatin1Char('=') + field->Text + QLatin1Char('\x1f');
            text += QLatin1Char('\x1e');
        }
    return text;
}

} // namespace

bool TGetData::historyPage(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End, int Page,
                           QString &Continuation, int &PageCount, QString &LastRows)
{
    if (Acct->TypeCode == QLatin1String("91"))
        return false;
    asking(User, Acct, QStringLiteral("交易明细第%1页").arg(Page));
    if (!loadReply(HistoryQuery(*Acct, User->SessionKey, User->UserNo, Start, End, Page, Continuation)))
        return false;
    CheckReplyError();
    try {
        const TReplyNode *root = m_reply.Root();
        if (!root)
            return false;
        // The same rows as the page before: the bank answered that page again. The walk ends here and
        // nothing is read twice.
        const QString rows = rowsText(root->Child(QStringLiteral("DETAILLIST")));
        if (Page > 1 && !rows.isEmpty() && rows == LastRows) {
            pluglog::Log(QStringLiteral("history page %1 repeats the page before: the walk ends").arg(Page));
            Acct->StatementCut = stmtcheck::RepeatedPage(Page - 1);
            PageCount = Page - 1;
            return false;
        }
        LastRows = rows;
        if (const TReplyNode *a = root->Child(QStringLiteral("A_STR")))
            Continuation = a->Text;
        if (const TReplyNode *list = root->Child(QStringLiteral("DETAILLIST")))
            for (const auto &item : list->Children) {
                const QString dateText = item->ChildText(QStringLiteral("CHANGEDATE"));
                const QString amountText = item->ChildText(QStringLiteral("CHANGEAMOUNT"));
                const QString memo = item->ChildText(QStringLiteral("MEMO"));
                TDateTime day = 0;
                Currency amount;
                const QString dateFault = ccbcheck::RowDateFault(dateText, day);
                const bool amountOk = ccbval::MoneyOf(amountText, amount);
                if (!dateFault.isEmpty() || !amountOk) {
                    Acct->LeaveOut({dateText, memo, amountText, dateFault.isEmpty() ? BadAmountWhy : dateFault});
                    continue;
                }
                TTransInfo *t = Acct->AddTrans();
                t->Place = item->ChildText(QStringLiteral("CHANGEPLACE"));
                t->BalanceRead = ccbval::MoneyOf(item->ChildText(QStringLiteral("BALANCE")), t->BalanceAfter);
                t->Memo = memo;
                t->Category = t->Memo;
                t->Direction = ccbval::Int(item->ChildText(QStringLiteral("INOUT")), 1);
                t->Amount = amount;
                t->Date = day;
                t->Kind = TTransInfo::TransKind(t->Category, t->Direction);
                if (t->Kind == 2) {
                    t->Category = QStringLiteral("其他支出");
                    User->Categories.AddCategory(t->Category, 2);
                } else if (t->Kind == 1) {
                    t->Category = QStringLiteral("其他收入");
                    User->Categories.AddCategory(t->Category, 1);
                }
            }
        // A damaged count never makes the walk endless; a statement longer than the walk goes is cut.
        const int count = ccbval::Int(root->ChildText(QStringLiteral("PAGECOUNT")), 1);
        if (count > MaxPages)
            Acct->StatementCut = stmtcheck::TooManyPages(MaxPages);
        PageCount = qBound(1, count, MaxPages);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TGetData::QueryHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End)
{
    User->Progress(QStringLiteral("获取账户") + Acct->AcctNo + QStringLiteral("交易信息"));
    if (Acct->TypeCode == QLatin1String("91"))
        return false; // no history for such an account
    Acct->StatementWanted = true;
    Acct->StatementWhole = false;
    Acct->StatementCut.clear();
    Acct->StatementBegin = Start;
    Acct->StatementEnd = End;
    Acct->LeftOut.clear();
    Acct->Trans.clear();
    const QString notDone = QStringLiteral("请求没有完成");
    try {
        RefreshAccount(Acct, User);
        // A bank that refuses requests following each other too closely gets the pause after the refresh.
        if (!User->Pause(plugpace::Pacing().RequestPause)) {
            Acct->StatementCut = notDone;
            return false;
        }
        QString continuation, lastRows;
        int pages = 1;
        const bool result = historyPage(Acct, User, Start, End, 1, continuation, pages, lastRows);
        bool whole = result;
        // A page the bank did not answer ends the walk there.
        if (!result && Acct->StatementCut.isEmpty() && !User->Stopped())
            Acct->StatementCut = stmtcheck::PageNotAnswered(1);
        for (int n = 2; whole && n <= pages; ++n) {
            int count = pages;
            whole = !User->Stopped() && historyPage(Acct, User, Start, End, n, continuation, count, lastRows) && count >= n;
            if (!whole && Acct->StatementCut.isEmpty() && !User->Stopped())
                Acct->StatementCut = stmtcheck::PageNotAnswered(n);
        }
        Acct->StatementWhole = whole && Acct->StatementCut.isEmpty();
        if (!Acct->StatementWhole && Acct->StatementCut.isEmpty())
            Acct->StatementCut = User->Ended() ? User->EndedWhy : notDone;
        return result;
    } catch (const ECcbError &e) {
        // The rows read so far stay; the rest of the period is not filled in.
        Acct->StatementCut = e.Message();
        throw;
    }
}

void TGetData::RefreshAccount(TAcctInfo *Acct, TUserInfo *User)
{
    // The answer is not read, except for the bank saying that it ended the session; a server that
    // leaves it unanswered ends the run as any page does.
    asking(User, Acct, QStringLiteral("账户刷新"));
    QByteArray ignored;
    if (m_session->Get(m_session->Address(PagePath + RefreshQuery(*Acct, User->SessionKey, User->UserNo)), ignored))
        User->NoteSessionEnd(m_session->LastText());
    else if (m_session->LastTimedOut() && !User->SessionKey.isEmpty() && !User->InHistory)
        User->NoteEnd(User->Asking, TBankSession::TimedOutText);
}

// --- pages --------------------------------------------------------------------------------------------

bool TGetData::loadPage(const QString &QueryText, QString &Text)
{
    QByteArray bytes;
    QString error;
    Text.clear();
    LastFailure.clear();
    if (!m_session->Get(m_session->Address(PagePath + QueryText), bytes, &error)) {
        pluglog::Log(QStringLiteral("page not completed: ") + error);
        failed();
        return false;
    }
    Text = m_session->LastText();
    if (Text.contains(TooFast))
        throw ECcbError(QStringLiteral("两次提交时间间隔太短，请稍后提交！"));
    // After the logon, a page that says the session ended ends the run's requests.
    if (User && !User->SessionKey.isEmpty() && User->NoteSessionEnd(Text))
        throw ECcbError(SessionEndedText);
    return !Text.isEmpty();
}

bool TGetData::FetchVerifyImage(const QString &FileName)
{
    if (User)
        User->Progress(QStringLiteral("下载附加码"));
    asking(User, nullptr, QStringLiteral("附加码"));
    LastFailure.clear();
    try {
        // The former picture never stays to be shown again.
        QFile file(FileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.close();
        QString html;
        if (!loadPage(QStringLiteral("?CCB_IBSVersion=V5&CUSTYPE=0&TXCODE=CLOGIN"), html))
            return false;
        if (m_session->Cancelled() || !html.contains(QStringLiteral("附加码")) || !html.contains(QStringLiteral("fujiama")))
            return false;
        QString source;
        bool found = false;
        readPage(html, [&](TStaticDom &Dom) {
            const QList<THtmlNode> images = Dom.ElementsByName(Dom.Document(), QStringLiteral("fujiama"));
            found = !images.isEmpty();
            if (found)
                source = Dom.Attribute(images.first(), QStringLiteral("src")).trimmed();
        });
        if (!found)
            return false;
        const QUrl page = m_session->Address(PagePath);
        const QUrl src = page.resolved(QUrl(source));
        if (!m_session->SameOrigin(src)) {
            pluglog::Log(QStringLiteral("verify image refused: not the bank's address"));
            return false;
        }
        QByteArray picture;
        if (!m_session->Get(src, picture) || picture.isEmpty()) {
            if (m_session->LastTimedOut())
                LastFailure = TBankSession::TimedOutText;
            return false;
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(picture) != picture.size())
            return false;
        return true;
    } catch (const ECcbError &e) {
        LastFailure = e.Message();
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

bool TGetData::QueryCardList(TBankInfo *Bank, TUserInfo *User)
{
    try {
        User->Progress(QStringLiteral("获取信用卡账户列表"));
        asking(User, nullptr, QStringLiteral("信用卡列表"));
        QString html;
        if (!loadPage(Query({{QStringLiteral("CCB_IBSVersion"), QStringLiteral("V5")},
                             {QStringLiteral("TXCODE"), QStringLiteral("310102")},
                             {QStringLiteral("SKEY"), User->SessionKey},
                             {QStringLiteral("USERID"), User->UserNo}}),
                      html))
            return false;
        if (!html.contains(QStringLiteral("信用卡")))
            return false;
        bool found = false;
        readPage(html, [&](TStaticDom &Dom) {
            const QList<THtmlNode> tables = Dom.ElementsByName(Dom.Document(), QStringLiteral("result"));
            found = !tables.isEmpty();
            if (found)
                ParseCardList(Dom, tables.first(), Bank, User);
        });
        return found;
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("card list: ") + QString::fromStdString(e.what()));
        endBy(e, User);
        return false;
    }
}

bool TGetData::QueryCardBalance(TAcctInfo *Acct, TUserInfo *User)
{
    if (Acct->TypeCode != QLatin1String("11"))
        return false;
    try {
        // The two currencies of one card are on one page: it is asked for once a run.
        const QString query = Query({{QStringLiteral("CCB_IBSVersion"), QStringLiteral("V5")},
                                     {QStringLiteral("ACC_NO"), Acct->BankNumber()},
                                     {QStringLiteral("TXCODE"), QStringLiteral("E30601")},
                                     {QStringLiteral("SKEY"), User->SessionKey},
                                     {QStringLiteral("USERID"), User->UserNo},
                                     {QStringLiteral("BRANCHID"), Acct->BranchCode}});
        asking(User, Acct, QStringLiteral("信用卡余额"));
        QString html = m_cardBalancePages.value(query);
        if (html.isEmpty()) {
            if (!loadPage(query, html))
                return false;
            m_cardBalancePages.insert(query, html);
        }
        Acct->BalanceRead = false;
        readPage(html, [&](TStaticDom &Dom) {
            const QList<THtmlNode> tables = Dom.ElementsByName(Dom.Document(), QStringLiteral("t1"));
            if (!tables.isEmpty())
                ParseCardBalance(Dom, tables.first(), Acct);
        });
        return true;
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("card balance: ") + QString::fromStdString(e.what()));
        endBy(e, User);
        return false;
    }
}

bool TGetData::QueryCardHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End)
{
    User->Progress(QStringLiteral("获取信用卡账户") + Acct->AcctNo + QStringLiteral("交易信息"));
    if (Acct->TypeCode != QLatin1String("11"))
        return false;
    Acct->StatementWanted = true;
    Acct->StatementWhole = false;
    Acct->StatementCut.clear();
    Acct->StatementBegin = Start;
    Acct->StatementEnd = End;
    Acct->LeftOut.clear();
    const QString notDone = QStringLiteral("请求没有完成");
    if (!User->Pause(plugpace::Pacing().StatementPause)) {
        Acct->StatementCut = notDone;
        return false;
    }
    RefreshAccount(Acct, User);
    try {
        bool whole = true;
        for (int n = 6; n >= 1; --n) {
            QString html;
            if (User->Stopped()) {
                whole = false;
                break;
            }
            asking(User, Acct, QStringLiteral("第%1期信用卡账单").arg(n));
            if (!loadPage(CardStatementQuery(*Acct, User->SessionKey, User->UserNo, n), html)) {
                // The statement of that month is missing; the others still come.
                if (whole && !User->Stopped())
                    Acct->StatementCut = QStringLiteral("网银没有返回第%1期账单").arg(n);
                whole = false;
                continue;
            }
            if (!User->Pause(plugpace::Pacing().StatementPause)) {
                whole = false;
                break;
            }
            if (html.contains(QStringLiteral("未查到相关记录")) || html.contains(QStringLiteral("无满足条件记录")))
                continue;
            readPage(html, [&](TStaticDom &Dom) { ParseCardStatement(Dom, Dom.Document(), Acct, User, Start, End); });
        }
        Acct->StatementWhole = whole;
        if (!whole && Acct->StatementCut.isEmpty())
            Acct->StatementCut = User->Ended() ? User->EndedWhy : notDone;
        return true;
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("card statement: ") + QString::fromStdString(e.what()));
        const auto *ccb = dynamic_cast<const ECcbError *>(&e);
        Acct->StatementCut = ccb ? ccb->Message() : QStringLiteral("下载出现异常");
        // A session the bank ended is told once, with what was not downloaded; so is the bank's own
        // error (a damaged or refused page): the box at the end names it with the statement. A page that
        // is no statement at all is said at once, with the card and the month it was asked for.
        if (OnNotice && !User->SessionEnded && !ccb)
            OnNotice(TPageDeadline::Say(QStringLiteral("下载出现异常"), User->Asking));
        return false;
    }
}
