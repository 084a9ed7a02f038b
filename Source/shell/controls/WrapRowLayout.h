#pragma once
// A row of controls laid out as a box layout lays them out while its parent is wide enough; on a
// narrower parent the row wraps onto further lines instead of squeezing its controls below the
// size they need and drawing them over one another. A caption keeps the control after it on its line
// (a label with its figure in a register's footer, a label with its drop-down or date picker in a
// report's option strip). The owners add their controls with the box layout's calls.
#include <QHBoxLayout>

class TWrapRowLayout : public QHBoxLayout
{
public:
    explicit TWrapRowLayout(QWidget *parent = nullptr);
    // Gives Owner a wrapping row in place of the box layout it has (a page base's toolbar), with
    // what that layout held, in its order and with its stretches.
    static TWrapRowLayout *Install(QWidget *Owner);

    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &Rect) override;

private:
    struct Unit
    {
        QList<QLayoutItem *> Items;
        int Width = 0;
        int Height = 0;
    };
    // The items grouped as they must stay together (a caption with the control after it).
    QList<Unit> units() const;
    // Where each unit goes in Width; the lines' total height.
    int wrap(const QList<Unit> &Units, int Width, QList<QPoint> *Places) const;
    int oneLineWidth(const QList<Unit> &Units) const;
};
