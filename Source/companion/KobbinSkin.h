#pragma once
// The companion's skins: its windows have no title bar and take the shape of a picture. The
// pictures are files of the installation's "Picture/KobbinFace" folder (beside the Program folder
// that holds the companion); magenta (red 255, green 0, blue 255) is their transparent colour, and
// those pixels are no part of the window. A picture that cannot be read leaves its window a plain
// frameless rectangle, with one record in the error log naming the file: the program runs on.
//
// The caption-less windows are moved by dragging their body (StartWindowDrag).
#include <QImage>
#include <QRgb>
#include <QString>

class QPainter;
class QWidget;

inline constexpr QRgb KobbinSkinTransparent = 0xFFFF00FF;

// The folder of the skin pictures, with a trailing '/': the one set by SetKobbinSkinFolder, else the
// companion's folder + "/../Picture/KobbinFace/".
QString KobbinSkinFolder();
// Another folder (tests); empty goes back to the installation's.
void SetKobbinSkinFolder(const QString &Folder);

// The picture FileName of the skin folder; a null image (and one error-log record naming the file)
// when it cannot be read.
QImage LoadKobbinSkin(const QString &FileName);

// A window's skin: the picture, fitted to the window's size, that shapes and paints it.
class TKobbinSkin
{
public:
    // Loads FileName and shapes Window after it; without a picture the window's shape is cleared.
    // True when the picture was read.
    bool Apply(QWidget *Window, const QString &FileName);
    bool IsLoaded() const { return !m_picture.isNull(); }
    QString FileName() const { return m_fileName; }
    const QImage &Picture() const { return m_picture; }
    // Paints the picture at the window's origin (nothing without one).
    void Paint(QPainter &Painter) const;

private:
    QString m_fileName;
    QImage m_picture;
};

// Hands the window to the window system to be moved with the pointer while the button is down.
void StartWindowDrag(QWidget *Window);
