// The main window's side of the news feed.
#include "MainUnit.h"
#include "ui_TMainForm.h"

#include "NewsFeed.h"

#include "SettingUT.h"

#include <QFileInfo>
#include <QPixmap>

void TMainForm::NewsArrived(qint64 Interval)
{
    // The title picture may have been replaced meanwhile; a picture that does not load leaves the
    // title's text.
    if (Settings) {
        ui->ImageTitle->setPixmap(QPixmap());
        QPixmap picture;
        const QString logo = Settings->GetPicturePath() + QStringLiteral("Logo.gif");
        if (QFileInfo::exists(logo) && picture.load(logo))
            ui->ImageTitle->setPixmap(picture);
        else
            ui->ImageTitle->setText(QStringLiteral("Larkspend 理财"));
    }
    m_news->NewsArrived(Interval);
}
