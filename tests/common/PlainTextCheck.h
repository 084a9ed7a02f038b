#pragma once
// Stored names that rich text would take for markup, and the check that a label draws one as typed.
// The picture name points at a large picture: a label that took the name for rich text would load
// it and grow to its size.
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace plaintext {

class HostileNames
{
public:
    HostileNames()
    {
        QImage big(600, 600, QImage::Format_RGB32);
        big.fill(Qt::red);
        big.save(picture(), "PNG");
    }
    QString picture() const { return m_dir.filePath(QStringLiteral("big.png")); }
    // A bold name and a picture name, each within a name's length limit where the picture's path
    // allows it.
    QStringList names() const { return {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=") + picture() + QLatin1Char('>')}; }

private:
    QTemporaryDir m_dir;
};

// The label shows Name's characters (within its text) and loaded no picture.
inline ::testing::AssertionResult ShowsAsTyped(const QLabel *Label, const QString &Name)
{
    if (!Label)
        return ::testing::AssertionFailure() << "no label";
    if (!Label->text().contains(Name))
        return ::testing::AssertionFailure() << "text " << Label->text().toStdString() << " lacks " << Name.toStdString();
    if (Label->textFormat() != Qt::PlainText)
        return ::testing::AssertionFailure() << Label->objectName().toStdString() << " draws rich text";
    if (Label->sizeHint().height() >= 300)
        return ::testing::AssertionFailure() << Label->objectName().toStdString() << " loaded the picture";
    return ::testing::AssertionSuccess();
}

// A tool tip shows Text as typed: Qt takes a tip for rich text when it looks like markup, so what
// the user reads is the tip's document text.
inline ::testing::AssertionResult TipShowsAsTyped(const QString &Tip, const QString &Text)
{
    QTextDocument document;
    if (Qt::mightBeRichText(Tip))
        document.setHtml(Tip);
    else
        document.setPlainText(Tip);
    QString read = document.toPlainText();
    read.replace(QChar::Nbsp, QLatin1Char(' '));
    if (!read.contains(Text))
        return ::testing::AssertionFailure() << "tip " << Tip.toStdString() << " reads " << read.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace plaintext
