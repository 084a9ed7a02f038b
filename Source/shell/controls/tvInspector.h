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
    // The top-level row captioned Caption; nullptr when there is none.
    QTreeWidgetItem *RowOf(const QString &Caption) const;
    QString ValueOf(int Row) const;

    // Row kinds beside plain text: a pick row takes one text of a closed list (each with an object,
    // an ID), a check row "True" or "False", and a mask row's value never shows: it reads Mask when
    // a secret is kept and is empty otherwise; an edit types a new secret (blind) that the row holds
    // in SecretRole for its owner to store, while the row still shows only Mask.
    enum TRowKind { rkText, rkPick, rkCheck, rkMask };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int PickTextsRole = Qt::UserRole + 2;
    static constexpr int PickObjectsRole = Qt::UserRole + 3;
    static constexpr int SecretRole = Qt::UserRole + 4;
    static inline const QString Mask = QStringLiteral("******");

    // What a check row shows for its value: 是 for "True", 否 for "False" (any case).
    static QString CheckText(const QString &Value);

    static void SetRowKind(QTreeWidgetItem *Row, TRowKind Kind);
    static TRowKind RowKind(const QTreeWidgetItem *Row);
    static void SetPickList(QTreeWidgetItem *Row, const QStringList &Texts, const QList<int> &Objects);
    // The object of the pick item whose text the row shows; 0 when none.
    static int PickObject(const QTreeWidgetItem *Row);
    // Shows the text of the pick item with that object (empty when none has it).
    static void SelectPickObject(QTreeWidgetItem *Row, int Object);
    // A mask row showing whether a secret is kept; a typed secret is dropped.
    static void SetMaskKept(QTreeWidgetItem *Row, bool Kept);
    // Whether the row's secret was typed since SetMaskKept; Typed gets it (empty: forget it).
    static bool MaskEdited(const QTreeWidgetItem *Row, QString *Typed = nullptr);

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
