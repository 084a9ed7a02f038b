#pragma once
// The button strip of the wizard dialogs: "< 上一步", "下一步 >" (which reads "完成" on the last
// page), "取消" and "帮助" along the bottom edge of its parent. Bound to a page stack (the notebook),
// it turns the pages, decides which buttons are enabled and what the forward button says, asks the
// dialog through OnBackClick/OnNextClick whether a page may be left and reports every page change.
// It never closes a dialog itself: forward on the last page only fires OnFinishClick.
//
// A page's caption is its object name. Unbound, the strip works as a single finish button.
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;


class TWizardCtrl;
// AllowChange is true on entry; a handler that sets it false stops the turn (and may write
// PageIndex itself to jump elsewhere).
using TBackNextClickEvent = std::function<void(TWizardCtrl *Sender, bool &AllowChange)>;
using TWizardNotifyEvent = std::function<void(TWizardCtrl *Sender)>;

class TWizardCtrl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultHeight = 48;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 23;
    static constexpr int ButtonGap = 10;

    explicit TWizardCtrl(QWidget *parent = nullptr);
    ~TWizardCtrl() override;

    QPushButton *BackButton() const { return m_back; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *HelpButton() const { return m_help; }

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int Value);

    QString CaptionOfBack() const { return m_captionBack; }
    void SetCaptionOfBack(const QString &Value);
    QString CaptionOfCancel() const { return m_captionCancel; }
    void SetCaptionOfCancel(const QString &Value);
    QString CaptionOfFinish() const { return m_captionFinish; }
    void SetCaptionOfFinish(const QString &Value);
    QString CaptionOfHelp() const { return m_captionHelp; }
    void SetCaptionOfHelp(const QString &Value);
    QString CaptionOfNext() const { return m_captionNext; }
    void SetCaptionOfNext(const QString &Value);

    bool Finished() const { return m_finished; }
    // Only true takes effect, and only with a notebook bound: the next page change recomputes it.
    void SetFinished(bool Value);

    bool HelpLeftAlign() const { return m_helpLeftAlign; }
    void SetHelpLeftAlign(bool Value);
    bool HelpVisible() const { return m_helpVisible; }
    void SetHelpVisible(bool Value);

    QStackedWidget *NoteBook() const { return m_noteBook; }
    // Not owned; the reference ends when the notebook is freed.
    void SetNoteBook(QStackedWidget *Value);

    // The notebook's current page; -1 without a notebook.
    int PageIndex() const;
    // Acts only with a notebook, for a page in range other than the current one; fires OnPageChange
    // but neither OnNextClick nor OnBackClick.
    void SetPageIndex(int Value);
    // Caption of the page shown after the last change.
    QString PageName() const { return m_pageName; }

    // The button state for the current page, after a wizard changed pages by other means.
    void RefreshButtons();

    TBackNextClickEvent OnBackClick;
    // Asked first when the forward button leaves a page (not on the last page's finish): whether
    // what was typed on the page may be left; then OnNextClick.
    TBackNextClickEvent OnLeavePage;
    TBackNextClickEvent OnNextClick;
    TWizardNotifyEvent OnCancelClick;
    TWizardNotifyEvent OnFinishClick;
    TWizardNotifyEvent OnHelpClick;
    TWizardNotifyEvent OnPageChange;

    // The buttons' positions along the bottom edge (also run on every resize and paint).
    void ArrangeButtons();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void UpdateButtons(int Index);
    void ApplyUnbound();
    void NextClick();
    void BackClick();
    void FollowParent();
    QPushButton *MakeButton(const QString &Name);
    QString CurrentPageCaption() const;

    QPushButton *m_help = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<QStackedWidget> m_noteBook;
    QPointer<QWidget> m_watchedParent;
    QString m_captionBack = QStringLiteral("< 上一步");
    QString m_captionCancel = QStringLiteral("取消");
    QString m_captionFinish = QStringLiteral("完成");
    QString m_captionHelp = QStringLiteral("帮助");
    QString m_captionNext = QStringLiteral("下一步 >");
    QString m_pageName;
    int m_borderWidth = 7;
    bool m_finished = false;
    bool m_helpLeftAlign = false;
    bool m_helpVisible = true;
};
