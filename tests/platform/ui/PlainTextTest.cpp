// A tip that looks like markup is shown as typed.
#include "PlainText.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(PlainText, ATipThatLooksLikeMarkupShowsAsTyped)
{
    struct Case
    {
        QString text;
        bool kept; // handed over unchanged
    };
    const Case cases[] = {{QStringLiteral("工资卡"), true},
                          {QStringLiteral("a < b"), true},
                          {QStringLiteral("<b>x</b>"), false},
                          {QStringLiteral("<img src=/dev/zero>"), false}};
    for (const Case &c : cases) {
        const QString tip = ui::PlainToolTip(c.text);
        if (c.kept) {
            EXPECT_EQ(tip, c.text);
            continue;
        }
        // Drawn as rich text, the tip's document holds the characters as typed.
        ASSERT_TRUE(Qt::mightBeRichText(tip)) << tip.toStdString();
        QTextDocument doc;
        doc.setHtml(tip);
        EXPECT_EQ(doc.toPlainText(), c.text);
    }
}

} // namespace
