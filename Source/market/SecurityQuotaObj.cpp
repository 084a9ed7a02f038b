/*
 * Turns the quotes of a background worker into a panel of figures, chart pictures and masks. A
 * subclass stores each quote in m_quote and calls QuoteArrived, which asks the subclass through
 * NeedPictures and GetPictureList whether a download is due and shows the figures without waiting
 * for it. PicturesArrived later lays out the files, and its total height becomes the chart height
 * that UpdateHeight works with. m_downloadBusy joins the two halves: while it is set, further
 * quotes are stored but not displayed. Once a quote worker runs, settings reach it through
 * m_worker.Post, and subclass destructors must end the workers before their members go.
 */
#include "SecurityQuotaObj.h"

#include "WebService.h"

#include "JetDate.h"
#include "MoneyText.h"
#include "PlainText.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace market {

namespace {

QFont bandFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

void colourLabel(QLabel *Label, const QColor &Color)
{
    QPalette p = Label->palette();
    p.setColor(QPalette::WindowText, Color);
    Label->setPalette(p);
}

const QColor Red(0xFF, 0, 0);
const QColor Lime(0, 0xFF, 0);

} // namespace

// Builds the file name from cleaned parts. Prefix "0000012", index 0 and an address ending in
// "k.gif" give "00000120.gif". Other characters in the prefix become "_", which also keeps a "%"
// in it from being read as a place marker by the later arg calls.
QString PictureFileName(const QString &Folder, const QString &Prefix, int Index, const TImageInfoRec &Picture)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    QString extension = Picture.Extension;
    if (extension.isEmpty()) {
        const QString path = Picture.Address;
        // The last dot of the whole address counts, so "chart.php?x=1" yields "php?x=1"; that
        // fails the pattern below and the extension becomes "img".
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        extension = dot < 0 ? QString() : path.mid(dot + 1);
    }
    if (!plain.match(extension).hasMatch())
        extension = QStringLiteral("img");
    QString prefix;
    for (QChar c : Prefix)
        prefix += (c.unicode() < 128 && c.isLetterOrNumber()) ? c : QLatin1Char('_');
    return QDir(Folder).filePath(QStringLiteral("%1%2.%3").arg(prefix).arg(Index).arg(extension));
}

