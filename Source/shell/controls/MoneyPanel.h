#pragma once
// The titled panel of the registers' overview: a band with a bold title, an optional picture that acts
// as a button and an optional drop-down button ("操作") that opens the panel's command menu. The
// button is drawn only when the menu has items. Child widgets go below the band.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <QMenu>

enum class TPictureAlign { paLeft, paRight };

class TMoneyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TMoneyPanel(QWidget *parent = nullptr);

    QString Title() const { return m_title; }
    void SetTitle(const QString &Value);
    bool HasRound() const { return m_hasRound; }
    void SetHasRound(bool Value);
    QColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(const QColor &Value);
    QColor HeaderFontColor() const { return m_headerFontColor; }
    void SetHeaderFontColor(const QColor &Value);
    // The height of "0" in the panel's font + 8.
    int HeaderHeight() const;
    QMenu *HeadPopupMenu() const { return m_menu; }
    void SetHeadPopupMenu(QMenu *Menu);
    QColor MainColor() const { return m_mainColor; }
    void SetMainColor(const QColor &Value);
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &Value);
    TPictureAlign PictureAlign() const { return m_pictureAlign; }
    void SetPictureAlign(TPictureAlign Value);
    QColor PopUpBtnColor() const { return m_btnColor; }
    void SetPopUpBtnColor(const QColor &Value);
    QColor PopUpBtnFontColor() const { return m_btnFontColor; }
    void SetPopUpBtnFontColor(const QColor &Value);
    QString PopUpBtnText() const { return m_btnText; }
    void SetPopUpBtnText(const QString &Value);

    std::function<void(TMoneyPanel *Sender)> OnImageClick;

    // Whether the drop-down button is drawn (the menu has items).
    bool HasButton() const;
    // The right end of the title area: where the button begins, or the width without one.
    int TitleLimit() const;
    // The rectangle of the picture in the band (empty without a picture).
    QRect PictureRect() const;
    // The body below the band, one pixel off the right.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void changed();
    void reshape();

    QString m_title = QStringLiteral("标题");
    bool m_hasRound = true;
    QColor m_headerColor{90, 125, 90};
    QColor m_headerFontColor = Qt::white;
    QPointer<QMenu> m_menu;
    QColor m_mainColor = Qt::white;
    QPixmap m_picture;
    TPictureAlign m_pictureAlign = TPictureAlign::paRight;
    QColor m_btnColor{148, 178, 148};
    QColor m_btnFontColor = Qt::black;
    QString m_btnText = QStringLiteral("操作");
};
