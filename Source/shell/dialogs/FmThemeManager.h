#pragma once
// "主题管理器": lists the installed themes with their details and preview and applies one through
// the controller (or the built-in theme with "使用默认主题"). The preview helpers draw a picture
// scaled into an image box, as the about box does too.
#include "DialogFormUnt.h"

#include <QColor>
#include <QRect>

#include <memory>

class QImage;
class QListWidget;
class QPixmap;
class TLsImage;

namespace Ui {
class TThemeManagerFm;
}

// Where DrawPreview puts a picture of size Picture in a box of size Box: unscaled and centred when
// it fits; otherwise scaled down by its larger ratio (the height's on a tie) and centred along the
// other side, inside a one-pixel margin.
QRect PreviewRect(const QSize &Box, const QSize &Picture);

// The image's picture becomes a box of its size filled with BackColor (with a black frame when
// Framed) with Bitmap drawn in PreviewRect; no bitmap clears the picture. Always true.
bool DrawPreview(TLsImage *Image, const QPixmap *Bitmap, bool Framed, const QColor &BackColor);
// The same, also giving the left and top at which the picture was drawn.
bool DrawPreviewAt(TLsImage *Image, const QPixmap *Bitmap, bool Framed, const QColor &BackColor, int &Left, int &Top);
// The picture file FileName framed on white; a missing file clears the image.
bool DrawPreviewFile(TLsImage *Image, const QString &FileName);

class TThemeManagerFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TThemeManagerFm(QWidget *parent = nullptr);
    ~TThemeManagerFm() override;

    QListWidget *lbTheme() const;
    TLsImage *imgPreview() const;

    // Shows the details of the selected entry.
    void lbThemeClick();
    void btnOKClick();
    void btnDefaultClick();

private:
    std::unique_ptr<Ui::TThemeManagerFm> tmUi;
};

// Shows the theme manager modally; its result.
int ShowThemeManager();