// Addresses built in different seconds differ, so a cache keyed by the address cannot answer with
// an older picture. "k.gif" gains "?" and 14 digits, "k.gif?s=1" gains "&" and 14 digits; an empty
// address stays empty.
QString PictureDownloadAddress(const TImageInfoRec &Picture, const QDateTime &Now)
{
    if (!Picture.TimeStamp || Picture.Address.isEmpty())
        return Picture.Address;
    // The plain search for "?" also covers addresses in which QUrl finds no query.
    const bool hasQuery = QUrl(Picture.Address).hasQuery() || Picture.Address.contains(QLatin1Char('?'));
    return Picture.Address + (hasQuery ? QLatin1Char('&') : QLatin1Char('?')) + Now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// --- the base -----------------------------------------------------------------------------------

TBaseQuotaObj::TBaseQuotaObj(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    // The margin leaves a strip of the outer frame visible around the inner panel; SetBorderColor
    // colours that strip.
    outer->setContentsMargins(PanelBorder, PanelBorder, PanelBorder, PanelBorder);
    outer->setSpacing(0);
    auto *inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("pnlInner"));
    inner->setFrameShape(QFrame::Box);
    inner->setFrameShadow(QFrame::Plain);
    inner->setLineWidth(1);
    inner->setAutoFillBackground(true);
    {
        QPalette p = inner->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        inner->setPalette(p);
    }
    // Set before the bands are made, because the band lambda uses pnlInner as their parent.
    pnlInner = inner;
    outer->addWidget(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto band = [this, column](const char *Name, int Height, const QColor &Color) {
        auto *w = new QWidget(pnlInner);
        w->setObjectName(QLatin1String(Name));
        w->setFixedHeight(Height);
        w->setAutoFillBackground(true);
        colourBand(w, Color);
        column->addWidget(w);
        return w;
    };
    pnlHead = band("pnlHead", BandHeight, m_headColor);
    pnlType = band("pnlType", BandHeight, m_footColor);
    pnlChart = band("pnlChart", m_chartHeight, Qt::white);
    pnlFoot = band("pnlFoot", FootHeight, m_footColor);

    lblCaption = AddLabel(pnlHead, QString(), 8, 6, "lblCaption");
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    colourLabel(lblCaption, Qt::white);

    btnClose = new QToolButton(pnlHead);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoRaise(true);
    btnClose->setFixedSize(22, 22);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClose->setToolTip(QStringLiteral("关闭"));
    connect(btnClose, &QToolButton::clicked, this, &TBaseQuotaObj::CloseClick);
    // The close button sits in no layout, so eventFilter moves it whenever the head is resized.
    pnlHead->installEventFilter(this);

    lblNoQuote = new QLabel(NoQuoteText(), pnlChart);
    lblNoQuote->setObjectName(QStringLiteral("lblNoQuote"));
    lblNoQuote->setTextFormat(Qt::PlainText);
    lblNoQuote->setFont(bandFont());
    lblNoQuote->move(8, 8);
    lblNoQuote->adjustSize();
    // Hidden until a fetch fails or a quote comes without a price; a panel still waiting for its
    // first quote shows no notice.
    lblNoQuote->hide();
    UpdateHeight();
}

// The subclass part is already gone here, and with it the overrides that QuoteArrived calls, so
// the subclass destructors must have ended the workers themselves.
TBaseQuotaObj::~TBaseQuotaObj() { EndWorkers(); }

void TBaseQuotaObj::EndWorkers()
{
    // The pictures' worker has short steps only; the quote worker may be in a long match.
    m_download.End(true);
    m_worker.End();
    m_downloadBusy = false;
}

QLabel *TBaseQuotaObj::AddLabel(QWidget *Band, const QString &Text, int Left, int Top, const char *Name)
{
    auto *label = new QLabel(Text, Band);
    label->setTextFormat(Qt::PlainText); // names come from the book and the price service
    if (Name)
        label->setObjectName(QLatin1String(Name));
    // The font is set before adjustSize, which measures the text with it.
    label->setFont(bandFont());
    label->move(Left, Top);
    label->adjustSize();
    // The head's click label lies over the whole band: the texts keep their own sizes under it.
    if (lblHeadClick && Band == pnlHead) {
        // A child made later lies on top, so a label added after the click label would take the
        // clicks meant for it. The close button is raised last to stay above both.
        lblHeadClick->raise();
        btnClose->raise();
    }
    return label;
}

void TBaseQuotaObj::colourBand(QWidget *Band, const QColor &Color)
{
    QPalette p = Band->palette();
    p.setColor(QPalette::Window, Color);
    // The inner panel's grey is its frame line only: texts keep the window-text colour.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    Band->setPalette(p);
}

QString TBaseQuotaObj::Caption() const { return m_caption; }

void TBaseQuotaObj::SetCaption(const QString &Text)
{
    // A long name is cut short before it runs into the head's figures; the whole of it is the tip.
    m_caption = Text;
    // The room is 268 pixels for a security and 180 for a fund. The text is measured in the
    // label's own bold font, and Caption() still returns the whole of it.
    const int room = CaptionRoom();
    const QString shown = room > 0 ? lblCaption->fontMetrics().elidedText(Text, Qt::ElideRight, room) : Text;
    lblCaption->setText(shown);
    // An empty tip replaces the one of an earlier, longer caption once the text fits.
    lblCaption->setToolTip(shown == Text ? QString() : ui::PlainToolTip(Text));
    lblCaption->adjustSize();
}

void TBaseQuotaObj::SetHeadColor(const QColor &Color)
{
    m_headColor = Color;
    colourBand(pnlHead, Color);
}

void TBaseQuotaObj::SetHeadFontColor(const QColor &Color)
{
    m_headFontColor = Color;
    // The base only stores the colour; the subclass recolours the head labels it wants to follow
    // it.
    HeadFontColorChanged();
}

void TBaseQuotaObj::SetFootColor(const QColor &Color)
{
    m_footColor = Color;
    colourBand(pnlType, Color);
    colourBand(pnlFoot, Color);
}

void TBaseQuotaObj::SetBorderColor(const QColor &Color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Color);
    setPalette(p);
    // The inner panel keeps its own white.
    QPalette inner = pnlInner->palette();
    inner.setColor(QPalette::Window, Qt::white);
    pnlInner->setPalette(inner);
}

