#pragma once
// "日记": the note of one day. A book keeps at most one note a day (TBDiary through TDiary); the
// dialog saves what was typed when the user moves to another day, deletes a note whose text is
// emptied, and keeps the memo's colour and its own size in the ini section "TEditDiaryFm".
#include "DialogFormUnt.h"

#include "Diary.h"
#include "JetDate.h"

class QPlainTextEdit;
class QPushButton;
class TLsDatetimePicker;

class TEditDiaryFm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int MaxContent = 16384; // characters of a note

    explicit TEditDiaryFm(QWidget *parent = nullptr);
    ~TEditDiaryFm() override;

    // Loads the note ID (0 or below: none) of Day into the dialog.
    void Prepare(int ID, TDateTime Day);
    // True when a note was saved or deleted.
    bool Changed() const { return m_changed; }

    void RzBtnSaveClick();
    void RzBtnDeleteNoteClick(bool Ask = true);
    void RzBtnCancelClick();
    void RzDTEDateChange();

    TLsDatetimePicker *RzDTEDate;
    QPlainTextEdit *RzMemo;
    QPushButton *RzBtnSave, *RzBtnCancel, *RzBtnHelp, *RzBtnDeleteNote;
    QWidget *RzColorEdit; // hidden: its colour is the memo's background

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Stores the memo as the note of Day (deletes the note when the memo is blank); false when the
    // book refused (the box has said so).
    bool SaveNote(TDateTime Day);
    void ShowNote(TDateTime Day);
    void LimitMemo();
    void SetMemoColor(const QColor &Color);

    TDiary m_diary;
    TDateTime m_day = 0;
    bool m_changed = false;
    bool m_switching = false;
};

// The first note of Day (compared as whole days, whatever time it was stored with); -1 when none.
int FindDiaryID(TDateTime Day);
// Edits the note ID of Day; true when a note was saved or deleted.
bool EditDiary(int ID, TDateTime Day);
// Edits the note of Day; true when a note was saved or deleted.
bool EditDiaryOfDay(TDateTime Day);
