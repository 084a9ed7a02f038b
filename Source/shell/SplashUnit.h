#pragma once
// The splash window: the theme's splash picture, borderless and centred, shown while the program
// starts. The main window frees it once the book is open.
#include <QWidget>

#include <memory>

class TLsImage;

namespace Ui {
class TSplashForm;
}

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    // Takes the theme holder's splash picture when there is a holder, and the picture's size.
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;

    TLsImage *Image() const;
    TLsImage *Image1() const;

private:
    std::unique_ptr<Ui::TSplashForm> ui;
};

// The splash window; null when none.
extern TSplashForm *SplashForm;

// Makes the splash window when there is none, or shows it again; paints it at once and processes
// pending messages. False when any of that failed.
bool ShowSplash();
// Closes and frees the splash window when there is one.
void FreeSplash();
