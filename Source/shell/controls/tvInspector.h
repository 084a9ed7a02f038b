#pragma once
// The two-column property list (caption | value) of the account registers. The divider between the
// columns stays where the form puts it (the user cannot drag it); caption cells are drawn on a
// light grey-beige whatever the list's own colour, their text in the list's font colour. The rows,
// their editors and values belong to the forms.
#include <QColor>
#include <QTreeWidget>

#include <functional>

class TtvInspector : public QTreeWidget
{
    Q_OBJECT
public:
    enum { ColCaption, ColValue };
    // A value cell holding a QStringList under PickListRole is edited by choosing from that list.
    static constexpr int PickListRole = Qt::UserRole + 40;
    // A value cell marked true under SecretRole is edited blind, starting empty (a password).
    static constexpr int SecretRole = Qt::UserRole + 41;
    // Draws a caption cell's content over its background; leaving Done false lets the list draw
    // the caption text itself.
    using TOnDrawCaption = std::function<void(TtvInspector *Sender, QPainter *Painter, const QRect &Rect,
                                              QTreeWidgetItem *Row, bool &Done)>;

    // $00E7EBEF
    static inline const QColor CaptionColor = QColor(0xEF, 0xEB, 0xE7);

    explicit TtvInspector(QWidget *parent = nullptr);

    // A row with its caption and value; its value takes edits unless ReadOnly.
    QTreeWidgetItem *AddRow(const QString &Caption, const QString &Value = {}, QTreeWidgetItem *Parent = nullptr,
                            bool ReadOnly = false);
    QString CaptionOf(int Row) const;
    QString ValueOf(int Row) const;

    // Where the caption column ends.
    int DividerPos() const;
    void SetDividerPos(int Value);

    // The list's own colour (the value cells and the empty area).
    void SetColor(const QColor &Color);

    TOnDrawCaption OnDrawCaption;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_dividerPos = 120;
};
