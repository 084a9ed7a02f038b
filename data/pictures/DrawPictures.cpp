// Draws the program's built-in pictures (frames, caption buttons, button glyphs, splash) into the
// folder given as the argument. Run by hand when the artwork changes; the PNGs are committed:
//   cmake --build <build> --target draw_pictures && <build>/data/draw_pictures data/pictures
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// An opaque grey stands in for transparency, since the frames are painted on RGB32 images, which
// keep no alpha. data/themes/MakeThemes.cpp compares pixels with the same value and leaves them
// alone when recolouring, so both constants must change together.
constexpr QRgb Key = 0xFFBCBCBC; // the frames' transparent colour

// main fills this as an aggregate, by position, so moving a member silently gives another member
// its value.
struct FrameStyle
{
    // Border widths in pixels. The innermost row or column of each border carries the inner line,
    // so a top of 30 means 29 caption rows and one line row. Both styles in main keep the radius
    // no larger than any border, so the rounding never reaches the client area.
    int top, left, right, bottom, radius;
    QColor light, dark, edge, inner, gradTop, gradBottom;
};

// The colour of a frame of Width x Height at (x, y); client pixels are never asked for.
QRgb framePixel(const FrameStyle &s, int x, int y, int w, int h)
{
    // Measures from the middle of the pixel, hence the 0.5, to the centre of a corner's circle.
    // With radius 6, pixel (1, 1) lies 4.5 away on both axes, a distance of 6.36, and is outside;
    // pixel (2, 2) lies at 4.95 and is inside.
    auto outside = [&](int cx, int cy) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        return std::sqrt(dx * dx + dy * dy) > s.radius;
    };
    const int r = s.radius;
    // The corners come before the edge test, because their pixels also lie on the outermost rows
    // and columns and would otherwise get the edge colour instead of Key. Each corner is tested
    // only within its own radius-sized square, against its own circle centre.
    if ((x < r && y < r && outside(r, r)) || (x >= w - r && y < r && outside(w - r, r))
        || (x < r && y >= h - r && outside(r, h - r)) || (x >= w - r && y >= h - r && outside(w - r, h - r)))
        return Key;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return s.edge.rgb();
    if (y < s.top) {
        // The line runs one pixel into both side borders, from left - 1 to w - right, so it joins
        // the vertical lines and closes the rectangle around the client area.
        if (y == s.top - 1 && x >= s.left - 1 && x <= w - s.right)
            return s.inner.rgb();
        // Row 0 is already taken by the edge, so t runs from just above 0 to exactly 1 on the last
        // caption row. The top must be more than 1, or this divides by zero. For the dialog's red,
        // 73 down to 30 over 29 steps, row 15 gives 50.76, cut to 50.
        const double t = double(y) / double(s.top - 1);
        const auto mix = [t](int a, int b) { return int(a + (b - a) * t); };
        return qRgb(mix(s.gradTop.red(), s.gradBottom.red()), mix(s.gradTop.green(), s.gradBottom.green()),
                    mix(s.gradTop.blue(), s.gradBottom.blue()));
    }
    // Here the inner line is the first row of the border, not the last, as the client area lies
    // above it.
    if (y >= h - s.bottom) {
        if (y == h - s.bottom && x >= s.left - 1 && x <= w - s.right)
            return s.inner.rgb();
        return s.dark.rgb();
    }
    if (x == s.left - 1 || x == w - s.right)
        return s.inner.rgb();
    return s.dark.rgb();
}

bool save(const QImage &image, const QString &folder, const QString &name)
{
    // Qt picks the PNG format from the file's ending. Folders are not created here, so main has to
    // make the target first.
    if (!image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        return false;
    }
    return true;
}

bool drawFrame(const FrameStyle &s, const QString &prefix, const QString &folder)
{
    // The model frame is three pieces wide and one piece plus both borders high: 72 x 60 for the
    // dialog style. A piece must stay wider than the radius and the side borders, so that the
    // corner pictures hold all that varies and the centre pictures are the same in every column
    // and can be stretched.
    constexpr int piece = 24;
    const int w = 3 * piece, h = s.top + piece + s.bottom;
    QImage full(w, h, QImage::Format_RGB32);
    // White fills only the client area, which none of the rectangles below touches, so it never
    // reaches a saved picture.
    full.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y < s.top || y >= h - s.bottom || x < s.left || x >= w - s.right)
                full.setPixel(x, y, framePixel(s, x, y, w, h));
    // The names become the ends of the file names, and the theme maker reads the pictures back
    // under them.
    const struct { const char *name; QRect rect; } pieces[] = {
        {"TopLeft", QRect(0, 0, piece, s.top)},
        {"TopCenter", QRect(piece, 0, piece, s.top)},
        {"TopRight", QRect(2 * piece, 0, piece, s.top)},
        {"BorderLeft", QRect(0, s.top, s.left, piece)},
        {"BorderRight", QRect(w - s.right, s.top, s.right, piece)},
        {"BottomLeft", QRect(0, h - s.bottom, piece, s.bottom)},
        {"BottomCenter", QRect(piece, h - s.bottom, piece, s.bottom)},
        {"BottomRight", QRect(2 * piece, h - s.bottom, piece, s.bottom)},
    };
    bool ok = true;
    // The &= carries on after a failed write, so each picture that cannot be written is reported,
    // not just the first.
    for (const auto &p : pieces)
        ok &= save(full.copy(p.rect), folder, prefix + QLatin1String(p.name));
    return ok;
}

