/*
 * Builds one radio button per text in an exclusive group whose ids are the item indexes, and
 * reports each newly checked id as itemIndexChanged.
 */
#include "KobbinRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TKobbinRadioGroup::TKobbinRadioGroup(const QStringList &Items, int Columns, QWidget *parent)
    : QFrame(parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(6);
    // A column count of 0 would divide by zero below.
    Columns = qMax(1, Columns);
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(Items[i], this);
        m_group->addButton(button, i);
        m_grid->addWidget(button, i / Columns, i % Columns);
        m_buttons << button;
    }
    // A change toggles two buttons, one off and one on; passing on the checked one gives one
    // signal.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int Id, bool Checked) {
        if (Checked)
            emit itemIndexChanged(Id);
    });
}

int TKobbinRadioGroup::ItemIndex() const { return m_group->checkedId(); }

void TKobbinRadioGroup::SetItemIndex(int Index)
{
    if (QRadioButton *button = Button(Index)) {
        button->setChecked(true);
        return;
    }
    // None chosen: the group lets go of its one checked button only while it is not exclusive.
    m_group->setExclusive(false);
    for (QRadioButton *button : m_buttons)
        button->setChecked(false);
    m_group->setExclusive(true);
    // Sent by hand, because the handler above drops unchecked buttons.
    emit itemIndexChanged(-1);
}
