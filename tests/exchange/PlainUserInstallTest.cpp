// One installation serves several users: a plain user on an installation nobody but its owner may
// write (root's, as an installed program is) makes a book from the template, enters a price, changes
// the trading fees and imports a file; every write lands in the user's own folders and the
// installation stays as it was, byte for byte.
//
// The user is played by this test program itself, started again under the plain user's identity
// (nobody, when the tests run as root; else the caller, on an installation made read-only) with a
// home of its own; it runs only the part of the test that the environment names.
#include "BondCalc.h"
#include "Book.h"
#include "ErrProcess.h"
#include "ImportUt.h"
#include "SettingUT.h"
#include "TransObject.h"
#include "tvUtils.h"

#include "Gbk.h"
#include "JetConnection.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plain_user_install_test {
namespace {

const char *const InstallVariable = "LARKSPEND_TEST_PLAIN_USER_INSTALL";
constexpr uid_t Nobody = 65534;

// Every file and folder of Root with its mode, owner and content digest.
QStringList treeState(const QString &Root)
{
    QStringList state;
    QDirIterator it(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st{};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QString line = QStringLiteral("%1 %2 %3").arg(path).arg(st.st_mode, 0, 8).arg(st.st_uid);
        if (S_ISREG(st.st_mode))
            line += QLatin1Char(' ')
                + QString::fromLatin1(QCryptographicHash::hash(testenv::readAll(path), QCryptographicHash::Sha256).toHex());
        state << line;
    }
    state.sort();
    return state;
}

QString scalar(jet::Connection &Connection, const QString &Sql)
{
    jet::Statement st = Connection.prepare(Sql);
    return st.step() ? st.columnText(0) : QStringLiteral("<none>");
}

// A folder of its own under /tmp (reachable by every user), mode Mode.
QString makeFolder(const char *Pattern, mode_t Mode)
{
    QByteArray path = QByteArray("/tmp/") + Pattern;
    if (!::mkdtemp(path.data()))
        return {};
    ::chmod(path.constData(), Mode);
    return QString::fromLocal8Bit(path);
}

} // namespace

