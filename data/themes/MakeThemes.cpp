// Lays out the installation's themes, splash picture and event sounds, made from the built-in
// frame pictures (data/pictures): the theme "Larkspend4" in the built-in colours and the four
// household themes recoloured to their own hue, each a folder with "Theme.ini" (GBK) and its
// bitmaps; Picture/Splash.bmp; and the ten Sound/*.wav files (short tones of our own).
//   make_themes <pictures folder> <installation folder>
#include "Gbk.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

struct Theme
{
    // UTF-8 text, decoded with fromUtf8. It serves both as the theme's folder name and as its
    // ThemeName entry, so it must be valid as a folder name.
    const char *name;
    int hue; // -1: the built-in colours
    const char *remark;
};

const Theme Themes[] = {{"Larkspend4", -1, "默认主题"},
                        {"温馨的家", 28, "温暖的橙色"},
                        {"二人世界", 340, "甜蜜的粉色"},
                        {"潇洒男士", 212, "沉稳的蓝色"},
                        {"白领丽人", 282, "优雅的紫色"}};

// recolour compares with this exactly, so it has to equal the Key that
// data/pictures/DrawPictures.cpp paints into the frame corners.
const QRgb Key = 0xFFBCBCBC; // the frames' transparent colour, kept as it is

// The picture recoloured to Hue: every coloured pixel takes the hue, keeping its saturation and value.
QImage recolour(const QImage &Source, int Hue)
{
    // ARGB32 lets each scan line be read as an array of QRgb below, whatever format the PNG was
    // loaded in. The conversion also gives a picture of our own, so the source stays as it was.
    QImage image = Source.convertToFormat(QImage::Format_ARGB32);
    if (Hue < 0)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == Key)
                continue;
            QColor c = QColor::fromRgba(line[x]);
            // Greys and whites have hardly any saturation and a meaningless hue, so they stay; the
            // white cross remains white. The pale button rim, with 232 as its largest and 200 as
            // its smallest part, comes to about 35 of 255 and does take the new hue.
            if (c.hsvSaturation() > 30)
                c.setHsv(Hue, c.hsvSaturation(), c.value(), c.alpha());
            line[x] = c.rgba();
        }
    }
    return image;
}

// Flattens onto Back (the transparent colour where the picture is see-through) and saves as BMP.
bool saveBmp(const QImage &Image, const QString &File, QRgb Back = Key)
{
    // RGB32 has no alpha, so half-transparent edge pixels are blended with Back as the picture is
    // drawn over it. Pick Back to suit the ground the bitmap will be shown on.
    QImage flat(Image.size(), QImage::Format_RGB32);
    flat.fill(Back);
    QPainter p(&flat);
    p.drawImage(0, 0, Image);
    p.end();
    return flat.save(File, "BMP");
}