void TBaseQuotaObj::SetShowHead(bool Show)
{
    m_showHead = Show;
    pnlHead->setVisible(Show);
    UpdateHeight();
}

void TBaseQuotaObj::SetShowType(bool Show)
{
    m_showType = Show;
    // The wish is kept in m_showType even while the panel is collapsed, so that expanding brings
    // back the right bands. The foot works the same way; the head stays visible when collapsed.
    pnlType->setVisible(Show && m_expanded);
    UpdateHeight();
}

void TBaseQuotaObj::SetShowFoot(bool Show)
{
    m_showFoot = Show;
    pnlFoot->setVisible(Show && m_expanded);
    UpdateHeight();
}

void TBaseQuotaObj::SetAllowConstriction(bool Allow)
{
    m_allowConstriction = Allow;
    // m_allowConstriction starts as true, but the click label does not exist until the first call
    // with true. Both subclass constructors therefore make that call, after placing their head
    // labels. Later calls only show or hide the label.
    if (Allow && !lblHeadClick) {
        lblHeadClick = new QLabel(pnlHead);
        lblHeadClick->setObjectName(QStringLiteral("lblHeadClick"));
        lblHeadClick->setCursor(Qt::PointingHandCursor);
        lblHeadClick->setGeometry(0, 0, pnlHead->width(), BandHeight);
        lblHeadClick->installEventFilter(this);
        // Without this the click label would cover the button, and a click on it would collapse
        // the panel instead of closing it.
        btnClose->raise();
    }
    if (lblHeadClick)
        lblHeadClick->setVisible(Allow);
}

void TBaseQuotaObj::SetButtonCloseIsShow(bool Show)
{
    m_closeShown = Show;
    btnClose->setVisible(Show);
}

void TBaseQuotaObj::SetButtonClosePicture(const QPixmap &Picture)
{
    // A null picture leaves the present icon in place.
    if (!Picture.isNull())
        btnClose->setIcon(QIcon(Picture));
}

int TBaseQuotaObj::WantedHeight() const
{
    // The extra 2 is the inner frame's line, one pixel above and one below. With all bands and a
    // chart of 300 the sum is 12 + 24 + 24 + 41 + 300 = 401; collapsed it is 12 + 24 = 36.
    int height = 2 * PanelBorder + 2;
    if (m_showHead)
        height += BandHeight;
    if (m_expanded) {
        if (m_showType)
            height += BandHeight;
        if (m_showFoot)
            height += FootHeight;
        height += m_chartHeight;
    }
    return height;
}

void TBaseQuotaObj::UpdateHeight()
{
    pnlChart->setFixedHeight(m_chartHeight);
    const int height = WantedHeight();
    // Returning early keeps HeightChanged to real changes. The minimum is compared too, because a
    // widget may happen to have the wanted height without being fixed to it.
    if (height == this->height() && minimumHeight() == height)
        return;
    setFixedHeight(height);
    emit HeightChanged(height);
}

