#pragma once
// "插件使用说明": the card types a plug-in supports, and where to report a card that does not work.
#include <QDialog>
#include <QStringList>

class QListWidget;

class TCardTypeSupportedForm : public QDialog
{
    Q_OBJECT
public:
    TCardTypeSupportedForm(QWidget *Parent, const QString &Phone, const QString &Email);
    QListWidget *lbCardTypes;
};

// Shows the card types Names; Phone and Email are the support's.
void ShowCardTypes(QWidget *Parent, const QStringList &Names, const QString &Phone, const QString &Email);
