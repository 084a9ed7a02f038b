#pragma once
// The base of every modal dialog: no system border; its own caption bar and frame drawn from the
// theme's pictures, cut to the frame's shape; dragged by its frame and caption, sized by its edges
// when Sizable; standard buttons get their glyphs and captions; Enter moves to the next control and
// Esc cancels; closing tells the current page to reload when the book changed meanwhile.
//
// A dialog puts its controls into ClientPanel() (pnlDlgClient): with its own Designer form, call
// setupUi(ClientPanel()); controls placed directly on the dialog are moved there when it is first
// shown. The client panel's size is the dialog's design size; the frame is added around it.
#include "ColorUnit.h"
#include "SkinFrame.h"
#include "UserMessages.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class QAbstractItemView;
class QLabel;

namespace Ui {
class TDialogForm;
}

class TDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogForm(QWidget *parent = nullptr);
    ~TDialogForm() override;

    // Showing themes the dialog and centres it on its screen before the window system maps it.
    void setVisible(bool visible) override;

    // The current theme onto the frame, then the region.
    virtual void ApplyTheme();
    // Glyphs and standard captions of the dialog's push buttons (the table in GlyphRule).
    virtual void SetButtonGlyphs();
    // Fills the client panel with imgClientBg's picture, repeated (nothing without a picture).
    virtual void PaintClientBackground();
    // Sizes the frame and places the caption with the built-in dialog values, and cuts the region
    // with the built-in transparent colour.
    virtual void AdjustFrameSize();

    // One push button by the glyph rule: the glyph by its caption and, when its Tag is 0, the
    // standard caption. Wizard strips use it for their own buttons.
    static void GlyphRule(QAbstractButton *Button);
    // The glyph resource ResName on Button; false without a button.
    static bool LoadButtonGlyph(const QString &ResName, QAbstractButton *Button);
    // The sizing code (SystemSizing.h) of a point on the frame picture with Tag (1-8) of Size.
    static int SizingEdgeAt(int Tag, const QPoint &Point, const QSize &Size);

    bool Sizable() const { return m_sizable; }
    void SetSizable(bool Value);
    // Cuts the window's shape from the frame when the theme asks for it and the frame is shown.
    void UpdateRegion();
    // Sizes the dialog to its client panel and hides the frame (a dialog inside another form).
    void HideFrame();
    // The input method's name from the settings.
    QString GetImeName() const;
    void ApplyGridColors(QAbstractItemView *Grid);
    // Posts UM_DATACHANGED to the current page when its stamp differs from the counter (report
    // pages too); dialogs call it after "保存并新添".
    void NotifyDataChanged();
    void ShowHelp();

    QWidget *ClientPanel() const;
    QLabel *CaptionLabel() const;
    QString ClassName() const;

    // Tell the current page about data changes when the dialog closes.
    bool NotifyOnClose = true;

protected:
    virtual bool HandleMessage(win::WindowMessageEvent &Message);
    // Runs once before the dialog is first shown (its controls are all there then): moves stray
    // controls into the client panel, sets the glyphs, wires the help buttons. Overrides call it.
    virtual void FormCreate();
    // Enter and Esc, seen before the control that has the focus.
    virtual bool FormKeyPress(QKeyEvent *Key);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

    std::unique_ptr<Ui::TDialogForm> ui;
    TSkinFrame Frame;

private:
    void ApplyFrame(const TDialogTheme &Values);
    void CutRegion(const TDialogTheme &Values);
    QList<QAbstractButton *> StandardButtons() const;
    void EnsureCreated();
    QList<QWidget *> FramePieces() const;

    bool m_created = false;
    bool m_sizable = false;
    bool m_closing = false;
};
