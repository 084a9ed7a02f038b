// The skins: windows shaped by their pictures (magenta is no part of a window), the pictures the
// build draws, and a missing picture that leaves a plain window.
#include "CompanionFixture.h"

#include <QBitmap>

namespace kobbin_skin_test {
namespace {

using namespace companiontest;

class KobbinSkinTest : public CompanionFixture
{
protected:
    // This counts how often the message about an unreadable picture stands in the log, so tests
    // can tell no record, one record and repeated ones apart.
    int skinLogRecords() const { return int(logText().count(QStringLiteral("皮肤图片无法读取"))); }
};

TEST_F(KobbinSkinTest, MagentaPixelsAreOutsideTheWindow)
{
    testenv::TempFolder faces;
    QImage frame(525, 424, QImage::Format_RGB32);
    frame.fill(qRgb(0xEE, 0xF5, 0xE8));
    // The squares are 10 by 10 pixels, so the right ones start at 525 - 10 = 515 and the lower
    // ones at 424 - 10 = 414. The points checked below lie on both sides of these edges, such as
    // (9, 9) outside and (10, 0) inside.
    for (const QPoint corner : {QPoint(0, 0), QPoint(515, 0), QPoint(0, 414), QPoint(515, 414)})
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                frame.setPixel(corner + QPoint(x, y), KobbinSkinTransparent);
    frame.setPixel(100, 100, qRgb(254, 0, 255)); // nearly magenta is part of the window
    ASSERT_TRUE(frame.save(faces.file(QStringLiteral("RecordFm.Bmp")), "BMP"));
    // The folder has to be set before the form is made, because the constructor already loads the
    // picture and sets the mask from it.
    SetKobbinSkinFolder(faces.path());

    TRecordFm form(*kbook, *kobbinSettings, mainForm.get());
    ASSERT_TRUE(form.Skin().IsLoaded());
    const QRegion mask = form.mask();
    for (const QPoint outside : {QPoint(0, 0), QPoint(9, 9), QPoint(524, 0), QPoint(0, 423), QPoint(524, 423)})
        EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
    for (const QPoint inside : {QPoint(10, 0), QPoint(262, 212), QPoint(100, 100), QPoint(514, 423)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    EXPECT_EQ(skinLogRecords(), 0);
}

TEST_F(KobbinSkinTest, TheBuildDrawsEverySkinWithTransparentCorners)
{
    const struct
    {
        const char *file;
        QSize size;
    } skins[] = {{"KobbinNomorl.bmp", {227, 179}}, {"Recording.bmp", {227, 179}}, {"Setting.bmp", {227, 179}},
                 {"LsOpenning.bmp", {227, 179}},   {"RecordFm.Bmp", {525, 424}},  {"SettingFm.Bmp", {517, 397}}};
    for (const auto &s : skins) {
        const QImage picture = LoadKobbinSkin(QString::fromLatin1(s.file));
        ASSERT_FALSE(picture.isNull()) << s.file;
        EXPECT_EQ(picture.size(), s.size) << s.file;
        // The alpha byte is masked off, so only the colour is compared and the result doesn't
        // depend on whether the picture's format stores alpha.
        EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, KobbinSkinTransparent & 0xFFFFFF) << s.file;
        EXPECT_NE(picture.pixel(s.size.width() / 2, s.size.height() / 2) & 0xFFFFFF, KobbinSkinTransparent & 0xFFFFFF)
            << s.file;
    }
    // Each state shows its own picture, and the window takes its shape.
    mainForm->Start();
    for (int state : {0, 1, 2, 4}) {
        mainForm->SetState(state);
        EXPECT_TRUE(mainForm->SkinLoaded()) << state;
        EXPECT_FALSE(mainForm->mask().contains(QPoint(0, 0))) << state;
        // This is the middle of the 227 by 179 picture. Together with the corner above it shows
        // that the mask has a shape and is neither empty nor the full rectangle.
        EXPECT_TRUE(mainForm->mask().contains(QPoint(113, 89))) << state;
        // Pictures are saved only when the variable names a folder. No check depends on them.
        if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty())
            mainForm->grab().save(dir + QStringLiteral("/KobbinMainFm-skin-%1.png").arg(state));
    }
    EXPECT_EQ(skinLogRecords(), 0);
}

TEST_F(KobbinSkinTest, AMissingPictureLeavesAPlainWindowAndOneLogRecord)
{
    testenv::TempFolder empty;
    SetKobbinSkinFolder(empty.path());
    mainForm->Start();
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_FALSE(mainForm->SkinLoaded());
    // For Qt an empty mask means no mask at all, so the whole rectangle is shown and takes clicks.
    EXPECT_TRUE(mainForm->mask().isEmpty());
    // This is counted before the entry window opens, as that window looks for a picture of its own
    // and could add to the log.
    EXPECT_EQ(skinLogRecords(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("KobbinNomorl.bmp")));
    const QImage plain = mainForm->grab().toImage();
    EXPECT_FALSE(plain.isNull());

    // The entry window too is plain, and works.
    mainForm->actOpenRecord->trigger();
    ASSERT_NE(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());
    EXPECT_FALSE(mainForm->RecordForm()->Skin().IsLoaded());
    EXPECT_TRUE(mainForm->RecordForm()->mask().isEmpty());
    if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty()) {
        plain.save(dir + QStringLiteral("/KobbinMainFm-plain.png"));
        mainForm->RecordForm()->grab().save(dir + QStringLiteral("/RecordFm-plain.png"));
    }

    // A name that is no file of the folder is never read.
    EXPECT_TRUE(LoadKobbinSkin(QStringLiteral("../KobbinFace/RecordFm.Bmp")).isNull());
}

} // namespace
} // namespace kobbin_skin_test
