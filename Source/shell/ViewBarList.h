#pragma once
// The side bar's page list (TViewBarList): first-level bars (the center pages and page groups, bold)
// and, under a group, the open pages (indented). It draws its bars itself (selected and hovered
// colours), cuts a caption that does not fit with "..." and then shows the whole caption as the
// hint, and ignores the keyboard. The page controller fills it through TViewBarSideBar and hears of
// the user's picks through OnChange.
#include "SideBar.h"

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QPen>

#include <functional>

// The node of an entry.
struct TBarNode
{
    int Group = 0;     // -1 a first-level bar, else the group bar it sits under
    QString ClassType; // the page's class name, upper case
    int InnerNum = 0;  // the page's number
    int Key = 0;       // the group number of a group bar, the page number of a page
};

class TViewBarList : public QListWidget
{
    Q_OBJECT
public:
    explicit TViewBarList(QWidget *parent = nullptr);
    ~TViewBarList() override;

    // --- what the controller calls -----------------------------------------------------------------------
    // Group not -1: after the end of that group, captioned "  " + Caption (nothing when its bar is
    // missing); else AfterGroup above 0: after the end of that group (nothing when missing); else
    // appended. The entry is selected.
    void AddEntry(int Group, int Key, int AfterGroup, const QString &Caption, int InnerNum, const QString &ClassName);
    void RemoveEntries(int Key, int InnerNum, bool AnyId);
    int FindEntry(int Key, int InnerNum, bool AnyId) const;
    void SelectPage(const QString &ClassName, int InnerNum);
    TBarNode GetNode(int Index) const;
    void ClearEntries();
    // An entry without a node (skipped by every search); tests and spacers use it.
    void AddPlainItem(const QString &Caption);

    bool Lock() const { return m_lock; }
    void SetLock(bool Value);
    int MoveIndex = -1;
    int HotIndex() const { return m_hot; }
    int SavedIndex() const { return m_saved; }

    std::function<void(const QString &ClassType, int InnerNum, bool &Cancel)> OnChange;

    // --- look -----------------------------------------------------------------------------------------
    QPen BarPen{Qt::gray};
    QFont BigClsBarFont;
    QFont SmallClsBarFont;
    QColor SelectedBarColor{Qt::black};
    QColor SelectedBarBorderColor{Qt::black};
    QColor SelBarFontColor{Qt::white};
    QColor MoveBarColor{0xA6, 0xCA, 0xF0};
    QColor MoveBarBorderColor{0xA6, 0xCA, 0xF0};
    QColor MoveBarFontColor{Qt::black};
    void SetListColor(const QColor &Color);
    QColor ListColor() const { return m_color; }
    void setItemHeight(int Height);
    int ItemHeight() const { return m_itemHeight; }

    // The separator colour: the list's colour darker by 25, 20 and 33, each part at least 0.
    QColor SeparatorColor() const;
    // The caption of entry Index as its bar shows it; Cut tells whether it was shortened.
    QString DisplayCaption(int Index, bool *Cut = nullptr) const;
    // The hint shown at the pointer now (empty when none).
    QString ShownHint() const { return m_shownHint; }

    // Draws entry Index into Painter at Rect (the list's own painting and copies of it).
    void DrawItem(QPainter &Painter, int Index, const QRect &Rect) const;
    int ItemHeightOf(int Index) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    int groupEnd(int Group) const;
    void insertEntry(int Row, const QString &Caption, const TBarNode &Node);
    bool hasNode(int Index) const;
    const QFont &fontOf(int Index) const;
    QString fitted(const QString &Caption, int BarWidth, const QFont &Font, bool *Cut) const;
    void setHint(const QString &Hint);

    int m_itemHeight = 24;
    QColor m_color{Qt::white};
    bool m_lock = false;
    int m_saved = -1;
    int m_hot = -1;
    bool m_pressed = false;
    bool m_ignoreLeft = false;
    bool m_clickBelow = false;
    QString m_shownHint;
};

// The controller's side bar on a TViewBarList: a center page's header is a first-level bar whose key
// is its group, a page an entry under its group.
class TViewBarSideBar : public TSideBar
{
public:
    explicit TViewBarSideBar(TViewBarList *List);

    void Clear() override;
    void AddHeader(const QString &ClassName, const QString &Caption, int Index, int AfterGroup = -1) override;
    void AddEntry(int Group, int Index, const QString &Title, int Id, const QString &ClassName) override;
    void SelectEntry(const QString &ClassName, int Id) override;
    void RemoveEntries(int Index, int Id) override;
    void RemoveIndex(int Index) override;
    bool HasIndex(int Index) const override;
    void SetEntryCaption(int Index, int Id, const QString &Caption) override;
    void SetLocked(bool Locked) override;
    bool IsVisible() const override;
    void Repaint() override;

private:
    TViewBarList *m_list;
};
