#pragma once
// The diary: one free-text note per date (TBDiary), shown by the financial calendar.
#include "BusinessUT.h"
#include "JetDate.h"

#include <QString>

class TDiary : public TBaseObject
{
public:
    TDiary();

    // Reads the note of ID; a missing row gives empty fields and still true. False when the book
    // cannot be read.
    bool Load(int AID) override;
    // The first note stored at exactly Date (same date and time); false when there is none.
    bool LoadByDate(TDateTime Date);
    // Updates the content of a stored note (its date stays) or inserts a new note dated TheDate and
    // takes its ID. False (nothing stored, ID unchanged) when the book refuses.
    bool Save() override;
    void Clear() override; // a new empty note dated today
    // False for an unsaved note (ID < 1).
    bool Delete() override;

    QString Title; // the first ten GBK bytes of Content, in memory only
    TDateTime TheDate = 0;
    QString Content;

private:
    bool ReadRow(); // the open query's row into the fields
};
