#include "MasterDialogKit.h"

#include "LsDropDownEdit.h"
#include "MainCtrl.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "JetConnection.h"
#include "tvUtils.h"

#include <QLabel>
#include <QPushButton>

namespace market {

QLabel *PlaceRow(QWidget *Panel, const QString &Caption, QWidget *Field, int Left, int Top, int Width, int LabelWidth)
{
    auto *label = new QLabel(Caption, Panel);
    label->setGeometry(Left, Top, LabelWidth, 24);
    label->setBuddy(Field);
    Field->setGeometry(Left + LabelWidth + 4, Top, Width, 24);
    return label;
}

QPushButton *PlaceButton(QWidget *Panel, const char *Name, const QString &Caption, int Left, int Top, int Width)
{
    auto *b = new QPushButton(Caption, Panel);
    b->setObjectName(QLatin1String(Name));
    b->setGeometry(Left, Top, Width, 28);
    return b;
}

bool RefuseField(const QString &Message, QWidget *Field)
{
    ShowMsgBox(Message);
    if (Field)
        Field->setFocus();
    return false;
}

void AttachAddNew(shell::TLsDropDownList *DropDown, const QString &DictName)
{
    DropDown->OnAddNew = [DropDown, DictName](QObject *, int &NewId, bool &Show) {
        Show = MainCtrl && MainCtrl->AddNewDictItem(DictName, NewId, DropDown);
    };
}

bool HasWideChar(const QString &Text)
{
    for (QChar c : Text)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

bool TextTaken(const char *Table, const char *Field, const QString &Text, int ExceptId)
{
    if (!CurrentConnection || !CurrentConnection->GetConnection())
        return false;
    try {
        jet::Statement st = CurrentConnection->GetConnection()->prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2=?1 AND TransObjID<>?2 LIMIT 1")
                .arg(QLatin1String(Table), QLatin1String(Field)));
        st.bindText(1, Text);
        st.bindInt(2, ExceptId);
        return st.step();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TextTaken"));
        return false;
    }
}

} // namespace market
