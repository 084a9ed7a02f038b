#include "SplashUnit.h"

#include "ui_TSplashForm.h"

#include "LsImage.h"
#include "PendingMessages.h"
#include "ThemeUI.h"

#include <QScreen>

#include <exception>

TSplashForm *SplashForm = nullptr;

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TSplashForm>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    if (ThemeUIFm && !ThemeUIFm->imgThemeSplash.isNull()) {
        ui->Image->SetPicture(ThemeUIFm->imgThemeSplash);
        ui->Image->resize(ThemeUIFm->imgThemeSplash.size());
        resize(ui->Image->size());
    }
    ui->Image1->SetTransparent(true);
    ui->Image1->move(8, height() - ui->Image1->height() - 8); // kept at the bottom left
    if (QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

TSplashForm::~TSplashForm()
{
    if (SplashForm == this)
        SplashForm = nullptr;
}

TLsImage *TSplashForm::Image() const { return ui->Image; }
TLsImage *TSplashForm::Image1() const { return ui->Image1; }

bool ShowSplash()
{
    try {
        if (!SplashForm)
            SplashForm = new TSplashForm;
        SplashForm->show();
        SplashForm->repaint();
        ProcessPendingMessages();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void FreeSplash()
{
    delete SplashForm;
    SplashForm = nullptr;
}
