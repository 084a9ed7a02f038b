#pragma once
// The reports center "统计分析": a menu of the report pages in five sections, each an HTML page of
// the installation's Center folder in which every report is a "$" link. The standard sections of
// the center base are hidden and no section settings are kept.
#include "CenterForm.h"

#include <memory>

class QLabel;
class THTMLNavigate;
class TtvHTMLViewer;

class TReportsCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    explicit TReportsCenterFm(QWidget *parent = nullptr);
    ~TReportsCenterFm() override;

    QString GetTitle() override { return QStringLiteral("统计分析"); }
    void SetHelpHint() override;
    // The two-column layout of the five sections (each as tall as its page + 20).
    void ArrangePanels() override;

    // The page of each section, in section order.
    static const QStringList &PageFiles();
    // The page shown in a section whose file is missing.
    static QString MissingPageHtml();
    // (Re)loads the five pages from Folder (the installation's Center folder when empty).
    void LoadPages(const QString &Folder = QString());
    // A click on a link of one of the pages.
    void HotSpotClick(const QString &Url, bool &Handled);

    THeaderPanel *Mp1, *Mp2, *Mp3, *Mp4, *mp5;
    TtvHTMLViewer *tvHTMLViewer, *tvHTMLViewer1, *tvHTMLViewer2, *tvHTMLViewer3, *tvHTMLViewer4;
    QLabel *LabBut;

private:
    std::unique_ptr<THTMLNavigate> m_navigator;
};

// Registers the reports center under "TReportsCenterFm".
void RegisterReportsCenter();