// Caption buttons: a square with a light rim and a white cross or question mark.
bool drawCaptionButtons(const QString &prefix, int size, const QString &folder)
{
    // The shift moves the sign, not the rim, one pixel right and down, which makes the button look
    // pressed.
    const struct { const char *state; QColor fill; int shift; } states[] = {
        {"Normal", QColor(0x2E, 0x9A, 0x20), 0},
        {"Hot", QColor(0x5C, 0xC0, 0x4C), 0},
        {"Down", QColor(0x17, 0x6B, 0x0C), 1},
    };
    bool ok = true;
    for (const auto &st : states) {
        for (const bool help : {false, true}) {
            QImage image(size, size, QImage::Format_RGB32);
            image.fill(st.fill);
            QPainter p(&image);
            p.setPen(QColor(0xCF, 0xE8, 0xC8));
            // A one-pixel pen draws on the far side too, so the size less 1 puts the rim on the
            // last row and column: 0 and 17 for size 18. It is drawn before antialiasing and the
            // shift are switched on, which keeps it sharp and in place.
            p.drawRect(0, 0, size - 1, size - 1);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(st.shift, st.shift);
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
            // The cross keeps a margin of three tenths on each side: for size 18 it spans 5.4 to
            // 12.6.
            const double m = size * 0.3;
            if (help) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setBold(true);
                font.setPixelSize(size - 5);
                p.setFont(font);
                p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
            } else {
                p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
                p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
            }
            // The painter lets go of the image before it is saved.
            p.end();
            ok &= save(image, folder,
                       prefix + (help ? QStringLiteral("Help") : QStringLiteral("Close")) + QLatin1String(st.state));
        }
    }
    return ok;
}

QImage glyphCanvas()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

bool drawGlyphs(const QString &folder)
{
    bool ok = true;
    {
        QImage image = glyphCanvas();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1E, 0x93, 0x0B), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        p.drawPath(tick);
        p.end();
        ok &= save(image, folder, QStringLiteral("IMG_OK"));
    }
    {
        QImage image = glyphCanvas();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xD0, 0x21, 0x21), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        p.end();
        ok &= save(image, folder, QStringLiteral("IMG_CANCEL"));
    }
    {
        QImage image = glyphCanvas();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x25, 0x6C, 0xC8));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        // The circle was drawn without a pen, but text is drawn with the pen, so one has to be set
        // again.
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        ok &= save(image, folder, QStringLiteral("IMG_HELP"));
    }
    for (const bool plus : {false, true}) {
        QImage image = glyphCanvas();
        QPainter p(&image);
        // Without antialiasing the whole-number rectangles fill whole pixels and the small disk
        // stays crisp.
        p.setPen(QColor(0x1F, 0x3A, 0x70));
        p.setBrush(QColor(0x3A, 0x64, 0xB0));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(0xD8, 0xD8, 0xD8));
        p.drawRect(3, 9, 9, 5);
        if (plus) {
            // Only the round badge needs smoothing. It is painted last, over the disk's lower
            // right corner.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1E, 0x93, 0x0B));
            p.drawEllipse(QRectF(8, 8, 8, 8));
            p.setPen(QPen(Qt::white, 1.6));
            p.drawLine(QPointF(12, 9.8), QPointF(12, 14.2));
            p.drawLine(QPointF(9.8, 12), QPointF(14.2, 12));
        }
        p.end();
        ok &= save(image, folder, plus ? QStringLiteral("IMG_SAVENEW") : QStringLiteral("IMG_SAVE"));
    }
    return ok;
}

