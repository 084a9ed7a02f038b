#pragma once
// The base of the companion's entry and settings windows: a frameless top-level window of a fixed
// size, shaped and painted by its skin picture (a plain rectangle when the picture is missing), with
// the panel pnlOpr that carries the controls, a caption row (the window's title, the minimise and
// close buttons) and Esc to close. A left press on the panel, or on a widget given to
// AddDragArea, moves the window.
#include "KobbinSkin.h"

#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;
class TLsBmpButton;

class TKobbinWindow : public QWidget
{
    Q_OBJECT
public:
    TKobbinWindow(const QString &Caption, const QSize &Size, const QString &SkinFile);
    ~TKobbinWindow() override;

    // The layout under the caption row, for the window's own controls.
    QVBoxLayout *Body() const { return m_body; }
    // A left press on Widget moves the window.
    void AddDragArea(QWidget *Widget);
    const TKobbinSkin &Skin() const { return m_skin; }

    QFrame *pnlOpr;
    QLabel *lblCaption;
    TLsBmpButton *bmpBtnMin;
    TLsBmpButton *bmpBtnClose;

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    TKobbinSkin m_skin;
    QVBoxLayout *m_body;
};
