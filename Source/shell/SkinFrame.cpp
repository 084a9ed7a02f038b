/*
 * Lays out and paints a window frame made of four corner pictures, four edges and two caption
 * buttons. SetPictures hands out the pictures, and the frame's thickness is then read back from
 * them, so it has to run before Arrange. Arrange places the four bands and the client area and
 * then the pieces inside the bands; PlaceCaptionButtons relies on the top band's width and so
 * comes after it. Render paints the same frame into an image from the pictures alone.
 */
#include "SkinFrame.h"

#include "LsBmpButton.h"
#include "LsImage.h"

#include <QPainter>
#include <QWidget>

namespace {

// A missing image counts as 0, so its side takes no room.
int pictureHeight(const TLsImage *Image) { return Image ? Image->Picture().height() : 0; }
int pictureWidth(const TLsImage *Image) { return Image ? Image->Picture().width() : 0; }

void setEdge(TLsImage *Image, const QPixmap &Picture, bool Tiled)
{
    Image->SetStretch(true);
    Image->SetStretchIsTiled(Tiled);
    Image->SetPicture(Picture);
}

// A frame may lack a button; its pictures are then ignored.
void setButton(TLsBmpButton *Button, const QPixmap &Normal, const QPixmap &Hot, const QPixmap &Down,
               bool Transparent)
{
    if (!Button)
        return;
    Button->SetTransparent(Transparent);
    Button->SetHotPicture(Hot);
    Button->SetDownPicture(Down);
    Button->SetPicture(Normal);
}

// Pictures in a rectangle: repeated from its top left (the last copies cut), or stretched.
void fill(QPainter &P, const QRect &Rect, const QPixmap &Picture, bool Tiled)
{
    // Corners wider than the target leave a negative width: 60 + 60 in a width of 100 gives -20,
    // and nothing is drawn.
    if (Rect.width() <= 0 || Rect.height() <= 0 || Picture.isNull())
        return;
    if (Tiled)
        P.drawTiledPixmap(Rect, Picture);
    else
        P.drawPixmap(Rect, Picture);
}

} // namespace

void TSkinFrame::SetPictures(const TFramePictures &Pictures, bool TiledEdges, bool ButtonsTransparent)
{
    TopLeft->SetPicture(Pictures.TopLeft);
    setEdge(TopCenter, Pictures.TopCenter, TiledEdges);
    TopRight->SetPicture(Pictures.TopRight);
    setEdge(LeftBorder, Pictures.BorderLeft, TiledEdges);
    setEdge(RightBorder, Pictures.BorderRight, TiledEdges);
    BottomLeft->SetPicture(Pictures.BottomLeft);
    setEdge(BottomCenter, Pictures.BottomCenter, TiledEdges);
    BottomRight->SetPicture(Pictures.BottomRight);
    setButton(Close, Pictures.CloseNormal, Pictures.CloseHot, Pictures.CloseDown, ButtonsTransparent);
    setButton(Help, Pictures.HelpNormal, Pictures.HelpHot, Pictures.HelpDown, ButtonsTransparent);
}

// The left corner pictures set the height of the top and bottom bands; the right corners are
// fitted to it in ArrangePieces.
int TSkinFrame::TopHeight() const { return pictureHeight(TopLeft); }
int TSkinFrame::BottomHeight() const { return pictureHeight(BottomLeft); }
int TSkinFrame::LeftWidth() const { return pictureWidth(LeftBorder); }
int TSkinFrame::RightWidth() const { return pictureWidth(RightBorder); }

bool TSkinFrame::BordersVisible() const
{
    return !Top->isHidden() && !Bottom->isHidden() && !Left->isHidden() && !Right->isHidden();
}

