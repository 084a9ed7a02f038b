#pragma once
// What the account-setup tests share: a book made from the template, the message boxes recorded
// instead of shown, the help topics caught, the theme holder of the dialogs.
#include "TemplateBook.h"
#include "ThemeUI.h"
#include "tvUtils.h"

#include <QCoreApplication>

#include <vector>

namespace accountstest {

struct Box
{
    QString text, caption;
    int flags;
};

inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class AccountsTest : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        m_box = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        });
        CreateThemeHolder();
    }
    void TearDown() override
    {
        FreeThemeHolder();
        SetMessageBoxHook(m_box);
        pump();
        TemplateBookTest::TearDown();
    }

    std::vector<Box> boxes;

private:
    MessageBoxHook m_box;
};

} // namespace accountstest