void TBaseQuotaObj::ToggleConstriction()
{
    if (!m_allowConstriction)
        return;
    m_expanded = !m_expanded;
    pnlType->setVisible(m_expanded && m_showType);
    pnlChart->setVisible(m_expanded);
    pnlFoot->setVisible(m_expanded && m_showFoot);
    UpdateHeight();
}

void TBaseQuotaObj::CloseClick()
{
    // The handler must not delete the panel: hide and deleteLater still run on it afterwards.
    // Deleting at once would also destroy the button while its clicked signal is being delivered.
    if (OnClose)
        OnClose(this);
    // The panel goes once the click has been handled.
    hide();
    deleteLater();
}

QString TBaseQuotaObj::PictureFolder() const { return m_folder ? m_folder->path() : QString(); }

// isHidden reads the label's own state; isVisible would also be false whenever the chart band or
// the page is not on screen.
bool TBaseQuotaObj::NoQuoteShown() const { return !lblNoQuote->isHidden(); }

void TBaseQuotaObj::QuoteFailed()
{
    // After a quote with a price, a failed fetch leaves the last figures standing without a
    // notice.
    if (m_hasPrice)
        return;
    lblNoQuote->show();
    lblNoQuote->raise();
}

void TBaseQuotaObj::SetHasPrice(bool HasPrice)
{
    m_hasPrice = HasPrice;
    lblNoQuote->setVisible(!HasPrice);
    if (!HasPrice)
        lblNoQuote->raise();
}

// Zero counts as "no price". Amounts for which zero is a real value, such as the change, must not
// go through here.
QString TBaseQuotaObj::PriceText(Currency Amount) { return Amount.isZero() ? NoPriceText() : moneytext::Grouped(Amount, 2); }

void TBaseQuotaObj::placeCloseButton()
{
    // The button is 22 wide, so in a head 600 wide it starts at 578; one pixel from the top
    // centres it in the band of 24. The click label is stretched to the new width as well.
    btnClose->move(pnlHead->width() - 22, 1);
    if (lblHeadClick)
        lblHeadClick->setGeometry(0, 0, pnlHead->width(), BandHeight);
}

bool TBaseQuotaObj::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == pnlHead && Event->type() == QEvent::Resize)
        placeCloseButton();
    // Qt reports the second press of a quick pair as a double click, so it has to be handled too,
    // or every other fast click would be lost. Returning true ends the event here.
    if (Watched == lblHeadClick
        && (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        ToggleConstriction();
        return true;
    }
    return QFrame::eventFilter(Watched, Event);
}

void TBaseQuotaObj::QuoteArrived()
{
    // Quotes that arrive while the pictures of an earlier one come are not shown.
    if (m_downloadBusy)
        return;
    // Must be asked before ShowValues, which for securities sets m_shownChart and so changes the
    // answer.
    if (!NeedPictures()) {
        ShowValues();
        return;
    }
    // Cleared after the busy test, so a code changed during a download keeps its request until a
    // quote is let through.
    m_reloadPictures = false;
    const TImageList pictures = GetPictureList();
    if (pictures.isEmpty()) {
        ShowValues();
        return;
    }
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("LarkspendQuote-XXXXXX")));
        if (!m_folder->isValid()) {
            // With the pointer empty again, a later quote that needs pictures tries once more to
            // make the folder; this one shows its figures alone.
            m_folder.reset();
            ShowValues();
            return;
        }
    }
    // Stays set until PicturesArrived or EndWorkers clears it.
    m_downloadBusy = true;
    auto *worker = new TDownFileThread;
    m_downloading.clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < pictures.size(); ++i) {
        const TImageInfoRec &picture = pictures.at(i);
        // A picture without an address is left out of all three lists, so a position means the
        // same picture in Files and in m_downloading. The file name still uses the position in the
        // full list.
        if (picture.Address.isEmpty())
            continue;
        worker->Addresses << PictureDownloadAddress(picture, now);
        worker->Files << PictureFileName(m_folder->path(), GetPictureFilePrefix(), i, picture);
        m_downloading << picture;
    }
    connect(worker, &TDownFileThread::PicturesReady, this, &TBaseQuotaObj::PicturesArrived);
    m_download.Start(worker, [worker] { worker->Start(); }, [worker] { worker->Stop(); });
    // The figures appear now; the old pictures stay up until the new ones have come.
    ShowValues();
}