// The exit question's picture: a disk that a green arrow backs the book up into.
bool drawBackupPicture(const QString &folder)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x70), 1.5));
    p.setBrush(QColor(0x3A, 0x64, 0xB0));
    p.drawRoundedRect(QRectF(4.5, 14.5, 30, 30), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 15.5, 17, 10));
    p.setBrush(QColor(0x3A, 0x64, 0xB0));
    // Painted in the disk's own blue, this reads as a hole in the white shutter, so it must follow
    // the shutter.
    p.drawRect(QRectF(22, 17.5, 4, 6));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(10, 31, 19, 12.5));
    p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1));
    // Lines at 34, 37 and 40; the half pixel centres each on a pixel row, so antialiasing does not
    // smear it over two.
    for (int y = 34; y <= 40; y += 3)
        p.drawLine(QPointF(12.5, y + 0.5), QPointF(26.5, y + 0.5));
    // The arrow comes from the upper right and points down into the disk.
    p.setPen(QPen(QColor(0x1E, 0x93, 0x0B), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills an open path with the current brush, so the grey left from the label has
    // to be cleared.
    p.setBrush(Qt::NoBrush);
    QPainterPath bow;
    bow.moveTo(44, 20);
    bow.cubicTo(44, 6, 30, 3, 24, 12);
    p.drawPath(bow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x93, 0x0B));
    QPainterPath head;
    // The triangle covers the bow's end at (24, 12) and hides its round cap.
    head.moveTo(17, 8);
    head.lineTo(29, 9);
    head.lineTo(21, 19);
    head.closeSubpath();
    p.drawPath(head);
    p.end();
    return save(image, folder, QStringLiteral("IMG_BACKUP"));
}

bool drawSplash(const QString &folder)
{
    QImage image(420, 260, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(0x49, 0xB3, 0x3A));
    sky.setColorAt(1, QColor(0x14, 0x5C, 0x0A));
    p.fillRect(image.rect(), sky);
    // A sprig of larkspur: a stem with a spike of small blossoms.
    p.setPen(QPen(QColor(0xCF, 0xE8, 0xC8), 3));
    p.drawLine(QPointF(70, 220), QPointF(80, 60));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // The blossoms follow the leaning stem: y runs from 70 to 190 while x goes from 80 to
        // 71.6. The colours stay in range, red ending at 155 + 48 = 203.
        const double y = 70 + i * 20, x = 80 - i * 1.4;
        p.setBrush(QColor(0x9B + i * 8, 0x8C + i * 6, 0xF0));
        p.drawEllipse(QPointF(x - 9, y), 7, 6);
        p.drawEllipse(QPointF(x + 9, y + 8), 7, 6);
    }
    p.setPen(Qt::white);
    // Qt substitutes another font when this one is not installed, so the picture depends on the
    // machine that draws it.
    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(120, 60, 290, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Larkspend"));
    QFont sub(QStringLiteral("WenQuanYi Micro Hei"));
    sub.setPixelSize(22);
    p.setFont(sub);
    p.drawText(QRect(122, 118, 290, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("家庭理财 4.0"));
    sub.setPixelSize(12);
    // The painter keeps its own copy of the font, so a changed size counts only once it is set
    // again.
    p.setFont(sub);
    p.setPen(QColor(0xCF, 0xE8, 0xC8));
    p.drawText(QRect(122, 210, 290, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动，请稍候..."));
    p.end();
    return save(image, folder, QStringLiteral("Splash"));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before fonts can be used, so it comes before any drawing.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const FrameStyle dialog{30, 6, 6, 6, 6, QColor(0x8A, 0xCB, 0x7C), QColor(0x1E, 0x7F, 0x10),
                            QColor(0x14, 0x5C, 0x0A), QColor(0x8A, 0xCB, 0x7C), QColor(0x49, 0xB3, 0x3A),
                            QColor(0x1E, 0x7F, 0x10)};
    const FrameStyle page{28, 4, 4, 4, 4, QColor(0x8A, 0xCB, 0x7C), QColor(0x2A, 0x8C, 0x1A),
                          QColor(0x14, 0x5C, 0x0A), QColor(0xB8, 0xDE, 0xAE), QColor(0x55, 0xB8, 0x45),
                          QColor(0x2A, 0x8C, 0x1A)};
    // The && stops at the first stage that fails, while each stage itself tries all its pictures.
    // Pictures already written stay in the folder.
    bool ok = drawFrame(dialog, QStringLiteral("Dlg"), folder) && drawFrame(page, QStringLiteral("Child"), folder)
              && drawCaptionButtons(QStringLiteral("Dlg"), 18, folder)
              && drawCaptionButtons(QStringLiteral("Child"), 16, folder) && drawGlyphs(folder) && drawSplash(folder)
              && drawBackupPicture(folder);
    return ok ? 0 : 1;
}
