#pragma once
// A fresh copy of the template book, open and designated by CurrentConnection, for the entity
// tests: the error log in the test folder, the data-change counter at 0, a fake secret store, a
// recording category dictionary and a settable category sort mode.
#include "BusinessUT.h"
#include "Category.h"

#include "FakeSecretStore.h"
#include "TemplateBook.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace entitytest {

using testenv::FakeSecretStore;

// Records what the category entity tells the dictionary, one line per call.
class RecordingDic : public TCategoryDicLink
{
public:
    void AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID, const QString &HideFlag) override
    {
        calls << QStringLiteral("Add|%1|%2|%3|%4|%5|%6").arg(Name).arg(ID).arg(Freq).arg(PFreq).arg(FatherID).arg(HideFlag);
    }
    void RemoveItem(int ID) override { calls << QStringLiteral("Remove|%1").arg(ID); }
    void SetFreq(int ID, int Freq) override { calls << QStringLiteral("Freq|%1|%2").arg(ID).arg(Freq); }
    void ToggleHidden(int ID) override { calls << QStringLiteral("Toggle|%1").arg(ID); }

    QStringList calls;
};

class EntityBook : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        SetSecretStore(&secrets);
        SetCategoryDicLink(&dic);
        SetCategorySortModeSource([this] { return sortMode; });
    }

    void TearDown() override
    {
        TemplateBookTest::TearDown();
        SetCategorySortModeSource({});
        SetCategoryDicLink(nullptr);
        SetSecretStore(nullptr);
    }

    FakeSecretStore secrets;
    RecordingDic dic;
    int sortMode = 0;
};

} // namespace entitytest
