// The companion's main window: its states, the messages of the main program and of a second start
// over the real sockets, starting the main program, the menus and the balloons.
#include "CompanionFixture.h"

#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kobbin_main_fm_test {
namespace {

using namespace companiontest;

// A window of the main program in this process, which notes what it is sent.
class FakeMainWindow : public win::WindowMessageSink
{
public:
    FakeMainWindow()
    {
        connect(this, &win::WindowMessageSink::messageReceived, this,
                [this](const win::WindowMessage &m) { received << m.msg; });
        win::RegisterWindow(this, MainWindowClass);
    }
    QList<quint32> received;
};

// Posts a message to the companion from another process (the test peer) and tells what it said.
QString postFromPeer(quint32 msg, qint64 wParam = 0, const QString &payload = QString())
{
    QProcess peer;
    peer.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("post"), QStringLiteral("TKobbin"), QString::number(msg),
                                                QString::number(wParam), QStringLiteral("0"), payload});
    if (!peer.waitForFinished(10000))
        return QStringLiteral("hung");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

class KobbinMainFmTest : public CompanionFixture
{
};

TEST_F(KobbinMainFmTest, ActionsAndMenusInOrder)
{
    mainForm->Start();
    EXPECT_EQ(mainForm->State(), 0);
    EXPECT_TRUE(mainForm->IsLocked()); // the program starts locked
    auto names = [](const QMenu *menu) {
        QStringList list;
        for (const QAction *action : menu->actions())
            list << action->objectName() + QLatin1Char(':') + action->text() + (action->isVisible() ? QString() : QStringLiteral("(hidden)"));
        return list;
    };
    EXPECT_EQ(names(mainForm->PmTray),
              (QStringList{"actOpenRecord:打开记账入口", "actRunLs:打开Larkspend", "actVisiteTvNet:访问Tovrin网",
                           "actLocked:离开加锁", "actOpenSetting:设置", "actShowKobbin:打开悬浮Kobbin(hidden)",
                           "actHideKobbin:关闭悬浮Kobbin(hidden)", "actQuitKobbin:退出"}));
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    // Without a tray the window's own menu must be able to end the program.
    EXPECT_EQ(names(mainForm->pmMain),
              (QStringList{"actOpenRecord:打开记账入口", "actRunLs:打开Larkspend", "actVisiteTvNet:访问Tovrin网",
                           "actLocked:离开加锁", "actOpenSetting:设置", "actQuitKobbin:退出"}));
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_TRUE(win::FindLocalWindow(QStringLiteral("TKobbin")) == mainForm.get());

    mainForm->actQuitKobbin->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(win::FindLocalWindow(QStringLiteral("TKobbin")), nullptr);
}

