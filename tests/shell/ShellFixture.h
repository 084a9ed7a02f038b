#pragma once
// What the shell tests share: a book made from the template, the message boxes recorded instead of
// shown, the current page and the help handed out by the test, the printers the test says.
#include "ChildFormUnt.h"
#include "TestPage.h"
#include "PageHost.h"
#include "TemplateBook.h"
#include "ThemeUI.h"
#include "tvUtils.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace shelltest {

struct Box
{
    QString text, caption;
    int flags;
};

// Lets the application run its queue, the deferred deletes included.
inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The widget as it draws itself, in a picture of its size.
inline QImage renderOf(QWidget *Widget)
{
    QImage image(Widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    Widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class ShellTest : public testenv::TemplateBookTest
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
        SetCurrentPageSource([this] { return currentPage.data(); });
        SetShowHelpHandler([this](const QString &topic) { helpTopics << topic; });
        SetPrinterListSource([this] { return printers; });
        CreateThemeHolder();
    }
    void TearDown() override
    {
        FreeThemeHolder();
        SetPrinterListSource({});
        SetShowHelpHandler({});
        SetCurrentPageSource({});
        SetMessageBoxHook(m_box);
        pump();
        TemplateBookTest::TearDown();
    }

    std::vector<Box> boxes;
    QStringList helpTopics;
    QStringList printers{QStringLiteral("Office")};
    QPointer<TChildForm> currentPage;

private:
    MessageBoxHook m_box;
};

} // namespace shelltest
