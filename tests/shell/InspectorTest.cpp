/*
 * Drives a shown inspector list of captions and values with mouse events, editors and rendered
 * pictures. Each test gets a fresh list of three rows from the fixture, and the helpers cut a
 * cell's rectangle and take a picture in the same viewport coordinates, so a pixel can be looked
 * up by cell. The tests cover the fixed divider, the caption colour and its drawing hook, and
 * edits that reach the values only. Check rows are compared by picture, since what they draw
 * differs from the text they store.
 */
#include "tvInspector.h"
#include "PopupDriver.h"
#include "ShellFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace inspector_test {

using namespace shelltest;

namespace {

class Inspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inspector.setObjectName(QStringLiteral("tvInspector1"));
        inspector.resize(300, 160);
        inspector.SetDividerPos(120);
        inspector.AddRow(QStringLiteral("账户名称"), QStringLiteral("工资卡"));
        inspector.AddRow(QStringLiteral("开户银行"), QStringLiteral("招商银行"));
        inspector.AddRow(QStringLiteral("余额"), QStringLiteral("1,234.00"), nullptr, true);
        inspector.show();
    }
    // An item's rectangle spans all columns, so it is intersected with a strip as wide as the
    // column and tall enough for any row.
    QRect cell(int row, int column)
    {
        return inspector.visualItemRect(inspector.topLevelItem(row))
            .intersected(QRect(inspector.header()->sectionViewportPosition(column), 0,
                               inspector.header()->sectionSize(column), 10000));
    }
    QImage picture()
    {
        // The image has the viewport's size, so viewport coordinates index it directly.
        QImage image(inspector.viewport()->size(), QImage::Format_RGB32);
        inspector.viewport()->render(&image);
        return image;
    }

    TtvInspector inspector;
};

TEST_F(Inspector, DraggingTheDividerDoesNotMoveIt)
{
    EXPECT_EQ(inspector.DividerPos(), 120);
    EXPECT_EQ(inspector.header()->sectionResizeMode(TtvInspector::ColCaption), QHeaderView::Fixed);
    // Even with the header shown, a drag at the divider leaves it where the form put it.
    inspector.setHeaderHidden(false);
    QHeaderView *header = inspector.header();
    // The last pixel of the first section is where a header takes hold of a divider. If it could
    // move, the drag by 60 would leave it at 180.
    const QPoint edge(header->sectionSize(0) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
    EXPECT_EQ(inspector.DividerPos(), 120);
    // Nor does a drag across the rows, or a new size of the list.
    QTest::mousePress(inspector.viewport(), Qt::LeftButton, {}, QPoint(120, 5));
    QTest::mouseMove(inspector.viewport(), QPoint(40, 5));
    QTest::mouseRelease(inspector.viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    // The extra 200 pixels must go to the value column.
    inspector.resize(500, 160);
    EXPECT_EQ(inspector.DividerPos(), 120);
}

TEST_F(Inspector, CaptionCellsKeepTheirColourWhateverTheListsColour)
{
    // A light and a dark list colour show that the caption colour is not derived from either.
    for (const QColor &colour : {QColor(Qt::white), QColor(0x20, 0x40, 0x80)}) {
        inspector.SetColor(colour);
        const QImage image = picture();
        const QRect caption = cell(0, 0), value = cell(1, 1);
        // Sampled near the right edge at mid height, away from the text that starts at the left.
        EXPECT_EQ(QColor(image.pixel(caption.right() - 3, caption.center().y())), TtvInspector::CaptionColor);
        EXPECT_EQ(QColor(image.pixel(value.right() - 3, value.center().y())), colour);
    }
}

TEST_F(Inspector, AFormDrawsItsOwnCaptionsOnTheCaptionColour)
{
    int drawn = 0;
    // Setting done tells the list that the form has drawn the caption. Only the left half of the
    // second row is painted, so the right half shows the background the list laid down before the
    // call.
    inspector.OnDrawCaption = [&](TtvInspector *sender, QPainter *painter, const QRect &rect, QTreeWidgetItem *row,
                                  bool &done) {
        EXPECT_EQ(sender, &inspector);
        if (row == inspector.topLevelItem(1)) {
            painter->fillRect(rect.adjusted(0, 0, -rect.width() / 2, 0), Qt::red);
            done = true;
        }
        ++drawn;
    };
    const QImage image = picture();
    // At least once for each of the three rows; a picture may draw a caption more often.
    EXPECT_GE(drawn, 3);
    const QRect second = cell(1, 0);
    EXPECT_EQ(QColor(image.pixel(second.left() + 2, second.center().y())), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(second.right() - 3, second.center().y())), TtvInspector::CaptionColor);
}

TEST_F(Inspector, OnlyValuesTakeEdits)
{
    inspector.setCurrentItem(inspector.topLevelItem(0), TtvInspector::ColCaption);
    inspector.editItem(inspector.topLevelItem(0), TtvInspector::ColCaption);
    // The caption column opens no editor at all, so there is no line edit to find.
    EXPECT_EQ(inspector.findChild<QLineEdit *>(), nullptr);
    inspector.editItem(inspector.topLevelItem(0), TtvInspector::ColValue);
    auto *editor = inspector.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("储蓄卡"));
    // Return commits the text, and the list is read only after the events have run.
    QTest::keyClick(editor, Qt::Key_Return);
    pump();
    EXPECT_EQ(inspector.ValueOf(0), QStringLiteral("储蓄卡"));
    EXPECT_EQ(inspector.CaptionOf(0), QStringLiteral("账户名称"));
}

// A check row keeps "True" or "False" as its value but shows and offers 是 and 否.
TEST_F(Inspector, CheckRowsShowYesAndNo)
{
    // The capitals are deliberate: "TRUE" must read as yes, while a choice in the box writes
    // "False" in mixed case.
    QTreeWidgetItem *check = inspector.AddRow(QStringLiteral("是否联网账户"), QStringLiteral("TRUE"));
    TtvInspector::SetRowKind(check, TtvInspector::rkCheck);
    // A plain row holding the literal text serves as the reference picture, since painted text
    // cannot be read back.
    QTreeWidgetItem *plain = inspector.AddRow(QStringLiteral("是否联网账户"), QStringLiteral("是"));
    pump();
    // Each row is cut from a new picture by its own rectangle, so the rows' different heights on
    // the page do not matter.
    const auto valueCell = [this](QTreeWidgetItem *Row) {
        return picture().copy(inspector.visualItemRect(Row).intersected(
            QRect(inspector.header()->sectionViewportPosition(TtvInspector::ColValue), 0,
                  inspector.header()->sectionSize(TtvInspector::ColValue), 10000)));
    };
    EXPECT_EQ(valueCell(check), valueCell(plain)) << "the check row draws 是";

    inspector.setCurrentItem(check, TtvInspector::ColValue);
    inspector.editItem(check, TtvInspector::ColValue);
    auto *box = inspector.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("是"));
    box->setCurrentIndex(1);
    // Setting the index from code does not emit activated, the signal of a user's choice, so the
    // test emits it.
    emit box->activated(1);
    pump();
    EXPECT_EQ(check->text(TtvInspector::ColValue), QStringLiteral("False")) << "the value stays what its owner reads";
}

TEST_F(Inspector, Picture)
{
    shot(&inspector, QStringLiteral("inspector"));
    // The picture is written to disk only when the variable names a folder.
    const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    if (!out.isEmpty())
        inspector.grab().save(out + QStringLiteral("/inspector.png"));
    EXPECT_FALSE(inspector.grab().isNull());
}

} // namespace
} // namespace inspector_test