void TBaseQuotaObj::PicturesArrived(const QStringList &Files)
{
    m_downloadBusy = false;
    m_download.End(true);
    const TImageList pictures = m_downloading;
    m_downloading.clear();
    // With no files at all, the pictures and masks already shown are kept.
    if (Files.isEmpty())
        return;
    qDeleteAll(Images);
    Images.clear();
    pnlChart->update();
    int top = 0;
    int widest = 0;
    for (int i = 0; i < Files.size(); ++i) {
        const QString &file = Files.at(i);
        // A missing file is skipped and takes up no height; the pictures after it move up.
        if (!QFile::exists(file))
            continue;
        const TImageInfoRec picture = pictures.value(i);
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        QFile::remove(file);
        auto *label = new QLabel(pnlChart);
        label->setObjectName(QStringLiteral("imgChart%1").arg(i));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (!image.isNull())
            label->setPixmap(QPixmap::fromImage(image));
        // A size of 0 in the picture's record means the size of the image itself. An unreadable
        // image without a recorded size therefore takes no room.
        const int width = picture.Width != 0 ? picture.Width : image.width();
        const int height = picture.Height != 0 ? picture.Height : image.height();
        // Pictures are stacked downwards: after one of height 200, the next starts at 200 plus its
        // own Y. X and Y shift a picture but do not add to the total height.
        label->setGeometry(picture.X, top + picture.Y, width, height);
        label->show();
        Images << label;
        widest = qMax(widest, width);
        top += height;
    }
    // Only an undocked panel follows its pictures, and only beyond MinWidth: with the default 600,
    // a picture 700 wide resizes the panel to 700, one 500 wide leaves it alone.
    if (widest != 0 && widest != width() && !Docked && MinWidth < widest)
        resize(widest, height());
    // A total of 0 means that nothing could be laid out, so the earlier chart height is kept.
    if (top != 0 && top != m_chartHeight) {
        m_chartHeight = top;
        UpdateHeight();
    }
    // Masks are rebuilt after the pictures so that they lie over them. Their positions count from
    // the corner of the chart area, not from a single picture.
    qDeleteAll(MaskPanels);
    MaskPanels.clear();
    for (const TMaskRect &mask : GetMaskList()) {
        auto *panel = new QWidget(pnlChart);
        panel->setObjectName(QStringLiteral("pnlMask"));
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::white);
        panel->setPalette(p);
        panel->setGeometry(mask.X, mask.Y, mask.Width, mask.Height);
        panel->show();
        panel->raise();
        MaskPanels << panel;
    }
    emit PicturesShown();
}

// --- securities -----------------------------------------------------------------------------------