TEST_F(KobbinMainFmTest, MessagesOfTheMainProgramCloseAndFreeTheBook)
{
    TRecordFm *form = openEntry();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(mainForm->State(), 1);
    EXPECT_FALSE(mainForm->IsLocked());

    // The main program starts (another process, over the socket).
    mainProgramRuns = true;
    ASSERT_EQ(postFromPeer(UM_KOBBINSHOW), QStringLiteral("posted"));
    ASSERT_TRUE(pumpUntil([&] { return mainForm->State() == 4; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(kbook->IsOpen());
    EXPECT_FALSE(booktest::heldForOthers(home));
    for (QAction *action : {mainForm->actOpenRecord, mainForm->actOpenSetting, mainForm->actLocked})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(mainForm->actRunLs->isEnabled());
    mainForm->TrayIconLButtonDblClick();
    mainForm->actOpenRecord->trigger();
    pump();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(kbook->IsOpen());

    // Messages a peer may not give, or with parameters they never carry, change nothing.
    ASSERT_EQ(postFromPeer(UM_KOBBINSTATE, 0), QStringLiteral("posted"));
    ASSERT_EQ(postFromPeer(UM_KOBBINNORMAL, 1), QStringLiteral("posted"));
    ASSERT_EQ(postFromPeer(UM_KOBBINNORMAL, 0, QStringLiteral("x")), QStringLiteral("posted"));
    for (int i = 0; i < 20; ++i) {
        pump();
        QThread::msleep(5);
    }
    EXPECT_EQ(mainForm->State(), 4);

    // The main program has ended.
    mainProgramRuns = false;
    ASSERT_EQ(postFromPeer(UM_KOBBINNORMAL), QStringLiteral("posted"));
    ASSERT_TRUE(pumpUntil([&] { return mainForm->State() == 0; }));
    for (QAction *action : {mainForm->actOpenRecord, mainForm->actOpenSetting, mainForm->actLocked})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    // Before its upgrade the main program closes the companion.
    ASSERT_EQ(postFromPeer(win::WM_CLOSE), QStringLiteral("posted"));
    ASSERT_TRUE(pumpUntil([&] { return quits == 1; }));
}

TEST_F(KobbinMainFmTest, EntryWindowReportsItsState)
{
    TRecordFm *form = openEntry();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(mainForm->State(), 1);
    EXPECT_EQ(mainForm->Skin(), QStringLiteral("Recording.bmp"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(mainForm->State(), 0);
    EXPECT_EQ(mainForm->Skin(), QStringLiteral("KobbinNomorl.bmp"));

    // Shown again: the lists are read again, the state follows; the book closing closes every window.
    mainForm->actOpenRecord->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(mainForm->State(), 1);
    mainForm->actOpenSetting->trigger();
    ASSERT_NE(mainForm->SettingForm(), nullptr);
    EXPECT_TRUE(mainForm->SettingForm()->isVisible());
    EXPECT_EQ(mainForm->State(), 2);
    kbook->CloseBook();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainForm->SettingForm()->isVisible());
    EXPECT_EQ(mainForm->State(), 0);
    // The same number from anyone else is not a report.
    win::PostMessageToClass(QStringLiteral("TKobbin"), UM_KOBBINSTATE, 2);
    pump();
    EXPECT_EQ(mainForm->State(), 0);
}

TEST_F(KobbinMainFmTest, ASecondStartOpensTheEntryWindowOfTheFirst)
{
    mainForm->Start();
    QProcess second;
    second.start(QStringLiteral(KOBBIN_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(pumpUntil([&] { return mainForm->RecordForm() && mainForm->RecordForm()->isVisible(); }));
    EXPECT_EQ(mainForm->State(), 1);
    EXPECT_TRUE(kbook->IsOpen());
}

TEST_F(KobbinMainFmTest, StartedWhileTheMainProgramRuns)
{
    FakeMainWindow main;
    mainForm->Start();
    EXPECT_EQ(mainForm->State(), 4);
    EXPECT_EQ(mainForm->Skin(), QStringLiteral("LsOpenning.bmp"));
    EXPECT_FALSE(mainForm->actOpenRecord->isEnabled());
    mainForm->TrayIconLButtonDblClick();
    win::PostMessageToClass(QStringLiteral("TKobbin"), UM_ACTIVATE);
    pump();
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_FALSE(kbook->IsOpen());
}

TEST_F(KobbinMainFmTest, RunMainProgramActivatesARunningOneOrStartsTheOneBesideTheCompanion)
{
    mainForm->Start();
    {
        FakeMainWindow main;
        mainForm->RunMainProgram(1);
        pump();
        EXPECT_EQ(main.received, (QList<quint32>{UM_ACTIVATE, UM_SHOWREMINDERS}));
        main.received.clear();
        mainForm->RunMainProgram(0);
        pump();
        EXPECT_EQ(main.received, (QList<quint32>{UM_ACTIVATE}));
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(mainForm->State(), 0);
    }

    // Nothing there: the user is told, the state stays.
    mainForm->RunMainProgram(1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Larkspend的Exe文件没有找到。")});
    EXPECT_EQ(boxes.back().caption, QStringLiteral("TovrinKobbin"));
    EXPECT_EQ(mainForm->State(), 0);

    const QString program = programFolder + QStringLiteral("/Larkspend4");
    testenv::writeAll(program, "#!/bin/sh\n");
    boxes.clear();
    mainForm->RunMainProgram(0);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Larkspend的Exe文件无效。")});

    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    startSucceeds = false;
    boxes.clear();
    mainForm->RunMainProgram(0);
    // The program is there and may run, yet no process could be made for it.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("系统内存或资源已耗尽。")});
    EXPECT_EQ(mainForm->State(), 0);

    startSucceeds = true;
    started.clear();
    boxes.clear();
    mainForm->RunMainProgram(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, program);
    EXPECT_TRUE(QFileInfo(started[0].program).isAbsolute());
    EXPECT_EQ(started[0].args, (QStringList{QStringLiteral("TKobbin"), QStringLiteral("TRecentRemindsFm")}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(mainForm->State(), 4);

    // By default the main program is looked for beside the companion itself.
    const TKobbinMainFm plain(*kbook, *kobbinSettings);
    EXPECT_EQ(plain.ProgramFolder, win::ExecutableFolder());
}

TEST_F(KobbinMainFmTest, ABookThatCannotBeUsedIsReportedAndTheMainProgramOffered)
{
    setDefaultDB(books + QStringLiteral("/gone.ls4"));
    mainForm->Start();
    mainForm->actOpenRecord->trigger();
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("账簿连接不上，TovrinKobbin无法记账！请运行Larkspend软件。"),
                                       QStringLiteral("Larkspend的Exe文件没有找到。")}));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("报告"));
    EXPECT_EQ(mainForm->RecordForm(), nullptr);

    // A password not given is no failure to report.
    setDefaultDB(home);
    storeDigest(home, TBook::EncodePassword(QStringLiteral("pw")));
    boxes.clear();
    bool asked = false;
    shelltest::whenModal<TUnLockFm>([&asked](TUnLockFm *dialog) {
        asked = dialog != nullptr;
        if (dialog)
            dialog->BtnCancel->click();
    });
    mainForm->actOpenRecord->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_FALSE(kbook->IsOpen());
}

TEST_F(KobbinMainFmTest, ADamagedBookIsRefusedAndLeftAsItWas)
{
    const QByteArray garbage(64 * 1024, '\x5A');
    testenv::writeAll(home, garbage);
    mainForm->Start();
    mainForm->actOpenRecord->trigger();
    pump();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("账簿连接不上，TovrinKobbin无法记账！请运行Larkspend软件。")));
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_FALSE(kbook->IsOpen());
    EXPECT_EQ(testenv::readAll(home), garbage);
}

TEST_F(KobbinMainFmTest, BalloonsWithoutATrayAreANotice)
{
    mainForm->Start();
    mainForm->TrayIconMinimizeApp();
    EXPECT_TRUE(mainForm->Notice->isVisible());
    EXPECT_EQ(mainForm->Notice->Title(), QStringLiteral("TovrinKobbin提示您："));
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("TovrinKobbin已最小化，您可以右击此图标，选择菜单功能。"));
    // Nothing could bring a hidden window back without a tray.
    mainForm->actQuitKobbinFm->trigger();
    EXPECT_TRUE(mainForm->isVisible());

    const QImage window = mainForm->grab().toImage();
    const QImage notice = mainForm->Notice->grab().toImage();
    EXPECT_FALSE(window.isNull());
    if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty()) {
        window.save(dir + QStringLiteral("/KobbinMainFm.png"));
        notice.save(dir + QStringLiteral("/KobbinNotice.png"));
        mainForm->SetState(4);
        mainForm->grab().save(dir + QStringLiteral("/KobbinMainFm-4.png"));
    }
}

TEST_F(KobbinMainFmTest, OnlyAnHttpsHomePageIsOpened)
{
    const struct
    {
        QString page;
        bool opens;
    } cases[] = {{QString(), true},
                 {QStringLiteral("https://www.example.org/kobbin"), true},
                 {QStringLiteral("http://www.example.org/"), false},
                 {QStringLiteral("file:///etc/passwd"), false},
                 {QStringLiteral("javascript:alert(1)"), false},
                 {QStringLiteral("https://"), false}};
    for (const auto &c : cases) {
        TLsIniFile ini;
        ini.FileName = iniFile;
        if (c.page.isEmpty())
            ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("HomePage"), DefaultKobbinHomePage());
        else
            ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("HomePage"), c.page);
        mainForm.reset();
        kobbinSettings = std::make_unique<TKobbinSettings>(iniFile);
        makeMainForm();
        opened.clear();
        mainForm->actVisiteTvNet->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.page.toStdString();
    }
}

