#pragma once
// The skinned frame shared by pages and dialogs: four border panels around a client panel, eight
// frame pictures in them and two caption buttons. It knows where the pieces go; the bases decide
// which pictures and values they get.
#include "ThemeUI.h"

#include <QImage>
#include <QRgb>

class QWidget;
class TLsImage;
class TLsBmpButton;

struct TSkinFrame
{
    QWidget *Top = nullptr;
    QWidget *Bottom = nullptr;
    QWidget *Left = nullptr;
    QWidget *Right = nullptr;
    QWidget *Client = nullptr;
    TLsImage *TopLeft = nullptr;
    TLsImage *TopCenter = nullptr;
    TLsImage *TopRight = nullptr;
    TLsImage *LeftBorder = nullptr;
    TLsImage *RightBorder = nullptr;
    TLsImage *BottomLeft = nullptr;
    TLsImage *BottomCenter = nullptr;
    TLsImage *BottomRight = nullptr;
    TLsBmpButton *Close = nullptr;
    TLsBmpButton *Help = nullptr;

    // The eight pictures and the buttons' three states; the four edges tiled or stretched.
    void SetPictures(const TFramePictures &Pictures, bool TiledEdges, bool ButtonsTransparent);
    // Border panel thickness from the pictures: top = top-left height, left and right = their
    // widths, bottom = bottom-left height.
    int TopHeight() const;
    int BottomHeight() const;
    int LeftWidth() const;
    int RightWidth() const;
    // Puts the panels around the client panel inside Outer's size (a hidden panel takes no room) and
    // the pictures inside their panels.
    void Arrange(QWidget *Outer);
    void ArrangePieces();
    // The caption buttons, right to left from the top panel's width minus RightMargin.
    void PlaceCaptionButtons(int RightMargin, int TopMargin, int Interval);
    bool BordersVisible() const;
    // The frame drawn into a picture of Size: Background everywhere, the corners at the corners and
    // the edges between them, tiled or stretched.
    QImage Render(const QSize &Size, bool TiledEdges, QRgb Background) const;
};
