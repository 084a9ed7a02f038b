/*
 * Loads a skin picture, shapes a window from it and paints it, and starts window moves from a drag
 * on the body. Apply keeps the fitted picture, which Paint later draws. TBodyDrag remembers the
 * press and compares each pointer move with it.
 */
#include "KobbinSkin.h"

#include <QApplication>
#include <QMouseEvent>

#include "ErrProcess.h"

#include "SystemSizing.h"
#include "UserFolders.h"
#include "WindowRegion.h"
#include "tvUtils.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

namespace {

QString g_skinFolder; // set by tests; empty: the installation's

} // namespace

QString KobbinSkinFolder()
{
    if (!g_skinFolder.isEmpty())
        return AddBackslash(g_skinFolder);
    return AddBackslash(win::ExecutableFolder()) + QStringLiteral("../Picture/KobbinFace/");
}

void SetKobbinSkinFolder(const QString &Folder) { g_skinFolder = Folder; }

QImage LoadKobbinSkin(const QString &FileName)
{
    const QString file = KobbinSkinFolder() + FileName;
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    QImage picture;
    // Takes a bare name of an existing file; an empty name or one with a '/' ends as an unreadable
    // picture, with a log record.
    if (!FileName.isEmpty() && !FileName.contains(QLatin1Char('/')) && QFileInfo(file).isFile())
        picture = reader.read();
    if (picture.isNull()) {
        TErrProcess::WriteLog(QStringLiteral("皮肤图片无法读取：%1").arg(QFileInfo(file).absoluteFilePath()));
        return QImage();
    }
    // RGB32 sets the alpha byte to 0xFF, so a magenta pixel equals KobbinSkinTransparent, alpha
    // included.
    return picture.convertToFormat(QImage::Format_RGB32);
}

bool TKobbinSkin::Apply(QWidget *Window, const QString &FileName)
{
    if (FileName == m_fileName)
        return !m_picture.isNull(); // read (or found missing) once
    // Stored before loading, so a picture that failed is not read and logged again under the same
    // name.
    m_fileName = FileName;
    m_picture = LoadKobbinSkin(FileName);
    if (!m_picture.isNull() && m_picture.size() != Window->size())
        // Kept sharp, so that the transparent colour stays exactly magenta.
        m_picture = m_picture.scaled(Window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (m_picture.isNull())
        Window->clearMask();
    else
        Window->setMask(RegionFromImage(m_picture, KobbinSkinTransparent));
    Window->update();
    return !m_picture.isNull();
}

void TKobbinSkin::Paint(QPainter &Painter) const
{
    if (!m_picture.isNull())
        Painter.drawImage(0, 0, m_picture);
}

void StartWindowDrag(QWidget *Window)
{
    if (Window)
        StartSystemMove(Window->window());
}

void TBodyDrag::Press(const QMouseEvent *e)
{
    m_pressed = e->button() == Qt::LeftButton;
    m_at = e->globalPosition().toPoint();
}

bool TBodyDrag::Move(QWidget *Window, const QMouseEvent *e)
{
    // The button state is tested too, in case the release went elsewhere and m_pressed is still
    // set.
    if (!m_pressed || !(e->buttons() & Qt::LeftButton))
        return false;
    if ((e->globalPosition().toPoint() - m_at).manhattanLength() < QApplication::startDragDistance())
        return false;
    // One press starts one move at most; the next needs a new Press.
    m_pressed = false;
    if (StartMove)
        StartMove(Window);
    return true;
}
