#include "ReportsCenter.h"

#include "tvScrollBox.h"

#include "HTMLNavigate.h"
#include "HtmlViewer.h"
#include "PageTable.h"

#include "Gbk.h"
#include "SettingUT.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QScrollBar>

namespace {

// The pages are GBK text, as the rest of the installation's HTML; valid UTF-8 is taken as such.
QString decodePage(const QByteArray &Bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    return utf8.hasError() ? gbk::decode(Bytes) : text;
}

} // namespace

const QStringList &TReportsCenterFm::PageFiles()
{
    static const QStringList files{QStringLiteral("Rpt_INCOMEANDPUT.htm"), QStringLiteral("Rpt_debt.htm"),
                                   QStringLiteral("Rpt_securities.htm"), QStringLiteral("Rpt_exchange.htm"),
                                   QStringLiteral("Rpt_other.htm")};
    return files;
}

QString TReportsCenterFm::MissingPageHtml()
{
    return QStringLiteral("<html><body bgcolor=\"#FFFFFF\"><table width=\"100%\" cellpadding=\"3\" cellspacing=\"5\"><tr><td "
                          "align=\"left\" valign=\"middle\" width=\"100%\"><font face=\"宋体\" size=\"2\">"
                          "系统文件丢失，您可能需要重新安装软件。</font></td></tr></table></body></html>");
}

TReportsCenterFm::TReportsCenterFm(QWidget *parent) : TCenterFm(parent), m_navigator(std::make_unique<THTMLNavigate>())
{
    setObjectName(QStringLiteral("TReportsCenterFm"));
    QWidget *canvas = ScrollContent;
    mpDesc->hide();
    mpAccounts->hide();
    const QStringList titles{QStringLiteral("收入支出"), QStringLiteral("资产与债务"), QStringLiteral("证券投资"),
                             QStringLiteral("外汇交易"), QStringLiteral("其它")};
    const QStringList sections{QStringLiteral("Mp1"), QStringLiteral("Mp2"), QStringLiteral("Mp3"), QStringLiteral("Mp4"),
                               QStringLiteral("mp5")};
    const QStringList viewers{QStringLiteral("tvHTMLViewer"), QStringLiteral("tvHTMLViewer1"), QStringLiteral("tvHTMLViewer2"),
                              QStringLiteral("tvHTMLViewer3"), QStringLiteral("tvHTMLViewer4")};
    THeaderPanel **panels[] = {&Mp1, &Mp2, &Mp3, &Mp4, &mp5};
    TtvHTMLViewer **views[] = {&tvHTMLViewer, &tvHTMLViewer1, &tvHTMLViewer2, &tvHTMLViewer3, &tvHTMLViewer4};
    for (int i = 0; i < 5; ++i) {
        auto *p = new THeaderPanel(canvas);
        p->setObjectName(sections[i]);
        p->SetTitle(titles[i]);
        p->SetHideCloseBtn(true);
        p->SetHideOperateBtn(true);
        auto *v = new TtvHTMLViewer(p);
        v->setObjectName(viewers[i]);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        v->setContextMenuPolicy(Qt::NoContextMenu);
        v->OnHotSpotClick = [this](const QString &Url, bool &Handled) { HotSpotClick(Url, Handled); };
        *panels[i] = p;
        *views[i] = v;
    }
    LabBut = new QLabel(canvas);
    LabBut->setObjectName(QStringLiteral("LabBut"));
    LabBut->resize(1, 1);
    PopupHelp->addAction(QStringLiteral("如何按自己的需求显示和打印报表？"))->setStatusTip(QStringLiteral("web\\z27.htm"));
    PopupHelp->addAction(QStringLiteral("预算与实际收支报表中的节余额是指什么？"))->setStatusTip(QStringLiteral("web\\z28.htm"));
    LoadPages();
}

TReportsCenterFm::~TReportsCenterFm() { FormDestroy(); }

void TReportsCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QStringLiteral("web\\k07.htm"));
}

void TReportsCenterFm::LoadPages(const QString &Folder)
{
    const QString dir = !Folder.isEmpty() ? Folder : Settings ? Settings->GetCenterPath() : QString();
    TtvHTMLViewer *views[] = {tvHTMLViewer, tvHTMLViewer1, tvHTMLViewer2, tvHTMLViewer3, tvHTMLViewer4};
    for (int i = 0; i < 5; ++i) {
        QFile file(QDir(dir).filePath(PageFiles().at(i)));
        // Every link of these pages runs a command: a page others could have written is not shown.
        if (!dir.isEmpty() && TSettings::TrustedInstallFile(file.fileName()) && file.open(QIODevice::ReadOnly))
            views[i]->LoadFromString(decodePage(file.readAll()), dir);
        else
            views[i]->LoadFromString(MissingPageHtml());
    }
    ArrangePanels();
}

void TReportsCenterFm::HotSpotClick(const QString &Url, bool &Handled)
{
    // Every link of these pages is a command; none is followed as a page.
    Handled = true;
    m_navigator->ExecuteLink(Url);
}

void TReportsCenterFm::ArrangePanels()
{
    const int C = ScrollBox->viewport()->width();
    // Sets the section's client width, lays its page out at that width and fits the height to it.
    auto fit = [](THeaderPanel *Panel, TtvHTMLViewer *View, int ClientWidth, int Left, int Top) {
        Panel->SetClientWidth(std::max(ClientWidth, 0));
        Panel->move(Left, Top);
        QRect r = Panel->ClientRect();
        View->setGeometry(r.left(), r.top(), r.width(), std::max(r.height(), 1));
        View->document()->setTextWidth(std::max(r.width(), 1));
        const int h = View->DocumentHeight();
        Panel->SetClientHeight(h + 20);
        r = Panel->ClientRect();
        View->setGeometry(r);
    };
    auto bottom = [](const QWidget *w) { return w->y() + w->height(); };
    fit(Mp1, tvHTMLViewer, C / 2, 8, 8);
    fit(Mp2, tvHTMLViewer1, C - Mp1->width() - 24, Mp1->width() + 16, 8);
    fit(Mp3, tvHTMLViewer2, C / 2, 8, bottom(Mp1) + 8);
    fit(Mp4, tvHTMLViewer3, C - Mp3->width() - 24, Mp3->width() + 16, bottom(Mp2) + 8);
    if (bottom(Mp4) < bottom(Mp3))
        fit(mp5, tvHTMLViewer4, Mp4->ClientRect().width(), Mp4->x(), bottom(Mp4) + 8);
    else
        fit(mp5, tvHTMLViewer4, C - 16, 8, std::max(bottom(Mp3) + 8, bottom(Mp4) + 8));
    const int lowest = std::max({bottom(Mp3), bottom(Mp4), bottom(mp5)});
    LabBut->move(0, ScrollBox->verticalScrollBar()->isVisible() ? lowest + 8 : 0);
    ScrollContent->resize(C, lowest + 8);
}

void RegisterReportsCenter()
{
    pagetable::RegisterPageClass(QStringLiteral("TReportsCenterFm"), [] { return new TReportsCenterFm(); });
}
