#pragma once
// A group of radio buttons with one chosen item, by its index (-1 for none), laid out in columns.
#include <QFrame>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TKobbinRadioGroup : public QFrame
{
    Q_OBJECT
public:
    TKobbinRadioGroup(const QStringList &Items, int Columns, QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int Index); // an index outside the items chooses none
    QRadioButton *Button(int Index) const { return m_buttons.value(Index); }
    int Count() const { return int(m_buttons.size()); }
    // The grid of the buttons (item i at row i / Columns, column i % Columns), for what a caption
    // holds besides its button.
    QGridLayout *Grid() const { return m_grid; }

signals:
    void itemIndexChanged(int Index);

private:
    QButtonGroup *m_group;
    QGridLayout *m_grid;
    QList<QRadioButton *> m_buttons;
};