TSecurityQuotaObj::TSecurityQuotaObj(QWidget *parent) : TBaseQuotaObj(parent)
{
    setObjectName(QStringLiteral("SecurityQuotaObj"));
    lblCurrent = AddLabel(pnlHead, QStringLiteral("当前价："), 288, 6, "lblCurrent");
    lblPrice = AddLabel(pnlHead, NoPriceText(), 336, 6, "lblPrice");
    colourLabel(lblCurrent, Qt::white);
    colourLabel(lblPrice, Qt::white);

    // The order matters: a button's position is also the index into m_quote.Pictures and
    // m_quote.Masks.
    const char *captions[ChartCount] = {"分时图", "一月K线", "季度K线", "半年K线", "一年K线"};
    const int lefts[ChartCount] = {8, 96, 200, 312, 408};
    for (int i = 0; i < ChartCount; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[i]), pnlType);
        radio->setObjectName(QStringLiteral("rbChart%1").arg(i));
        radio->setFont(bandFont());
        radio->setGeometry(lefts[i], 3, 80, 18);
        radio->setFocusPolicy(Qt::TabFocus);
        // clicked comes from the user and not from setChecked, so SetTypeIndex can move the mark
        // without forcing a refresh.
        connect(radio, &QRadioButton::clicked, this, [this, i] { chartClicked(i); });
        rbChart[i] = radio;
    }
    rbChart[0]->setChecked(true);

    AddLabel(pnlFoot, QStringLiteral("涨跌额："), 16, 6);
    lblChange = AddLabel(pnlFoot, NoPriceText(), 64, 6, "lblChange");
    AddLabel(pnlFoot, QStringLiteral("涨跌幅："), 16, 21);
    lblPercent = AddLabel(pnlFoot, NoPriceText(), 64, 21, "lblPercent");
    AddLabel(pnlFoot, QStringLiteral("昨收："), 152, 6);
    lblClose = AddLabel(pnlFoot, NoPriceText(), 192, 6, "lblClose");
    AddLabel(pnlFoot, QStringLiteral("今开："), 152, 21);
    lblOpen = AddLabel(pnlFoot, NoPriceText(), 192, 21, "lblOpen");
    AddLabel(pnlFoot, QStringLiteral("最低："), 296, 6);
    lblLow = AddLabel(pnlFoot, NoPriceText(), 336, 6, "lblLow");
    AddLabel(pnlFoot, QStringLiteral("最高："), 296, 21);
    lblHigh = AddLabel(pnlFoot, NoPriceText(), 336, 21, "lblHigh");
    // Called after the head labels exist, so that the click label is created above them.
    SetAllowConstriction(true);

    auto *worker = new TGetSecurityQuotaThread;
    // Set directly because the worker has not been started yet; later changes are posted to it.
    worker->ConfigUrl = ServiceAddress(TServiceRequest::StockQuotaConfig);
    worker->SetReadTimeout(TBaseGetQuotaThread::QuoteReadTimeout);
    m_thread = worker;
    connect(worker, &TBaseGetQuotaThread::QuoteFailed, this, [this] { QuoteFailed(); });
    connect(worker, &TGetSecurityQuotaThread::QuoteReady, this, [this](const TSecurityQuote &Quote) {
        // Stored first, because QuoteArrived reads the quote back through the overrides.
        m_quote = Quote;
        QuoteArrived();
    });
    m_worker.Start(worker, [worker] { worker->StartCycles(); }, [worker] { worker->Stop(); });
}

// Ends the workers while m_quote and the labels are still there for the slots that use them.
TSecurityQuotaObj::~TSecurityQuotaObj() { EndWorkers(); }

// Both values go into one arg call, so a "%2" inside a name is not taken for a place marker.
// Between SetSecuCode and SetSecuName the caption briefly has one part empty or old.
void TSecurityQuotaObj::rebuildCaption() { SetCaption(QStringLiteral("%1(%2)").arg(m_name, m_code)); }

void TSecurityQuotaObj::SetSecuCode(const QString &Code)
{
    if (Code == m_code)
        return;
    m_code = Code;
    // The closure holds copies of the worker pointer and the code, so it does not reach back into
    // the panel when it runs.
    m_worker.Post([worker = m_thread, Code] { worker->SetSecuCode(Code); });
    m_reloadPictures = true;
    rebuildCaption();
}

void TSecurityQuotaObj::SetSecuName(const QString &Name)
{
    m_name = Name;
    rebuildCaption();
}

void TSecurityQuotaObj::SetSecuType(int Type)
{
    // A new panel already has type 0, so setting 0 posts nothing to the worker.
    if (Type == m_type)
        return;
    m_type = Type;
    m_worker.Post([worker = m_thread, Type] { worker->SetSecuType(Type); });
    m_reloadPictures = true;
}