TEST(PlainUserInstall, ATemplateBookPricesFeesAndAnImportLeaveTheInstallationAsItWas)
{
    const bool root = ::geteuid() == 0;
    const QString install = makeFolder("larkspend-install-XXXXXX", 0755);
    const QString scratch = makeFolder("larkspend-plain-XXXXXX", 0700);
    ASSERT_FALSE(install.isEmpty());
    ASSERT_FALSE(scratch.isEmpty());
    for (const char *sub : {"Program", "Data"})
        ASSERT_TRUE(QDir(install).mkdir(QString::fromLatin1(sub)));
    ASSERT_TRUE(QFile::copy(testenv::programDir() + QStringLiteral("/ls.mdw"), install + QStringLiteral("/Program/ls.mdw")));
    ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), install + QStringLiteral("/Data/blank4")));
    ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb")));
    // As installed: folders 0755 and files 0644 of root; a plain user's own test gets read-only modes.
    QDirIterator it(install, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool folder = QFileInfo(path).isDir();
        ::chmod(QFile::encodeName(path).constData(), root ? (folder ? 0755 : 0644) : (folder ? 0555 : 0444));
    }
    if (!root)
        ::chmod(QFile::encodeName(install).constData(), 0555);
    else
        ASSERT_EQ(::chown(QFile::encodeName(scratch).constData(), Nobody, Nobody), 0);
    const QStringList before = treeState(install);

    QProcess user;
    user.setProgram(QCoreApplication::applicationFilePath());
    user.setArguments({QStringLiteral("--gtest_filter=PlainUserInstall.ThePlainUsersPart")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(InstallVariable), install);
    env.insert(QStringLiteral("TMPDIR"), scratch); // the plain user's home is made there
    env.remove(QStringLiteral("LARKSPEND_TEST_KEEP_HOME"));
    user.setProcessEnvironment(env);
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (root)
        user.setChildProcessModifier([&self] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(99);
            if (::access(self.constData(), X_OK) != 0)
                ::_exit(98); // a build in a folder closed to other users
        });
    user.start();
    ASSERT_TRUE(user.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(user.readAllStandardOutput() + user.readAllStandardError());
    const int code = user.exitCode();

    EXPECT_EQ(treeState(install), before);
    ::chmod(QFile::encodeName(install).constData(), 0755);
    QDirIterator undo(install, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (undo.hasNext())
        ::chmod(QFile::encodeName(undo.next()).constData(), 0755);
    QDir(install).removeRecursively();
    QDir(scratch).removeRecursively();
    ASSERT_NE(code, 99) << "could not become the plain user";
    if (code == 98)
        GTEST_SKIP() << "the test program lies where another user cannot run it";
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// The plain user's part: run only as the child of the test above.
TEST(PlainUserInstall, ThePlainUsersPart)
{
    const QString install = qEnvironmentVariable(InstallVariable);
    if (install.isEmpty())
        GTEST_SKIP() << "run by the test above as the plain user";
    QStringList boxes;
    SetMessageBoxHook([&boxes](const QString &Text, const QString &, int Flags) {
        boxes << Text;
        return (Flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });
    TSettings settings(false, install);
    boxes.clear(); // the notice of an installation started for the first time
    ASSERT_TRUE(QFileInfo(settings.GetDataPath() + QStringLiteral("lslink.mdb")).isFile());
    ASSERT_FALSE(QFileInfo(settings.GetDataPath()).isWritable()) << "the installation must be read-only here";

    TBook book(settings.DBConnect());
    const QString file = settings.GetUserDataPath() + QStringLiteral("我的家.ls4");
    ASSERT_TRUE(QDir().mkpath(settings.GetUserDataPath()));
    ASSERT_TRUE(book.CreateBook(file)) << boxes.join(QLatin1Char('|')).toStdString();
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(book.OpenBook(file, hash), 0) << boxes.join(QLatin1Char('|')).toStdString();
    jet::Connection &db = *settings.DBConnect()->GetConnection();
    const QString own = settings.GetLinkDBFile();
    ASSERT_EQ(db.attachments().size(), 1);
    EXPECT_EQ(db.attachments().at(0).second, own);
    EXPECT_TRUE(own.startsWith(TSettings::UserDataFolder() + QLatin1Char('/')));

    // A price entered for a security goes into the shared history.
    TSecuritiesObj stock;
    stock.SecuCode = QStringLiteral("600999");
    stock.SecuName = QStringLiteral("招商证券");
    stock.SecuType = 2;
    ASSERT_TRUE(stock.Save());
    ASSERT_GT(stock.AddPrice(nullptr, jetdate::today() - 1, Currency::fromDouble(12.34)), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Price FROM lslink.TBSecuPrice WHERE SecuCode='600999'")),
              QStringLiteral("12.34"));

    // The public fee schedule.
    TBondCalc calc;
    ASSERT_TRUE(calc.LoadFees(0));
    TTransFeeRec fee;
    calc.GetFeeRec(1, 0, fee);
    fee.YJFL = 0.0017;
    calc.SetFeeRec(fee);
    ASSERT_TRUE(calc.SaveFees(0));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT YJFL FROM lslink.TbTransFee WHERE Type=1")), QStringLiteral("0.0017"));

    // An exchange file whose public fee schedule is taken in.
    const QString doc = settings.GetUserDataPath() + QStringLiteral("费率.xml");
    testenv::writeAll(doc, gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1\">"
                                                      "<TRANSFEES><ACCT NAME=\"\"><FEE TYPE=\"1\" YJFL=\"0.0021\"/></ACCT>"
                                                      "</TRANSFEES></INOUTDATA>")));
    TImport importer;
    importer.SelectAllKinds();
    importer.ShowResultText = false;
    ASSERT_EQ(importer.ImportFromFile(doc, nullptr), 0) << importer.FailReason.toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT YJFL FROM lslink.TbTransFee WHERE Type=1")), QStringLiteral("0.0021"));

    book.CloseBook();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // The next open finds the user's copy with what was written.
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM lslink.TBSecuPrice WHERE SecuCode='600999'")),
              QStringLiteral("1"));
    book.CloseBook();
}

} // namespace plain_user_install_test