// Where no browser can be opened the menu item says so, with the address to open by hand, as the
// main program says it; where one can, nothing is said.
TEST_F(KobbinMainFmTest, TheWebLinkSaysWhenNoBrowserCanBeOpened)
{
    browserFound = false;
    boxes.clear();
    mainForm->actVisiteTvNet->trigger();
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, NoBrowserText(QUrl(opened.front())));
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("无法打开网页浏览器。请在浏览器中打开以下地址："))) << boxes.back().text.toStdString();
    browserFound = true;
    boxes.clear();
    mainForm->actVisiteTvNet->trigger();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KobbinMainFmTest, AProcessOfAnotherUserIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    mainForm->Start();
    // Open the folder and the socket to everyone, so that only the check of the peer stands.
    const QString runtime = userFolders.runtime();
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    for (const QString &name : QDir(runtime).entryList({QStringLiteral("*.sock")}, QDir::System))
        QFile::setPermissions(runtime + QLatin1Char('/') + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                     | QFileDevice::ReadOther | QFileDevice::WriteOther);
    QProcess peer;
    peer.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(9);
    });
    peer.start(QStringLiteral(WIN_TEST_PEER),
               {QStringLiteral("post"), QStringLiteral("TKobbin"), QString::number(UM_KOBBINSHOW), QStringLiteral("0"),
                QStringLiteral("0"), QString()});
    ASSERT_TRUE(peer.waitForFinished(10000));
    ASSERT_NE(peer.exitCode(), 9) << "could not become another user";
    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()).trimmed(), QStringLiteral("nobody"));
    for (int i = 0; i < 20; ++i) {
        pump();
        QThread::msleep(5);
    }
    EXPECT_EQ(mainForm->State(), 0);
}