void TSecurityQuotaObj::SetTypeIndex(int Index)
{
    // A negative index, or one of ChartCount and above, selects chart 0. No refresh is forced; the
    // chart changes when the next quote is shown.
    m_typeIndex = Index >= 1 && Index < ChartCount ? Index : 0;
    rbChart[m_typeIndex]->setChecked(true);
}

void TSecurityQuotaObj::SetAutoRefurbish(bool On)
{
    m_autoRefurbish = On;
    m_worker.Post([worker = m_thread, On] { worker->SetRunning(On); });
}

void TSecurityQuotaObj::chartClicked(int Index)
{
    m_typeIndex = Index;
    // Nothing is redrawn here. The forced quote comes through QuoteArrived, where NeedPictures
    // sees that the chosen chart differs from the shown one.
    m_worker.Post([worker = m_thread] { worker->ForceRefresh(); });
}

// The type is part of the name because one code can occur under two types: code 000001 with type 2
// gives "0000012".
QString TSecurityQuotaObj::GetPictureFilePrefix() { return QStringLiteral("%1%2").arg(m_code).arg(m_type); }

bool TSecurityQuotaObj::NeedPictures()
{
    // Chart 0 is downloaded again with every quote that gets this far. Another chart is fetched
    // once: with 3 shown and 3 chosen the answer is no, until chart 1 is picked or the code or
    // type changes.
    return !(m_shownChart != 0 && m_shownChart == m_typeIndex && !m_reloadPictures);
}

TImageList TSecurityQuotaObj::GetPictureList()
{
    const int index = m_typeIndex >= 0 && m_typeIndex < ChartCount ? m_typeIndex : 0;
    return m_quote.Pictures[size_t(index)];
}

TMaskList TSecurityQuotaObj::GetMaskList()
{
    const int index = m_typeIndex >= 0 && m_typeIndex < ChartCount ? m_typeIndex : 0;
    return m_quote.Masks[size_t(index)];
}

void TSecurityQuotaObj::ShowValues()
{
    const TStockPriceRec &price = m_quote.Price;
    const auto show = [](QLabel *Label, const QString &Text) {
        Label->setText(Text);
        Label->adjustSize();
    };
    // A page without a price gave no quote: no figure reads 0 as if it were one.
    const bool hasPrice = !price.Price.isZero();
    show(lblPrice, PriceText(price.Price));
    show(lblClose, PriceText(price.PreviousClose));
    show(lblOpen, PriceText(price.OpeningPrice));
    show(lblLow, PriceText(price.Low));
    show(lblHigh, PriceText(price.High));
    // Tested by the price and not by its own value: an unchanged price has a change of 0, which is
    // a real figure and would read "—" through PriceText.
    show(lblChange, hasPrice ? moneytext::Grouped(price.Change, 2) : NoPriceText());
    show(lblPercent, hasPrice ? price.ChangePercent : NoPriceText());
    // Red stands for a rise and green for a fall, as on Chinese markets; no change counts as red.
    const QColor colour = price.Change.raw >= 0 ? Red : Lime;
    for (QLabel *label : {lblPrice, lblChange, lblPercent})
        colourLabel(label, colour);
    // Recorded even when the quote brought no pictures, so NeedPictures compares with the last
    // chart dealt with.
    m_shownChart = m_typeIndex;
    SetHasPrice(hasPrice);
    emit ValuesShown();
}

// The price itself is left out, since ShowValues colours it by the direction of the change.
void TSecurityQuotaObj::HeadFontColorChanged() { colourLabel(lblCurrent, HeadFontColor()); }

// --- funds ------------------------------------------------------------------------------------------

