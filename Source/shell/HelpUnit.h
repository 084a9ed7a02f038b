#pragma once
// THelpCtr: the help of a page. Topics are the program's own HTML pages below the Help folder
// ("WEB\001.htm" is "web/001.htm", found without regard to letter case); the topic of each page class
// comes from the list "HelpID.dll" of that folder (GBK lines "ClassName=Topic"). Topics show in one
// help window of the process.
#include "tvObject.h"

#include <QHash>
#include <QString>

class QWidget;

class THelpCtr : public TtvObject
{
public:
    // OwnerClass: the class of the form the help belongs to ("TUnknown" when empty); HelpFolder holds
    // the topic pages and "HelpID.dll".
    THelpCtr(const QString &OwnerClass, const QString &HelpFolder);

    // The topic of a page class: the list's entry (names without case), "WEB\d0917.htm" for the bond
    // purchase dialog whatever the list says, else "WEB\001.htm".
    QString TopicOf(const QString &Name) const;
    // The file of a topic, empty when there is none.
    QString TopicFile(const QString &Topic) const;
    // Shows Topic (a text without "." is a class name and is looked up first); the error box E_01501
    // when the topic's page is missing. True when shown.
    bool ShowTopic(QWidget *Owner, const QString &Topic);
    bool ShowDefault(QWidget *Owner) { return ShowTopic(Owner, m_default); }

    QString DefaultTopic() const { return m_default; }
    QString OwnerClass() const { return m_owner; }
    // The window the topics show in (null before the first topic).
    static QWidget *HelpWindow();

private:
    QString m_default;
    QString m_owner;
    QHash<QString, QString> m_topics; // upper-cased class name -> topic
    QString m_folder;
};
