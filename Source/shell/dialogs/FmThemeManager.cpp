/*
 * Lists the themes, shows the details and preview of the selected one and has the main controller
 * apply the choice. The constructor fills the list and calls lbThemeClick once itself; later
 * clicks and row changes refresh the labels and picture through the same method. A preview goes
 * from DrawPreviewFile through DrawPreview and DrawPreviewAt to PreviewRect, which does only the
 * geometry. A theme is set only by OK or the default button, so browsing the list changes nothing.
 */
#include "FmThemeManager.h"

#include "SettingUT.h"

#include "ui_TThemeManagerFm.h"

#include "ColorUnit.h"
#include "LsImage.h"
#include "MainCtrl.h"

#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <cmath>

QRect PreviewRect(const QSize &Box, const QSize &Picture)
{
    const int iw = Box.width(), ih = Box.height(), bw = Picture.width(), bh = Picture.height();
    // Both sides are divisors below, so an empty box ends here with a null rectangle.
    if (iw <= 0 || ih <= 0)
        return QRect();
    const double rw = double(bw) / iw;
    const double rh = double(bh) / ih;
    // 3.
    if (rw <= 1 && rh <= 1)
        return QRect((iw - bw) / 2, (ih - bh) / 2, bw, bh);
    // 4. Only the larger ratio counts (the height's on a tie); halves round to even.
    const bool widthCounts = rw > 1 && (rh <= 1 || rw > rh);
    // A 400x200 picture in a 100x100 box has ratios 4 and 2, so the width counts: drawn is 50, top
    // 25, bottom 75, and the result covers columns 1 to 98 and rows 25 to 74.
    if (widthCounts) {
        const int drawn = int(std::nearbyint(bh / rw));
        int top = (ih - drawn) / 2;
        int bottom = top + drawn;
        // A picture nearly as tall as the box would touch the edge where the frame is drawn. With
        // 200x199 in 100x100, drawn is 100 and top 0, so the rows become 1 to 98.
        if (top <= 0) {
            top = 1;
            bottom = ih - 1;
        }
        // QRect takes its second corner as inclusive, while bottom is one past the last row; hence
        // the minus one.
        return QRect(QPoint(1, top), QPoint(iw - 2, bottom - 1));
    }
    // The mirror case: a 200x400 picture in a 100x100 box gets columns 25 to 74 and rows 1 to 98.
    const int drawn = int(std::nearbyint(bw / rh));
    int left = (iw - drawn) / 2;
    int right = left + drawn;
    if (left <= 0) {
        left = 1;
        right = iw - 1;
    }
    return QRect(QPoint(left, 1), QPoint(right - 1, ih - 2));
}

bool DrawPreviewAt(TLsImage *Image, const QPixmap *Bitmap, bool Framed, const QColor &BackColor, int &Left, int &Top)
{
    // Set before the early returns, so the caller reads 0 and 0 when nothing is drawn.
    Left = Top = 0;
    if (!Image)
        return true;
    // 1.
    if (!Bitmap || Bitmap->isNull()) {
        Image->SetPicture(QPixmap());
        return true;
    }
    // 2.
    QPixmap box(Image->size());
    box.fill(BackColor);
    QPainter p(&box);
    if (Framed) {
        p.setPen(Qt::black);
        // The outline's right and bottom lines fall at x + width and y + height, so the full size
        // would put them outside the pixmap.
        p.drawRect(0, 0, box.width() - 1, box.height() - 1);
    }
    // 3. and 4.
    const QRect at = PreviewRect(Image->size(), Bitmap->size());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(at, *Bitmap);
    // Painting has to end before the pixmap is handed on.
    p.end();
    Image->SetPicture(box);
    // 5.
    Left = at.left();
    Top = at.top();
    return true;
}

