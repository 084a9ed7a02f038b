#pragma once
// The scroll box of the center pages: a control inside that takes the focus is never scrolled into
// view, so clicking into a section does not make the page jump.
#include <QScrollArea>

class TtvScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TtvScrollBox(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
