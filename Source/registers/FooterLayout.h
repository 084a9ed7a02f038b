#pragma once
// The footer row of a register page: captions with their figures in one line, as a box layout lays
// them out, while the page is wide enough; on a narrower page the caption-and-figure pairs wrap
// onto further lines instead of being pushed over one another. The registers add their own pairs
// with the box layout's calls.
#include <QHBoxLayout>

namespace registers {

class TFooterLayout : public QHBoxLayout
{
public:
    explicit TFooterLayout(QWidget *parent = nullptr);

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
    // The items grouped as they must stay together (a caption with the figure after it).
    QList<Unit> units() const;
    // Where each unit goes in Width; the lines' total height.
    int wrap(const QList<Unit> &Units, int Width, QList<QPoint> *Places) const;
    int oneLineWidth(const QList<Unit> &Units) const;
};

} // namespace registers