bool DrawPreview(TLsImage *Image, const QPixmap *Bitmap, bool Framed, const QColor &BackColor)
{
    int left = 0, top = 0;
    return DrawPreviewAt(Image, Bitmap, Framed, BackColor, left, top);
}

bool DrawPreviewFile(TLsImage *Image, const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return DrawPreview(Image, nullptr, true, Qt::white);
    QImageReader reader(FileName);
    // The format comes from the file's bytes, so a picture with the wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    const QPixmap bitmap = QPixmap::fromImage(reader.read());
    // An unreadable picture gives a null pixmap and clears the image, just as a missing file does.
    return DrawPreview(Image, bitmap.isNull() ? nullptr : &bitmap, true, Qt::white);
}

// ------------------------------------------------------------------------------------------------

TThemeManagerFm::TThemeManagerFm(QWidget *parent) : TDialogForm(parent), tmUi(std::make_unique<Ui::TThemeManagerFm>())
{
    tmUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("ThemeManagerFm"));
    setWindowTitle(QStringLiteral("主题管理器"));
    connect(tmUi->lbTheme, &QListWidget::itemClicked, this, &TThemeManagerFm::lbThemeClick);
    connect(tmUi->lbTheme, &QListWidget::currentRowChanged, this, &TThemeManagerFm::lbThemeClick);
    connect(tmUi->btnOK, &QPushButton::clicked, this, &TThemeManagerFm::btnOKClick);
    connect(tmUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmUi->btnDefault, &QPushButton::clicked, this, &TThemeManagerFm::btnDefaultClick);
    QStringList themes;
    TColorScheme::ListThemes(&themes);
    tmUi->lbTheme->addItems(themes);
    // The theme in use is the one selected, so that the user sees where the choice starts.
    int active = 0;
    // Without settings, or with a name that is not in the list, the first row stays the choice.
    const QString inUse = Settings ? Settings->ThemeName().trimmed() : QString();
    for (int i = 0; i < themes.size(); ++i)
        if (!inUse.isEmpty() && themes.at(i).compare(inUse, Qt::CaseInsensitive) == 0)
            active = i;
    if (!themes.isEmpty())
        tmUi->lbTheme->setCurrentRow(active);
    // With no themes there is no row change to trigger this, and the labels still have to be set.
    lbThemeClick();
}

TThemeManagerFm::~TThemeManagerFm() = default;

QListWidget *TThemeManagerFm::lbTheme() const { return tmUi->lbTheme; }
TLsImage *TThemeManagerFm::imgPreview() const { return tmUi->imgPreview; }

void TThemeManagerFm::lbThemeClick()
{
    const QListWidgetItem *item = tmUi->lbTheme->currentItem();
    // With no current item the labels show the fields of a freshly made TThemeInfo.
    TThemeInfo info;
    if (item)
        TColorScheme::GetThemeInfo(item->text(), info);
    tmUi->lblName->setText(info.ThemeName);
    tmUi->lblPubDate->setText(info.PubDate);
    tmUi->lblAuthor->setText(info.Author);
    tmUi->lblEmail->setText(info.Email);
    tmUi->lblHomepage->setText(info.Homepage);
    DrawPreviewFile(tmUi->imgPreview, info.PreviewPicture);
}

void TThemeManagerFm::btnOKClick()
{
    const QListWidgetItem *item = tmUi->lbTheme->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (MainCtrl)
        MainCtrl->SetTheme(name);
    accept();
}

void TThemeManagerFm::btnDefaultClick()
{
    // The empty name asks for the built-in theme; the row selected in the list plays no part.
    if (MainCtrl)
        MainCtrl->SetTheme(QString());
    accept();
}

int ShowThemeManager()
{
    // Without a controller or a main window the dialog is shown with no parent.
    TThemeManagerFm dialog(MainCtrl && MainCtrl->MainWindowHandle ? qobject_cast<QWidget *>(MainCtrl->MainWindowHandle.data())
                                                                   : nullptr);
    return dialog.exec();
}