// The mask drops the alpha byte, and the padding keeps leading zeros: the colour 0x14, 0x60, 0x06
// gives "#146006".
QString hex(const QColor &C) { return QStringLiteral("#%1").arg(C.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// A negative hue returns the built-in colour and ignores Sat and Val. Otherwise Hue must be 0 to
// 359 and the other two 0 to 255, the ranges of Qt's HSV colours.
QColor tone(int Hue, int Sat, int Val, const QColor &BuiltIn)
{
    return Hue < 0 ? BuiltIn : QColor::fromHsv(Hue, Sat, Val);
}

QString themeIni(const Theme &T)
{
    // Five shades of one hue supply nearly all entries, so changing one here moves menu, grid,
    // panels and tabs together. Only the window grounds have shades of their own.
    const int h = T.hue;
    const QColor dark = tone(h, 230, 150, QColor(0x1E, 0x93, 0x0B));
    const QColor darker = tone(h, 240, 100, QColor(0x14, 0x60, 0x06));
    const QColor light = tone(h, 40, 245, QColor(0xDC, 0xE6, 0xDC));
    const QColor pale = tone(h, 16, 252, QColor(0xEF, 0xF9, 0xEB));
    const QColor mid = tone(h, 110, 215, QColor(0x8E, 0xD0, 0x7B));
    QString s;
    // The parameter Key is the entry's name and hides the pixel constant. Entries belong to the
    // last section header written, so the order of the calls below is the structure of the file.
    const auto line = [&s](const QString &Key, const QString &Value) { s += Key + QLatin1Char('=') + Value + QStringLiteral("\r\n"); };
    const auto section = [&s](const char *Name) { s += QStringLiteral("[%1]\r\n").arg(QLatin1String(Name)); };
    section("ThemeInfo");
    line(QStringLiteral("ThemeName"), QString::fromUtf8(T.name));
    line(QStringLiteral("PubDate"), QStringLiteral("2026-12-01"));
    line(QStringLiteral("Author"), QStringLiteral("Larkspend"));
    line(QStringLiteral("Email"), QString());
    line(QStringLiteral("Homepage"), QString());
    line(QStringLiteral("Remark"), QString::fromUtf8(T.remark));
    section("Dialog");
    // A very low saturation keeps the ground almost grey with just a hint of the theme's hue.
    line(QStringLiteral("BGColor"), hex(tone(h, 8, 240, QColor(0xEF, 0xEF, 0xEF))));
    line(QStringLiteral("ButtonHighlightColor"), hex(mid));
    line(QStringLiteral("ButtonHotTrackColor"), hex(mid));
    section("ChildForm");
    line(QStringLiteral("BGColor"), hex(tone(h, 10, 242, QColor(0xF2, 0xF2, 0xEE))));
    line(QStringLiteral("ToolBtnHighlightColor"), hex(mid));
    line(QStringLiteral("ToolBtnHotTrackColor"), hex(mid));
    line(QStringLiteral("PanelColor"), hex(light));
    line(QStringLiteral("PanelHeaderColor"), hex(dark));
    line(QStringLiteral("TabSelectedColor"), hex(mid));
    section("MainForm");
    line(QStringLiteral("MainColor"), hex(tone(h, 6, 247, QColor(0xF7, 0xF7, 0xF7))));
    line(QStringLiteral("ViewBarSelectedBarColor"), hex(dark));
    line(QStringLiteral("ViewBarSelectedBarBorderColor"), hex(darker));
    line(QStringLiteral("ViewBarHoverBarColor"), hex(light));
    line(QStringLiteral("ViewBarHoverBarBorderColor"), hex(mid));
    section("Menu");
    line(QStringLiteral("BorderColor"), hex(dark));
    line(QStringLiteral("IconBarColor"), hex(light));
    line(QStringLiteral("IconBarColorTo"), hex(mid));
    line(QStringLiteral("SeparatorColor"), hex(mid));
    line(QStringLiteral("SelectedItemColor"), hex(pale));
    line(QStringLiteral("SelectedItemBorderColor"), hex(dark));
    line(QStringLiteral("SelectedItemFontColor"), hex(darker));
    line(QStringLiteral("MainMenuColor"), hex(pale));
    line(QStringLiteral("MainMenuColorTo"), hex(light));
    line(QStringLiteral("MainMenuSelectedColor"), hex(mid));
    line(QStringLiteral("MainMenuSelectedBorderColor"), hex(dark));
    line(QStringLiteral("MainMenuHoverColor"), hex(pale));
    line(QStringLiteral("MainMenuHoverdBorderColor"), hex(dark));
    section("Grid");
    line(QStringLiteral("Header"), hex(mid));
    line(QStringLiteral("Odd"), hex(pale));
    line(QStringLiteral("HighLight"), hex(darker));
    return s;
}

// A side-bar tab, unselected or selected.
QImage tab(int Hue, bool Selected)
{
    QImage image(84, 26, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The built-in theme has no hue to work with, so its tabs use a fixed green.
    const int hue = Hue < 0 ? 108 : Hue;
    QLinearGradient g(0, 0, 0, image.height());
    // A selected tab is strongly coloured and darkens downwards; an unselected one is almost
    // white.
    g.setColorAt(0, Selected ? QColor::fromHsv(hue, 170, 200) : QColor::fromHsv(hue, 10, 250));
    g.setColorAt(1, Selected ? QColor::fromHsv(hue, 230, 150) : QColor::fromHsv(hue, 30, 230));
    p.setBrush(g);
    p.setPen(QColor(0x8B, 0x8B, 0x8B));
    // The shape is made taller than the picture on purpose: it ends at 32.5 and its lower rounding
    // starts at 26.5, below the 26 rows. Only the upper corners look round, and the sides run
    // straight off the bottom.
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() + 6), 6, 6);
    return image;
}

// A preview: a page frame with a dialog on it, in the theme's pictures.
QImage preview(const QString &Folder)
{
    // The pieces are read back from the bitmaps in the theme folder, so those must be saved before
    // this is called. Folder has to end with a slash, because the file names are simply appended.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&image);
    const auto frame = [&](const QString &Border, QRect R) {
        const QImage tl(Folder + Border + QStringLiteral("TopLeft.bmp")), tc(Folder + Border + QStringLiteral("TopCenter.bmp")),
            tr(Folder + Border + QStringLiteral("TopRight.bmp")), l(Folder + Border + QStringLiteral("Left.bmp")),
            r(Folder + Border + QStringLiteral("Right.bmp")), bl(Folder + Border + QStringLiteral("BottomLeft.bmp")),
            bc(Folder + Border + QStringLiteral("BottomCenter.bmp")), br(Folder + Border + QStringLiteral("BottomRight.bmp"));
        p.fillRect(R, Qt::white);
        // The corners keep their size and the centre is stretched between them: in a frame 228
        // wide with corners of 24, it covers 180.
        p.drawImage(QRect(R.left() + tl.width(), R.top(), R.width() - tl.width() - tr.width(), tc.height()), tc);
        p.drawImage(R.topLeft(), tl);
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the outer
        // limit. For the page frame that is 233 + 1 - 24 = 210.
        p.drawImage(QPoint(R.right() + 1 - tr.width(), R.top()), tr);
        p.drawImage(QRect(R.left(), R.top() + tl.height(), l.width(), R.height() - tl.height() - bl.height()), l);
        // The side is stretched over what the two corner pieces leave: 148 - 28 - 4 = 116 rows for
        // the page.
        p.drawImage(QRect(R.right() + 1 - r.width(), R.top() + tr.height(), r.width(), R.height() - tr.height() - br.height()), r);
        p.drawImage(QRect(R.left() + bl.width(), R.bottom() + 1 - bc.height(), R.width() - bl.width() - br.width(), bc.height()), bc);
        p.drawImage(QPoint(R.left(), R.bottom() + 1 - bl.height()), bl);
        p.drawImage(QPoint(R.right() + 1 - br.width(), R.bottom() + 1 - br.height()), br);
    };
    frame(QStringLiteral("ChildFormBorder"), QRect(6, 6, 228, 148));
    // Drawn second, so that the dialog lies on top of the page.
    frame(QStringLiteral("DlgBorder"), QRect(60, 56, 130, 84));
    return image;
}

bool writeTheme(const QString &Pictures, const QString &Root, const Theme &T)
{
    // The trailing slash matters, as all file names, including those in preview, are appended
    // directly.
    const QString folder = Root + QStringLiteral("/Theme/") + QString::fromUtf8(T.name) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return false;
    struct Piece
    {
        const char *from, *to;
    };
    // Pairs the end of a source name with the end of a target name. "TopLeft" turns
    // "DlgTopLeft.png" into "DlgBorderTopLeft.bmp", and "ChildTopLeft.png" into
    // "ChildFormBorderTopLeft.bmp".
    static const Piece pieces[] = {{"TopLeft", "BorderTopLeft"},         {"TopCenter", "BorderTopCenter"},
                                   {"TopRight", "BorderTopRight"},       {"BorderLeft", "BorderLeft"},
                                   {"BorderRight", "BorderRight"},       {"BottomLeft", "BorderBottomLeft"},
                                   {"BottomCenter", "BorderBottomCenter"}, {"BottomRight", "BorderBottomRight"},
                                   {"CloseNormal", "CaptionCloseBtnNormal"}, {"CloseHot", "CaptionCloseBtnHot"},
                                   {"CloseDown", "CaptionCloseBtnDown"}, {"HelpNormal", "CaptionHelpBtnNormal"},
                                   {"HelpHot", "CaptionHelpBtnHot"},     {"HelpDown", "CaptionHelpBtnDown"}};
    for (const bool dialog : {false, true}) {
        for (const Piece &piece : pieces) {
            const QString source = Pictures + (dialog ? QStringLiteral("/Dlg") : QStringLiteral("/Child")) +
                                   QLatin1String(piece.from) + QStringLiteral(".png");
            const QImage image(source);
            // QImage reports a missing or unreadable file only by being null. The theme is given
            // up here, and what was already written stays in its folder.
            if (image.isNull()) {
                std::fprintf(stderr, "make_themes: cannot read %s\n", qPrintable(source));
                return false;
            }
            const QString target = folder + (dialog ? QStringLiteral("Dlg") : QStringLiteral("ChildForm")) +
                                   QLatin1String(piece.to) + QStringLiteral(".bmp");
            if (!saveBmp(recolour(image, T.hue), target))
                return false;
        }
    }
    static const char *const tabs[] = {"Account", "Plan", "Report", "Info", "Tool"};
    for (const char *name : tabs) {
        // The tabs look alike and differ only in file name. Their cut corners are filled with
        // F7F7F7, the MainColor of the built-in theme, instead of the frames' Key.
        if (!saveBmp(tab(T.hue, false), folder + QStringLiteral("ViewBarTab%1Normal.bmp").arg(QLatin1String(name)), 0xFFF7F7F7)
            || !saveBmp(tab(T.hue, true), folder + QStringLiteral("ViewBarTab%1Selected.bmp").arg(QLatin1String(name)), 0xFFF7F7F7))
            return false;
    }
    // This has to follow the loop over the pieces, whose bitmaps the preview loads.
    if (!preview(folder).save(folder + QStringLiteral("Preview.bmp"), "BMP"))
        return false;
    QFile ini(folder + QStringLiteral("Theme.ini"));
    // write gives -1 on failure, so a positive count is asked for. The text is turned into GBK
    // bytes only here.
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(gbk::encode(themeIni(T))) > 0;
}

// A short tone: a few notes of Frequencies, 16-bit mono.
bool writeWave(const QString &File, std::initializer_list<double> Frequencies)
{
    constexpr int Rate = 22050;
    constexpr double NoteSeconds = 0.12;
    QByteArray samples;
    for (const double f : Frequencies) {
        // Each note has 22050 x 0.12 = 2646 samples, so three notes make 7938 samples or 15876
        // bytes.
        const int n = int(Rate * NoteSeconds);
        for (int i = 0; i < n; ++i) {
            // The volume rises over the first 300 samples and falls over the last 300, about 14 ms
            // each, so notes start and end near silence and do not click where they join. Sample
            // 150 has half the volume.
            const double envelope = std::min(1.0, std::min(i, n - i) / 300.0);
            // The peak of 9000 is well inside the 16-bit range, so the cast cannot overflow.
            const qint16 v = qint16(9000 * envelope * std::sin(2 * M_PI * f * i / Rate));
            char bytes[2];
            // WAV samples are little-endian whatever the machine's own byte order is.
            qToLittleEndian(v, bytes);
            samples.append(bytes, 2);
        }
    }
    QByteArray wav("RIFF");
    // These helpers append at the end of wav, so the order of the calls is the layout of the
    // header.
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // The RIFF size counts everything after itself: the 44 header bytes less the first 8, plus the
    // samples. Three notes give 36 + 15876 = 15912.
    u32(quint32(36 + samples.size()));
    // The space after "fmt" is part of the chunk's four-letter name.
    wav.append("WAVEfmt ");
    // The format chunk: 16 bytes long, uncompressed PCM, one channel, the sample rate, bytes per
    // second (44100), bytes per sample and bits per sample. A change to stereo or to another
    // sample width must touch all the fields that depend on it.
    u32(16);
    u16(1);
    u16(1);
    u32(Rate);
    u32(Rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(samples.size()));
    wav.append(samples);
    QFile out(File);
    // A partial write counts as a failure too.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(wav) == wav.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_themes <pictures folder> <installation folder>\n");
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    const QString root = QString::fromLocal8Bit(argv[2]);
    for (const Theme &t : Themes)
        if (!writeTheme(pictures, root, t))
            return 1;
    // QFile and QImage do not create folders, so both must exist before the files are written.
    if (!QDir().mkpath(root + QStringLiteral("/Picture")) || !QDir().mkpath(root + QStringLiteral("/Sound")))
        return 1;
    const QImage splash(pictures + QStringLiteral("/Splash.png"));
    // White shows only where the splash picture is transparent.
    if (splash.isNull() || !saveBmp(splash, root + QStringLiteral("/Picture/Splash.bmp"), 0xFFFFFFFF))
        return 1;
    const char *const sounds[] = {"Normal_Startup", "Normal_CashReg", "Normal_Reminder", "Normal_WinSwitch",
                                  "Normal_ShutDown", "Cool_Startup",  "Cool_CashReg",    "Cool_Reminder",
                                  "Cool_WinSwitch",  "Cool_ShutDown"};
    // Matched to the names above by position; both lists and the loop's limit of 10 have to grow
    // together.
    const double base[] = {523.25, 659.25, 783.99, 1046.5, 392.0, 587.33, 880.0, 698.46, 493.88, 440.0};
    for (int i = 0; i < 10; ++i) {
        const QString file = root + QStringLiteral("/Sound/%1.wav").arg(QLatin1String(sounds[i]));
        // The three notes stand as 4 : 5 : 6, a rising major chord. The first sound plays 523.25,
        // 654.06 and 784.88 Hz.
        if (!writeWave(file, {base[i], base[i] * 1.25, base[i] * 1.5}))
            return 1;
    }
    return 0;
}
