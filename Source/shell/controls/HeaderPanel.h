#pragma once
// The titled section of the center pages: a bordered panel with a coloured title band that holds a
// close button and an operate button. The page decides what the buttons do: OnBeforeClose may refuse
// a close, OnCloseClick reports one, OnOperateClick gives the screen point where a menu should drop.
// Child widgets go below the band (ClientRect()); the panel paints everything itself.
#include "Color.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QToolButton;

class THeaderPanel : public QWidget
{
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget *parent = nullptr);

    QString Title() const { return m_title; }
    void SetTitle(const QString &Value);
    QColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(const QColor &Value);
    QFont HeaderFont() const { return m_headerFont; }
    QColor HeaderFontColor() const { return m_headerFontColor; }
    void SetHeaderFont(const QFont &Value);
    void SetHeaderFontColor(const QColor &Value);
    int HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(int Value);
    QColor HeaderLineColor() const { return m_headerLineColor; }
    void SetHeaderLineColor(const QColor &Value);
    int HeaderLineWidth() const { return m_headerLineWidth; }
    void SetHeaderLineWidth(int Value);
    // Kept, not drawn.
    QPixmap HeaderPicture;
    QColor MainColor() const { return m_mainColor; }
    void SetMainColor(const QColor &Value);
    QColor OuterBorderColor() const { return m_outerColor; }
    void SetOuterBorderColor(const QColor &Value);
    int OuterBorderWidth() const { return m_outerWidth; }
    void SetOuterBorderWidth(int Value);
    QColor InnerBorderColor() const { return m_innerColor; }
    void SetInnerBorderColor(const QColor &Value);
    int InnerBorderWidth() const { return m_innerWidth; }
    void SetInnerBorderWidth(int Value);
    bool HideCloseBtn() const { return m_hideClose; }
    void SetHideCloseBtn(bool Value);
    bool HideOperateBtn() const { return m_hideOperate; }
    void SetHideOperateBtn(bool Value);

    // procedure(Sender; var Closed): may set Closed to false.
    std::function<void(THeaderPanel *Sender, bool &Closed)> OnBeforeClose;
    std::function<void(THeaderPanel *Sender)> OnCloseClick;
    std::function<void(THeaderPanel *Sender, QPoint ButtonPoint)> OnOperateClick;

    // The close button's click: OnBeforeClose, then OnCloseClick when the close stands.
    void Close();
    // The operate button's click.
    void OperateClick();
    // Height (width) so that the body holds Height (Width) pixels.
    void SetClientHeight(int Height);
    void SetClientWidth(int Width);
    int ClientHeight() const;
    // The area of the child widgets, below the band and inside the borders.
    QRect ClientRect() const;

    QToolButton *CloseButton() const { return m_close; }
    QToolButton *OperateButton() const { return m_operate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int border() const { return m_outerWidth + m_innerWidth; }
    void placeButtons();

    QString m_title = QStringLiteral("标题");
    QColor m_headerColor{227, 234, 206};
    QFont m_headerFont;
    QColor m_headerFontColor = Qt::white;
    int m_headerHeight = 20;
    QColor m_headerLineColor{90, 125, 90};
    int m_headerLineWidth = 1;
    QColor m_mainColor = Qt::white;
    QColor m_outerColor = Qt::gray;
    int m_outerWidth = 1;
    QColor m_innerColor = Qt::white;
    int m_innerWidth = 0;
    bool m_hideClose = false;
    bool m_hideOperate = false;
    QToolButton *m_close;
    QToolButton *m_operate;
};
