#pragma once
// The base of every page shown inside the main window: its skinned frame with the close and help
// buttons, and the page protocol the page controller relies on (may it print, may it close, which
// tab it shows, when it must reload, its title, the notice to the main window when it closes).
//
// Messages (UserMessages.h) arrive as win::WindowMessageEvent through HandleMessage:
//   UM_CANCLOSE (sent to itself by GetCanClose): answer 1 to refuse closing;
//   UM_CANLEAVE (sent by the controller): a negative answer refuses; unhandled answers 0;
//   UM_DATACHANGED (posted): pending messages are processed, then RefreshData;
//   UM_REBUILDREPORT (posted to report pages), WM_HOTKEY: for the pages that handle them.
// Every page class carries Q_OBJECT: its class name (the help topic, the controller's key) is the
// meta-object's. Pages put their controls into ClientArea() (a vertical layout whose first item is
// the tool bar panel), e.g. with their own Designer form set up on a widget added to it.
// Closing a page (close()) asks GetCanClose, sends UM_PAGECLOSED (wParam PageIndex, lParam PageId)
// to OwnerWnd while the page still exists, and then frees the page.
#include "SkinFrame.h"
#include "UserMessages.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractItemView;

namespace Ui {
class TChildForm;
}

class TChildForm : public QWidget
{
    Q_OBJECT
public:
    explicit TChildForm(QWidget *parent = nullptr);
    ~TChildForm() override;

    // The page protocol.
    virtual bool GetCanPrint() { return false; }
    // Sends UM_CANCLOSE to the page itself: false when the answer is 1.
    virtual bool GetCanClose();
    virtual int GetPage() { return 0; }
    virtual void SetPage(int Value) { Q_UNUSED(Value); } // -1: leave the tab alone
    // Base: DataStamp := DataChangeCount. Pages reload and then call the base.
    virtual void RefreshData();
    // PrintPage on the program's printer. On a machine without any printer queue what the page prints
    // goes into a PDF file the user names (a save dialog in the documents folder), and the page says
    // where it went.
    virtual void Print();
    // Every page gives its title (side bar, caption, history menus).
    virtual QString GetTitle() = 0;
    // The current theme onto the frame.
    virtual void ApplyTheme();

    bool CanPrint() { return GetCanPrint(); }
    bool CanClose() { return GetCanClose(); }

    // Opens the help of the page (its class name as the topic).
    void ShowHelp();
    // Hides the four border panels (a page shown inside another page), and the tool bar too.
    void HideFrame(bool HideToolbar);
    // Colours a page grid from the theme's grid colours.
    void ApplyGridColors(QAbstractItemView *Grid);
    void InitGrid(QAbstractItemView *Grid) { ApplyGridColors(Grid); }
    // Places the close and help buttons by the theme's page values again.
    void PlaceCaptionButtons();
    // The font of every chart of a page: "宋体", 9 points.
    static QFont ChartFont();

    // The class name of the page without its namespace (the help topic and the controller's key).
    QString ClassName() const;

    // The panels of the page's own controls; the tool bar panel is the first item of its layout.
    QWidget *ClientArea() const;
    QWidget *ToolBar() const;
    QWidget *CaptionBar() const;

    // The result of WM_HOTKEY for a key the page answered itself (Esc that ended an edit): the main
    // window then does nothing more with it.
    static constexpr qint64 KeyTaken = 1;

    // Set by the bases of the other page families when they are created.
    bool RegisterPage = false;
    bool ReportPage = false;
    bool FixedPage = false;
    bool ResidentPage = false;
    // Set by the controller when it creates the page.
    QPointer<QObject> OwnerWnd;
    int PageIndex = 0;
    int PageId = 0;
    // The data-change counter when the page last loaded; 0: never loaded.
    int DataStamp = 0;

protected:
    // The page's own messages; true when handled (the result is set on Message). The base handles
    // UM_DATACHANGED.
    virtual bool HandleMessage(win::WindowMessageEvent &Message);
    // The printing itself on the program's printer (Printer(), PrintGR.h), which may be a PDF file's
    // for the time of the call: a page prints before it returns. Base: nothing.
    virtual void PrintPage() {}
    // Runs once, before the page is first shown: the steps of creation that need the page's own
    // controls (close button, help buttons, combo boxes). Pages that override it call the base.
    virtual void FormCreate();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    std::unique_ptr<Ui::TChildForm> ui;
    TSkinFrame Frame;

private:
    void EnsureCreated();
    void PlaceTopPanelRow();
    bool m_created = false;
};
