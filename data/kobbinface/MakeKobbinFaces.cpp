// Draws the companion's skin pictures into the installation's Picture/KobbinFace folder: the
// floating window in its four states and the frames of the entry and settings windows. Magenta
// (255, 0, 255) marks what is no part of a window; every other pixel is opaque, and no edge pixel
// is a blend with magenta. The pictures carry no text: the windows write their own.
//   make_kobbin_faces <installation folder>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QRgb Magenta = 0xFFFF00FF;

// The picture drawn with soft edges on a see-through ground, made hard: pixels at most half covered
// become magenta, the others are laid over Edge (the outline's colour) and become opaque.
QImage harden(const QImage &Drawn, const QColor &Edge)
{
    const QImage source = Drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a < 128) {
                line[x] = Magenta;
                continue;
            }
            const auto over = [a](int c, int e) { return qBound(0, c + (255 - a) * e / 255, 255); };
            QRgb c = qRgb(over(qRed(in[x]), Edge.red()), over(qGreen(in[x]), Edge.green()), over(qBlue(in[x]), Edge.blue()));
            // Never magenta by chance.
            if (c == Magenta)
                c = qRgb(254, 0, 255);
            line[x] = c;
        }
    }
    return out;
}

QImage canvas(int W, int H)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The floating window: a rounded body in the state's hue with a purse and the state's sign.
QImage floatingFace(int Hue, int Saturation, int Sign)
{
    QImage image = canvas(227, 179);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = QColor::fromHsv(Hue, Saturation, 110);
    QLinearGradient fill(0, 0, 0, 179);
    fill.setColorAt(0, QColor::fromHsv(Hue, Saturation / 8, 252));
    fill.setColorAt(0.55, QColor::fromHsv(Hue, Saturation / 4, 240));
    fill.setColorAt(1, QColor::fromHsv(Hue, Saturation / 2, 205));
    p.setPen(QPen(edge, 3));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2.5, 2.5, 222, 174), 28, 28);

    // The purse.
    const QRectF purse(84, 18, 60, 48);
    p.setPen(QPen(QColor::fromHsv(Hue, Saturation, 90), 2));
    p.setBrush(QColor::fromHsv(Hue, Saturation, 170));
    p.drawRoundedRect(purse, 10, 10);
    p.setBrush(QColor::fromHsv(Hue, Saturation, 140));
    p.drawRoundedRect(QRectF(purse.right() - 22, purse.top() + 14, 26, 20), 6, 6);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.setPen(QPen(QColor(0xB2, 0x8A, 0x00), 1.5));
    p.drawEllipse(QPointF(purse.right() - 9, purse.top() + 24), 5, 5);

    // The state's sign, at the purse's lower left.
    const QPointF at(purse.left() - 2, purse.bottom() - 4);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawEllipse(at, 13, 13);
    switch (Sign) {
    case 1: // a pen
        p.drawLine(at + QPointF(-6, 6), at + QPointF(6, -6));
        p.drawLine(at + QPointF(-6, 6), at + QPointF(-7, 7));
        break;
    case 2: // a gear
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(at);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 5), QPointF(0, 9));
            p.restore();
        }
        p.drawEllipse(at, 4.5, 4.5);
        break;
    case 4: // an hourglass
        p.drawLine(at + QPointF(-5, -7), at + QPointF(5, -7));
        p.drawLine(at + QPointF(-5, 7), at + QPointF(5, 7));
        p.drawLine(at + QPointF(-5, -7), at + QPointF(5, 7));
        p.drawLine(at + QPointF(5, -7), at + QPointF(-5, 7));
        break;
    default: // a tick
        p.drawPolyline(QPolygonF({at + QPointF(-6, 0), at + QPointF(-2, 5), at + QPointF(7, -6)}));
        break;
    }
    p.end();
    return harden(image, edge);
}

// A window's frame: a rounded body with a caption band.
QImage windowFace(int W, int H, int Hue)
{
    QImage image = canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = QColor::fromHsv(Hue, 200, 100);
    const QRectF body(1.5, 1.5, W - 3, H - 3);
    QPainterPath outline;
    outline.addRoundedRect(body, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(Hue, 14, 250));
    p.drawPath(outline);
    // The caption band, clipped to the outline.
    p.save();
    p.setClipPath(outline);
    QLinearGradient band(0, 0, 0, 44);
    band.setColorAt(0, QColor::fromHsv(Hue, 150, 200));
    band.setColorAt(1, QColor::fromHsv(Hue, 200, 150));
    p.fillRect(QRectF(0, 0, W, 44), band);
    p.fillRect(QRectF(0, 44, W, 2), QColor::fromHsv(Hue, 120, 220));
    // A soft foot.
    QLinearGradient foot(0, H - 40, 0, H);
    foot.setColorAt(0, QColor::fromHsv(Hue, 14, 250));
    foot.setColorAt(1, QColor::fromHsv(Hue, 40, 232));
    p.fillRect(QRectF(0, H - 40, W, 40), foot);
    p.restore();
    p.setPen(QPen(edge, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.end();
    return harden(image, edge);
}

bool save(const QImage &Image, const QString &File)
{
    if (Image.save(File, "BMP"))
        return true;
    std::fprintf(stderr, "make_kobbin_faces: cannot write %s\n", qPrintable(File));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_kobbin_faces <installation folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Picture/KobbinFace/");
    if (!QDir().mkpath(folder))
        return 1;
    const struct
    {
        const char *file;
        int hue, saturation, sign;
    } states[] = {{"KobbinNomorl.bmp", 120, 170, 0},
                  {"Recording.bmp", 32, 200, 1},
                  {"Setting.bmp", 205, 170, 2},
                  {"LsOpenning.bmp", 0, 0, 4}};
    for (const auto &s : states)
        if (!save(floatingFace(s.hue, s.saturation, s.sign), folder + QLatin1String(s.file)))
            return 1;
    if (!save(windowFace(525, 424, 120), folder + QStringLiteral("RecordFm.Bmp"))
        || !save(windowFace(517, 397, 205), folder + QStringLiteral("SettingFm.Bmp")))
        return 1;
    return 0;
}
