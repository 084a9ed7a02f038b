#pragma once
// The companion's skins: its windows have no title bar and take the shape of a picture. The
// pictures are files of the installation's "Picture/KobbinFace" folder (beside the Program folder
// that holds the companion); magenta (red 255, green 0, blue 255) is their transparent colour, and
// those pixels are no part of the window. A picture that cannot be read leaves its window a plain
// frameless rectangle, with one record in the error log naming the file: the program runs on.
//
// The caption-less windows are moved by dragging their body (StartWindowDrag, TBodyDrag).
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>

class QMouseEvent;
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

// A window moved by its body that keeps its clicks: the system move starts only once the pointer,
// pressed on the body, has moved by the platform's drag distance. Under a window manager the press
// that starts a move belongs to the manager, so a move begun on the press itself would take the
// second click of a double-click away from the window.
class TBodyDrag
{
public:
    void Press(const QMouseEvent *e);
    // True when this move of the pointer started the window's move.
    bool Move(QWidget *Window, const QMouseEvent *e);
    void Release() { m_pressed = false; }
    // What starts the move (StartWindowDrag; tests count the calls).
    void (*StartMove)(QWidget *Window) = StartWindowDrag;

private:
    QPoint m_at;
    bool m_pressed = false;
};
