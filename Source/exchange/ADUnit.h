#pragma once
// The notice browser: a hidden window meant for the maker's product notices, made with the main window
// and freed with it. No page is ever loaded, so the window stays hidden, no web view is made and the
// notice event is never raised.
#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>

class TDataFm : public QDialog
{
    Q_OBJECT
public:
    explicit TDataFm(QWidget *Parent = nullptr);

    // Whether the window is to be shown, and the page it waits for.
    bool ToShow = false;
    QString PageUrl;
};

class TAdvertisement : public QObject
{
    Q_OBJECT
public:
    explicit TAdvertisement(QObject *Owner = nullptr);
    ~TAdvertisement() override;

    TDataFm *DataFm() const { return m_dataFm; }
    bool Flag = false;
    // Raised when a notice was fetched (the main window stores the day).
    std::function<void()> OnNoticeFetched;

    // The one notice browser of the process; null when none.
    static TAdvertisement *Instance();

private:
    TDataFm *m_dataFm = nullptr;
};