// The main program's first steps as it takes them: it holds its single-instance mutex, then tells
// the companion that it starts, and only much later has its window. In between the companion's tick
// leaves the book alone. When the main program then dies without its closing notice, the next tick
// sees it gone, leaves state 4 and the book is the companion's again.
TEST_F(KobbinMainFmTest, TheBookStaysTheStartingMainProgramsAndComesBackWhenItDies)
{
    mainForm->Start();
    ASSERT_EQ(mainForm->State(), 0);
    QProcess starting;
    starting.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("hold"), QString(AppMutexName)});
    ASSERT_TRUE(starting.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(starting.readAllStandardOutput()).trimmed(), QStringLiteral("held"));
    ASSERT_EQ(postFromPeer(UM_KOBBINSHOW), QStringLiteral("posted"));
    ASSERT_TRUE(pumpUntil([&] { return mainForm->State() == 4; }));

    mainForm->RemindTimer()->Tick();
    EXPECT_FALSE(kbook->IsOpen());
    EXPECT_FALSE(booktest::heldForOthers(home));
    mainForm->TrayIconLButtonDblClick();
    pump();
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_EQ(mainForm->State(), 4);

    // Killed: no closing notice comes.
    starting.kill();
    ASSERT_TRUE(starting.waitForFinished(10000));
    mainForm->RemindTimer()->Tick();
    EXPECT_EQ(mainForm->State(), 0);
    EXPECT_TRUE(kbook->IsOpen());
    for (QAction *action : {mainForm->actOpenRecord, mainForm->actOpenSetting, mainForm->actLocked})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

// A user double-clicks the floating window to make an entry: a click, even a double one, starts no
// move of the window (under a window manager the move would take the second click away); a press
// dragged by more than the drag distance moves it.
TEST_F(KobbinMainFmTest, ADoubleClickOpensTheEntryAndOnlyADragMovesTheWindow)
{
    static int moves = 0;
    moves = 0;
    mainForm->BodyDrag.StartMove = [](QWidget *) { ++moves; };
    mainForm->Start();
    mainForm->actLocked->setChecked(false);
    ASSERT_TRUE(mainForm->isVisible());
    const QPoint at(mainForm->width() / 2, mainForm->height() / 2);
    QTest::mousePress(mainForm.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(mainForm.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(mainForm.get(), Qt::LeftButton, Qt::NoModifier, at);
    pump();
    EXPECT_EQ(moves, 0);
    ASSERT_NE(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());

    QTest::mousePress(mainForm.get(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(QApplication::startDragDistance() + 2, 0)),
                     QPointF(mainForm->mapToGlobal(at + QPoint(QApplication::startDragDistance() + 2, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mainForm.get(), &drag);
    EXPECT_EQ(moves, 1);
}

// Without a tray the floating window starts in the lower part of the work area, clear of the title
// buttons that maximised windows have at its top; its notices stand above it, not over it.
TEST_F(KobbinMainFmTest, TheFloatingWindowStartsClearOfOtherWindowsTitleButtons)
{
    mainForm->Start();
    ASSERT_TRUE(mainForm->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GT(mainForm->frameGeometry().top(), area.top() + area.height() / 2);
    EXPECT_TRUE(area.contains(mainForm->frameGeometry()));
    mainForm->ShowBalloon(QStringLiteral("您有8天没有记账了。"));
    EXPECT_FALSE(mainForm->Notice->frameGeometry().intersects(mainForm->frameGeometry()));
}

// Once a skin is drawn the window is the skin's picture: no stand-in words painted over it.
TEST_F(KobbinMainFmTest, ASkinIsDrawnWithoutTheStandInWords)
{
    mainForm->Start();
    ASSERT_TRUE(mainForm->SkinLoaded());
    QImage skin = LoadKobbinSkin(mainForm->Skin());
    ASSERT_FALSE(skin.isNull());
    skin = skin.scaled(mainForm->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage shot = mainForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), skin.size());
    int differ = 0;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            if (skin.pixel(x, y) != KobbinSkinTransparent && shot.pixel(x, y) != skin.pixel(x, y))
                ++differ;
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace kobbin_main_fm_test
