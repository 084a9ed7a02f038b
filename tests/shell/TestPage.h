#pragma once
// A page for the tests: it records what happens to it and answers the close question as told.
#include "ChildFormUnt.h"

namespace shelltest {

// A page that records what happens to it and answers the close question as told.
class TTestPage : public TChildForm
{
    Q_OBJECT
public:
    using TChildForm::TChildForm;
    QString GetTitle() override { return QStringLiteral("测试页"); }
    void RefreshData() override
    {
        ++refreshes;
        TChildForm::RefreshData();
    }
    int closeAnswer = 0;
    int refreshes = 0;
    int printed = 0;
    QString paintText; // printed on the program's printer when not empty
    int dataChangedMessages = 0;
    TSkinFrame &frame() { return Frame; }

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override
    {
        if (Message.msg() == UM_CANCLOSE) {
            Message.setResult(closeAnswer);
            return true;
        }
        if (Message.msg() == UM_DATACHANGED)
            ++dataChangedMessages;
        return TChildForm::HandleMessage(Message);
    }
    void PrintPage() override;
};

} // namespace shelltest