TFundQuotaObj::TFundQuotaObj(QWidget *parent) : TBaseQuotaObj(parent)
{
    setObjectName(QStringLiteral("FundQuotaObj"));
    // A fund has its figures in the head and no chart to choose, so both bands go; the height
    // becomes 12 + 24 + 300 = 336, or 36 when collapsed.
    SetShowType(false);
    SetShowFoot(false);
    lblDateCaption = AddLabel(pnlHead, QStringLiteral("净值日期："), 200, 6, "lblDateCaption");
    lblDate = AddLabel(pnlHead, NoPriceText(), 260, 6, "lblDate");
    lblNetCaption = AddLabel(pnlHead, QStringLiteral("单位净值："), 340, 6, "lblNetCaption");
    lblNetWorth = AddLabel(pnlHead, NoPriceText(), 400, 6, "lblNetWorth");
    lblAccumCaption = AddLabel(pnlHead, QStringLiteral("累计净值："), 464, 6, "lblAccumCaption");
    lblAccumNetWorth = AddLabel(pnlHead, NoPriceText(), 525, 6, "lblAccumNetWorth");
    SetAllowConstriction(true);

    auto *worker = new TGetFundQuotaThread;
    worker->ConfigUrl = ServiceAddress(TServiceRequest::FundQuotaConfig);
    worker->SetReadTimeout(TBaseGetQuotaThread::QuoteReadTimeout);
    m_thread = worker;
    connect(worker, &TBaseGetQuotaThread::QuoteFailed, this, [this] { QuoteFailed(); });
    connect(worker, &TGetFundQuotaThread::QuoteReady, this, [this](const TFundQuoteResult &Quote) {
        // As for securities, the copy must be in place before QuoteArrived asks for pictures and
        // figures.
        m_quote = Quote;
        QuoteArrived();
    });
    m_worker.Start(worker, [worker] { worker->StartCycles(); }, [worker] { worker->Stop(); });
}

// Ends the workers before the fund's own members are destroyed.
TFundQuotaObj::~TFundQuotaObj() { EndWorkers(); }

void TFundQuotaObj::rebuildCaption() { SetCaption(QStringLiteral("%1(%2)").arg(m_name, m_code)); }

void TFundQuotaObj::SetFundCode(const QString &Code)
{
    if (Code == m_code)
        return;
    m_code = Code;
    m_worker.Post([worker = m_thread, Code] { worker->SetFundCode(Code); });
    // The one place that asks for a fund's pictures again; setting the same code returns earlier.
    m_reloadPictures = true;
    rebuildCaption();
}

void TFundQuotaObj::SetFundName(const QString &Name)
{
    m_name = Name;
    rebuildCaption();
}

QString TFundQuotaObj::GetPictureFilePrefix() { return m_code; }

// The flag starts as true and QuoteArrived clears it, so later quotes for the same fund renew the
// figures without a download.
bool TFundQuotaObj::NeedPictures() { return m_reloadPictures; }

TImageList TFundQuotaObj::GetPictureList() { return m_quote.Pictures; }

TMaskList TFundQuotaObj::GetMaskList() { return m_quote.Masks; }

void TFundQuotaObj::ShowValues()
{
    const auto show = [](QLabel *Label, const QString &Text) {
        Label->setText(Text);
        Label->adjustSize();
    };
    // The unit net worth decides for the whole quote: when it is zero the date reads "—" as well,
    // and the no-quote notice appears.
    const bool hasPrice = !m_quote.Quote.NetWorth.isZero();
    show(lblDate, hasPrice ? jetdate::toDate(m_quote.Quote.Date).toString(QStringLiteral("yyyy-MM-dd")) : NoPriceText());
    show(lblNetWorth, PriceText(m_quote.Quote.NetWorth));
    show(lblAccumNetWorth, PriceText(m_quote.Quote.AccumulationNetWorth));
    SetHasPrice(hasPrice);
    emit ValuesShown();
}

void TFundQuotaObj::HeadFontColorChanged()
{
    // All six labels follow the head colour, because fund figures carry no rise or fall colour.
    for (QLabel *label : {lblDateCaption, lblDate, lblNetCaption, lblNetWorth, lblAccumCaption, lblAccumNetWorth})
        if (label)
            colourLabel(label, HeadFontColor());
}

} // namespace market