// A hidden band counts as 0 and the client area takes its room. In a window of 400 by 300 with 30
// at the top, 5 at the bottom and 4 at the sides, the client starts at (4, 30) and is 392 by 265.
// Its size is held at 0 or more for windows smaller than the frame.
void TSkinFrame::Arrange(QWidget *Outer)
{
    const int w = Outer->width(), h = Outer->height();
    const int top = Top->isHidden() ? 0 : TopHeight();
    const int bottom = Bottom->isHidden() ? 0 : BottomHeight();
    const int left = Left->isHidden() ? 0 : LeftWidth();
    const int right = Right->isHidden() ? 0 : RightWidth();
    Top->setGeometry(0, 0, w, top);
    Bottom->setGeometry(0, h - bottom, w, bottom);
    Left->setGeometry(0, top, left, h - top - bottom);
    Right->setGeometry(w - right, top, right, h - top - bottom);
    Client->setGeometry(left, top, qMax(0, w - left - right), qMax(0, h - top - bottom));
    ArrangePieces();
}

// Works from the bands' present sizes, so the bands must be placed first. In a top band of 400
// with corners of 50 and 60, the centre starts at 50 and is 290 wide.
void TSkinFrame::ArrangePieces()
{
    const int tw = Top->width(), th = Top->height();
    TopLeft->setGeometry(0, 0, pictureWidth(TopLeft), th);
    TopRight->setGeometry(tw - pictureWidth(TopRight), 0, pictureWidth(TopRight), th);
    TopCenter->setGeometry(pictureWidth(TopLeft), 0, qMax(0, tw - pictureWidth(TopLeft) - pictureWidth(TopRight)), th);
    const int bw = Bottom->width(), bh = Bottom->height();
    BottomLeft->setGeometry(0, 0, pictureWidth(BottomLeft), bh);
    BottomRight->setGeometry(bw - pictureWidth(BottomRight), 0, pictureWidth(BottomRight), bh);
    BottomCenter->setGeometry(pictureWidth(BottomLeft), 0,
                              qMax(0, bw - pictureWidth(BottomLeft) - pictureWidth(BottomRight)), bh);
    LeftBorder->setGeometry(0, 0, Left->width(), Left->height());
    RightBorder->setGeometry(0, 0, Right->width(), Right->height());
    // The top pieces go to the bottom of the stack, so that they do not cover other widgets in the
    // band, such as the caption buttons.
    TopLeft->lower();
    TopRight->lower();
    TopCenter->lower();
}

// Places the buttons from right to left, Close first. In a band of 400 with a margin of 5 and an
// interval of 2, a Close 20 wide starts at 375 and Help ends at 373. A missing or hidden button
// leaves no gap.
void TSkinFrame::PlaceCaptionButtons(int RightMargin, int TopMargin, int Interval)
{
    int x = Top->width() - RightMargin;
    for (TLsBmpButton *button : {Close, Help}) {
        if (!button || button->isHidden())
            continue;
        button->move(x - button->width(), TopMargin);
        button->raise();
        x -= button->width() + Interval;
    }
}

// Ignores which bands are hidden and draws no buttons. The background shows where pictures are
// transparent and in the client area.
QImage TSkinFrame::Render(const QSize &Size, bool TiledEdges, QRgb Background) const
{
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Background);
    QPainter p(&image);
    const int w = Size.width(), h = Size.height();
    const QPixmap tl = TopLeft->Picture(), tr = TopRight->Picture(), bl = BottomLeft->Picture(),
                  br = BottomRight->Picture();
    p.drawPixmap(0, 0, tl);
    p.drawPixmap(w - tr.width(), 0, tr);
    p.drawPixmap(0, h - bl.height(), bl);
    p.drawPixmap(w - br.width(), h - br.height(), br);
    fill(p, QRect(tl.width(), 0, w - tl.width() - tr.width(), TopHeight()), TopCenter->Picture(), TiledEdges);
    fill(p, QRect(bl.width(), h - BottomHeight(), w - bl.width() - br.width(), BottomHeight()),
         BottomCenter->Picture(), TiledEdges);
    // The side edges run between the corners' own heights: with corners of 30 and 5 in a height of
    // 300, an edge is 265 long.
    fill(p, QRect(0, tl.height(), LeftWidth(), h - tl.height() - bl.height()), LeftBorder->Picture(), TiledEdges);
    fill(p, QRect(w - RightWidth(), tr.height(), RightWidth(), h - tr.height() - br.height()), RightBorder->Picture(),
         TiledEdges);
    return image;
}
