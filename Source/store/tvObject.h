#pragma once
// The root of the program's own non-visual classes, and the names of the household profiles.
#include <QString>

class TtvObject
{
public:
    TtvObject() = default;
    virtual ~TtvObject();
    TtvObject(const TtvObject &) = default;
    TtvObject &operator=(const TtvObject &) = default;
};

// The household profile of the setting UserCharacter: 0 "温馨的家", 1 "二人世界", 2 "潇洒男士",
// 3 "白领丽人"; any other kind gives the empty text.
QString GetUserCharacterText(int Kind);
