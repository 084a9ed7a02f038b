#pragma once
// The live quote panels: one security (TSecurityQuotaObj) or one open fund (TFundQuotaObj) with its
// figures and chart pictures, kept current by the panel's own quote worker. A head band with the
// caption and the close button (a click on the head collapses and expands the panel), for
// securities a band to choose the chart, the chart area with the pictures and their white masks,
// and a foot band with the figures.
//
// The worker hands each quote over as a copy by a queued signal; the pictures of a refresh are
// downloaded by a short-lived worker into the panel's own temporary folder and deleted once shown.
// Destroying the panel ends both workers and removes the folder; it does not wait for a quote worker
// busy with a page.
//
// A price is never shown as 0: until a quote with a price arrives the figures read "—", and when a
// fetch fails or the page gives no price the chart area says that no quote could be had.
#include "GetSecurityQuotaThread.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPixmap>

#include <functional>
#include <memory>

class QLabel;
class QRadioButton;
class QTemporaryDir;
class QToolButton;

namespace market {

class TBaseQuotaObj : public QFrame
{
    Q_OBJECT
public:
    static constexpr int BandHeight = 24;
    static constexpr int FootHeight = 41;
    static constexpr int PanelBorder = 5;

    explicit TBaseQuotaObj(QWidget *parent = nullptr);
    ~TBaseQuotaObj() override;

    QString Caption() const;
    void SetCaption(const QString &Text);
    QColor HeadColor() const { return m_headColor; }
    void SetHeadColor(const QColor &Color);
    QColor HeadFontColor() const { return m_headFontColor; }
    void SetHeadFontColor(const QColor &Color);
    QColor FootColor() const { return m_footColor; }
    void SetFootColor(const QColor &Color);
    bool ShowHead() const { return m_showHead; }
    void SetShowHead(bool Show);
    bool ShowType() const { return m_showType; }
    void SetShowType(bool Show);
    bool ShowFoot() const { return m_showFoot; }
    void SetShowFoot(bool Show);
    bool AllowConstriction() const { return m_allowConstriction; }
    void SetAllowConstriction(bool Allow);
    bool ButtonCloseIsShow() const { return m_closeShown; }
    void SetButtonCloseIsShow(bool Show);
    void SetButtonClosePicture(const QPixmap &Picture);
    // The colour of the border around the inner panel.
    void SetBorderColor(const QColor &Color);

    int MinWidth = 600;
    // Docked to the top of its parent: the width follows the parent, never the pictures.
    bool Docked = true;
    // Called when the close button is pressed, before the panel frees itself.
    std::function<void(TBaseQuotaObj *Sender)> OnClose;

    int ChartHeight() const { return m_chartHeight; }
    bool Expanded() const { return m_expanded; }
    bool DownloadBusy() const { return m_downloadBusy; }
    // Head click: collapses or expands (when AllowConstriction).
    void ToggleConstriction();
    // The close button.
    void CloseClick();
    // The height the bands and the chart ask for.
    int WantedHeight() const;
    // The folder the pictures are downloaded into (the panel's own).
    QString PictureFolder() const;
    // What the chart area says while no quote could be had; the figure shown for no price.
    static QString NoQuoteText() { return QStringLiteral("未能获取行情，请检查网络连接后再试。"); }
    static QString NoPriceText() { return QStringLiteral("—"); }
    // Whether the chart area says that no quote could be had.
    bool NoQuoteShown() const;

    QWidget *pnlInner = nullptr, *pnlHead = nullptr, *pnlType = nullptr, *pnlChart = nullptr, *pnlFoot = nullptr;
    QLabel *lblCaption = nullptr;
    QLabel *lblHeadClick = nullptr;
    QLabel *lblNoQuote = nullptr;
    QToolButton *btnClose = nullptr;
    QList<QLabel *> Images;
    QList<QWidget *> MaskPanels;

signals:
    void ValuesShown();
    void PicturesShown();
    void HeightChanged(int Height);

protected:
    virtual QString GetPictureFilePrefix() = 0;
    virtual bool NeedPictures() = 0;
    virtual TImageList GetPictureList() = 0;
    virtual TMaskList GetMaskList() = 0;
    virtual void ShowValues() = 0;
    virtual void HeadFontColorChanged() {}
    // The width the caption may take before the head's first figure (0: no limit).
    virtual int CaptionRoom() const { return 0; }

