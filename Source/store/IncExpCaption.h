#pragma once
// Preset descriptions (TBMemoTemp) that the entry dialogs offer. ID -1 until stored.
#include "BusinessUT.h"

#include <QString>

class TIncExpCaption : public TBaseObject
{
public:
    TIncExpCaption(); // the entity constructor, then Clear

    // A negative ID only clears the object (and counts as loaded). False when there is no such row
    // or it cannot be read; the fields are then left as they were.
    bool Load(int AID) override;
    // Refuses a name that is empty after trimming; the name is stored as given (untrimmed). A new
    // description (ID below 1) is inserted and learns its ID. False when it was not stored.
    bool Save() override;
    void Clear() override; // ID -1, empty name, both flags false
    // Needs Loaded and an ID other than 0.
    bool Delete() override;
    // Another description has Name.
    bool NameExists(const QString &Name);

    QString Name;
    bool IsSys = false;
    bool IsHiden = false;
};
