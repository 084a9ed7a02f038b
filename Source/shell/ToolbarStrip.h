#pragma once
// The main window's toolbar (RzToolbar): its controls in their own order, laid out left to right
// without wrapping, each carrying its arrangement state in its tag; and the arrangement itself:
// which buttons show, in which order, with or without captions, stored in the ini file as a Base64
// text ("name|1," per control), and the buttons that do not fit moved into the menu of "其他按钮".
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// The tag of a toolbar control.
inline constexpr int TagShown = 0;
inline constexpr int TagUserHidden = 1234; // hidden by the user's choice
inline constexpr int TagNoRoom = 1235;     // hidden for lack of room; offered in the overflow menu
inline constexpr int TagNever = 1236;      // never shown nor offered

class TToolbarStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TToolbarStrip(QWidget *parent = nullptr);

    void AddControl(QWidget *Control);
    const QList<QWidget *> &Controls() const { return m_controls; }
    int IndexOf(const QWidget *Control) const { return int(m_controls.indexOf(const_cast<QWidget *>(Control))); }
    QWidget *Control(const QString &Name) const;
    // Moves Control to Position of the control list (clamped).
    void MoveControl(QWidget *Control, int Position);

    static int Tag(const QWidget *Control);
    static void SetTag(QWidget *Control, int Tag);

    // Captions under the pictures: buttons 60 × 50; without: 40 × 40.
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool Value);
    QSize ButtonSize() const;
    // Places the controls that are not hidden left to right.
    void Realign();

    // Run after every resize (the main window fits the buttons into the width).
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QList<QWidget *> m_controls;
    bool m_showCaptions = true;
};

// The arrangement text of the toolbar as it stands: "name|0," for a control hidden by the user,
// "name|1," otherwise, for every control in order.
QString SerializeToolbar(const TToolbarStrip &Toolbar);
// The arrangement the form defines, recorded once per run at the first ApplyToolbarSettings; empty
// before.
QString &DefaultToolbarArrangement();
// Applies Settings ("DEFAULT": the form's own) and the caption choice, as the main window does at
// its creation. RzTBMore ends last, RzTBCustomize second-last.
void ApplyToolbarArrangement(TToolbarStrip &Toolbar, const QString &Settings, bool ShowLabel);
// Fits the controls into the width: the ones that overflow, and the last one that fits, are hidden
// for lack of room and "其他按钮" (the last control) is shown; otherwise "其他按钮" is hidden.
void FitToolbar(TToolbarStrip &Toolbar);

// A picture for a toolbar button or status panel: a rounded tile in Colour with Text's first
// character; Lit draws the brighter state of a blinking button.
QIcon MakeGlyph(const QString &Text, const QColor &Colour, bool Lit = false);
// The status panels' pictures: 10 normal, 11 the other state of the blinking reminder panel.
QIcon StatusGlyph(int Image);