    // A quote arrived: the pictures are downloaded when needed, the figures shown.
    void QuoteArrived();
    // A fetch failed: said in the chart area while no quote with a price is shown.
    void QuoteFailed();
    // Shows or hides the no-quote notice; HasPrice: the figures shown hold a price.
    void SetHasPrice(bool HasPrice);
    // Amount as the figures show it, "—" for none.
    static QString PriceText(Currency Amount);
    void PicturesArrived(const QStringList &Files);
    void UpdateHeight();
    // A label of the bands: font height 12, transparent, sized to its text.
    QLabel *AddLabel(QWidget *Band, const QString &Text, int Left, int Top, const char *Name = nullptr);
    // Ends both workers (the subclasses call it first in their destructors).
    void EndWorkers();

    bool eventFilter(QObject *Watched, QEvent *Event) override;

    bool m_reloadPictures = true;
    TWorkerThread m_worker;

private:
    void placeCloseButton();
    void colourBand(QWidget *Band, const QColor &Color);

    QColor m_headColor = QColor(0x55, 0x64, 0x8B);
    QColor m_headFontColor = Qt::white;
    QColor m_footColor = QColor(0xE6, 0xE7, 0xEC);
    bool m_showHead = true, m_showType = true, m_showFoot = true;
    bool m_allowConstriction = true;
    bool m_closeShown = true;
    bool m_expanded = true;
    bool m_downloadBusy = false;
    bool m_hasPrice = false;
    int m_chartHeight = 300;
    TWorkerThread m_download;
    TImageList m_downloading; // the pictures of the files under way, in file order
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_caption;
};

class TSecurityQuotaObj : public TBaseQuotaObj
{
    Q_OBJECT
public:
    explicit TSecurityQuotaObj(QWidget *parent = nullptr);
    ~TSecurityQuotaObj() override;

    QString SecuCode() const { return m_code; }
    void SetSecuCode(const QString &Code);
    QString SecuName() const { return m_name; }
    void SetSecuName(const QString &Name);
    int SecuType() const { return m_type; }
    void SetSecuType(int Type);
    int TypeIndex() const { return m_typeIndex; }
    void SetTypeIndex(int Index);
    bool AutoRefurbish() const { return m_autoRefurbish; }
    void SetAutoRefurbish(bool On);
    const TSecurityQuote &Quote() const { return m_quote; }
    int ShownChart() const { return m_shownChart; }

    QLabel *lblCurrent = nullptr, *lblPrice = nullptr;
    QLabel *lblChange = nullptr, *lblPercent = nullptr, *lblClose = nullptr, *lblOpen = nullptr, *lblLow = nullptr,
           *lblHigh = nullptr;
    QRadioButton *rbChart[ChartCount] = {};

protected:
    QString GetPictureFilePrefix() override;
    bool NeedPictures() override;
    TImageList GetPictureList() override;
    TMaskList GetMaskList() override;
    void ShowValues() override;
    void HeadFontColorChanged() override;
    int CaptionRoom() const override { return 288 - 8 - 12; }

private:
    void chartClicked(int Index);
    void rebuildCaption();

    QString m_code, m_name;
    int m_type = 0;
    int m_typeIndex = 0;
    int m_shownChart = 0;
    bool m_autoRefurbish = true;
    TSecurityQuote m_quote;
    TGetSecurityQuotaThread *m_thread = nullptr;
};

class TFundQuotaObj : public TBaseQuotaObj
{
    Q_OBJECT
public:
    explicit TFundQuotaObj(QWidget *parent = nullptr);
    ~TFundQuotaObj() override;

    QString FundCode() const { return m_code; }
    void SetFundCode(const QString &Code);
    QString FundName() const { return m_name; }
    void SetFundName(const QString &Name);
    const TFundQuoteResult &Quote() const { return m_quote; }

    QLabel *lblDateCaption = nullptr, *lblDate = nullptr, *lblNetCaption = nullptr, *lblNetWorth = nullptr,
           *lblAccumCaption = nullptr, *lblAccumNetWorth = nullptr;

protected:
    QString GetPictureFilePrefix() override;
    bool NeedPictures() override;
    TImageList GetPictureList() override;
    TMaskList GetMaskList() override;
    void ShowValues() override;
    void HeadFontColorChanged() override;
    int CaptionRoom() const override { return 200 - 8 - 12; }

private:
    void rebuildCaption();

    QString m_code, m_name;
    TFundQuoteResult m_quote;
    TGetFundQuotaThread *m_thread = nullptr;
};

// The local file of picture Index: the folder, the prefix (letters and digits only), the index and
// an extension of one to five letters or digits (else "img": the loader reads the content's type).
QString PictureFileName(const QString &Folder, const QString &Prefix, int Index, const TImageInfoRec &Picture);
// The address to download: with a time stamp "yyyyMMddHHmmss" after "?" (after "&" when the address
// has a query already) when the picture asks for one.
QString PictureDownloadAddress(const TImageInfoRec &Picture, const QDateTime &Now);

} // namespace market
