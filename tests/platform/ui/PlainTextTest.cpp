// Rich text loads nothing from files once resources are blocked, and a tip that looks like markup is
// shown as typed.
#include "PlainText.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class PlainTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = QTextDocument::defaultResourceProvider();
        QImage big(600, 600, QImage::Format_RGB32);
        big.fill(Qt::red);
        ASSERT_TRUE(big.save(picture(), "PNG"));
    }
    void TearDown() override { QTextDocument::setDefaultResourceProvider(m_saved); }
    QString picture() const { return m_dir.filePath(QStringLiteral("big.png")); }

private:
    QTemporaryDir m_dir;
    QTextDocument::ResourceProvider m_saved;
};

TEST_F(PlainTextTest, RichTextLoadsNoPictureFromAFile)
{
    const QString html = QStringLiteral("<img src=\"%1\">").arg(picture());
    // Without the block the label reads the file and grows to the picture: the check can see a load.
    QTextDocument::setDefaultResourceProvider({});
    QLabel loading(html);
    loading.setTextFormat(Qt::RichText);
    ASSERT_GE(loading.sizeHint().height(), 600);

    ui::BlockTextResources();
    for (const QString &text : {html, QStringLiteral("<img src=\"file://%1\">").arg(picture()),
                                QStringLiteral("<p style=\"background-image: url(%1)\">x</p>").arg(picture())}) {
        QLabel label(text);
        label.setTextFormat(Qt::RichText);
        EXPECT_LT(label.sizeHint().height(), 100) << text.toStdString();
        QTextDocument doc;
        doc.setHtml(text);
        EXPECT_LT(doc.size().height(), 100) << text.toStdString();
    }
}

TEST_F(PlainTextTest, ATipThatLooksLikeMarkupShowsAsTyped)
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
