/*
 * Shows four household portraits and stores the one picked in the settings. The constructor paints
 * every picture in code and wires the portrait buttons. A click runs through PortraitClick, which
 * leaves one button down, to Finish, which reads the choice back from the buttons, writes the
 * settings and accepts. RunFirstSetup sets Mode after construction and before exec, so code that
 * depends on Mode sits in showEvent and in the Next handler, not in the constructor's own body.
 */
#include "DlgFirstSetup.h"

#include "ui_TFirstSetupDlg.h"

#include "LsBmpButton.h"
#include "MainUnit.h"
#include "WizardCtrl.h"

#include "SettingUT.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

namespace {

const char *const Captions[] = {"温馨的家", "二人世界", "潇洒男士", "白领丽人"};
// Indexed by household type, like Tints. The constructor reads these bytes as UTF-8 for the tool
// tips.
const char *const Hints[] = {
    "我们一家人其乐融融，共同分享幸福的人生。",
    "在甜蜜的二人世界里，只有我和他（她）。两人同心，为美好的明天而奋斗，过上理想的生活是我们的目标。",
    "作为单身的潇洒男士，工作、学习、生活--我为提升自己的价值而不断努力，期待成功能早日到来。",
    "办公室里有我美丽的身影，时装店里有我时尚的脚步，我自信，我美丽，我是白领丽人。"};
// The colours of the four households' pictures.
const QColor Tints[] = {QColor(0xF2, 0x9B, 0x38), QColor(0xE0, 0x5A, 0x7A), QColor(0x2F, 0x6F, 0xB8),
                        QColor(0xA0, 0x4C, 0xC0)};

// At lies inside the body, not at the feet or the centre. With Size 100 the head reaches from 73
// to 37 above At and the body from 34 above to 30 below, so 3 units stay free as a neck.
void drawPerson(QPainter &P, QPointF At, double Size, const QColor &Color, bool Skirt)
{
    P.setBrush(Color);
    P.setPen(Qt::NoPen);
    P.drawEllipse(At + QPointF(0, -Size * 0.55), Size * 0.18, Size * 0.18);
    QPainterPath body;
    if (Skirt) {
        body.moveTo(At + QPointF(-Size * 0.12, -Size * 0.34));
        body.lineTo(At + QPointF(Size * 0.12, -Size * 0.34));
        body.lineTo(At + QPointF(Size * 0.28, Size * 0.3));
        body.lineTo(At + QPointF(-Size * 0.28, Size * 0.3));
    } else {
        body.addRoundedRect(QRectF(At.x() - Size * 0.18, At.y() - Size * 0.34, Size * 0.36, Size * 0.64), Size * 0.08,
                            Size * 0.08);
    }
    P.drawPath(body);
}

} // namespace

// Types 0 to 2 have a case of their own; 3 uses the default, and so does a larger value, which
// qBound also gives the colour of 3.
QPixmap TFirstSetupDlg::PortraitPicture(int Type, bool Large, bool Down)
{
    const QSize size = Large ? QSize(150, 110) : QSize(96, 96);
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = Tints[qBound(0, Type, 3)];
    // The larger factor gives the paler fill, so the down picture differs by a deeper fill as well
    // as by a darker, wider border.
    p.setBrush(Down ? tint.lighter(160) : tint.lighter(185));
    p.setPen(QPen(Down ? tint.darker(140) : tint, Down ? 3 : 1));
    // The inset of 1.5 is half of the widest pen (3), so the border of the down picture is not cut
    // off at the pixmap's edge.
    p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 8, 8);
    // Figure size and position follow the height alone: 96 gives s = 52.8 and y = 59.52, so a
    // figure reaches from about 21 to 75.
    const double s = size.height() * 0.55;
    const double y = size.height() * 0.62;
    const double cx = size.width() / 2.0;
    switch (Type) {
    case 0:
        drawPerson(p, {cx - s * 0.45, y}, s, tint.darker(130), false);
        drawPerson(p, {cx + s * 0.45, y}, s, tint.darker(110), true);
        // The small figure is drawn last, so it covers the other two where they overlap. Its lower
        // edge is at y + 0.38 s, a little below theirs at y + 0.3 s.
        drawPerson(p, {cx, y + s * 0.2}, s * 0.6, tint.darker(160), false);
        break;
    case 1:
        drawPerson(p, {cx - s * 0.3, y}, s, tint.darker(130), false);
        drawPerson(p, {cx + s * 0.3, y}, s, tint.darker(110), true);
        break;
    case 2: drawPerson(p, {cx, y}, s, tint.darker(130), false); break;
    default: drawPerson(p, {cx, y}, s, tint.darker(120), true); break;
    }
    return pixmap;
}

TFirstSetupDlg::TFirstSetupDlg(QWidget *parent) : TDialogForm(parent), fsUi(std::make_unique<Ui::TFirstSetupDlg>())
{
    // 1.
    fsUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("FirstSetupDlg"));
    setWindowTitle(QStringLiteral("Tovrin Larkspend Brellan版个性化设置向导"));
    m_wcStep = new TWizardCtrl(ClientPanel());
    m_wcStep->setObjectName(QStringLiteral("wcStep"));
    m_wcStep->SetHelpVisible(false);
    m_wcStep->SetNoteBook(fsUi->nbStep);
    m_wcStep->OnPageChange = [this](TWizardCtrl *) { pageChanged(); };
    m_wcStep->OnCancelClick = [this](TWizardCtrl *) { reject(); };
    m_wcStep->OnFinishClick = [this](TWizardCtrl *) { Finish(); };
    // Mode is read at the click, not captured. In mode 0 the handler refuses the ordinary step
    // from the first page, goes to page 1 itself and marks the wizard as finished.
    m_wcStep->OnNextClick = [this](TWizardCtrl *Sender, bool &Allow) {
        if (Mode == 0 && Sender->PageIndex() == 0) {
            Allow = false;
            Sender->SetPageIndex(1);
            Sender->SetFinished(true);
        }
    };
    fsUi->nbStep->setCurrentIndex(0);
    // Called by hand because a stack that is already on page 0 reports no change, and the caption
    // would stay as the form has it.
    pageChanged();
    m_large = {fsUi->imgLarge0, fsUi->imgLarge1, fsUi->imgLarge2, fsUi->imgLarge3};
    const int current = Settings ? Settings->UserCharacter() : 0;
    // A stored type outside 1 to 3 falls back to 0, so exactly one portrait starts down.
    const int down = current >= 1 && current <= 3 ? current : 0;
    for (int t = 0; t < 4; ++t) {
        TLsBmpButton *button = Portrait(t);
        button->SetAllowDown(true);
        button->SetPicture(PortraitPicture(t, false, false));
        button->SetHotPicture(PortraitPicture(t, false, true));
        button->SetDownPicture(PortraitPicture(t, false, true));
        button->setToolTip(QString::fromUtf8(Hints[t]));
        button->setCursor(Qt::PointingHandCursor);
        button->SetDown(t == down);
        m_large[size_t(t)]->SetPicture(PortraitPicture(t, true, false));
        m_large[size_t(t)]->hide();
        // 3. and 4.
        connect(button, &TLsBmpButton::mouseEntered, this, [this, t] {
            for (int o = 0; o < 4; ++o)
                m_large[size_t(o)]->setVisible(o == t);
        });
        connect(button, &TLsBmpButton::mouseLeft, this, [this] {
            for (TLsImage *image : m_large)
                image->hide();
        });
        connect(button, &TLsBmpButton::clicked, this, [this, t] { PortraitClick(t); });
    }
}

TFirstSetupDlg::~TFirstSetupDlg() = default;

// Gives null outside 0 to 3. The loops here stay within that range and use the result unchecked.
TLsBmpButton *TFirstSetupDlg::Portrait(int Type) const
{
    switch (Type) {
    case 0: return fsUi->btnComfortableHome;
    case 1: return fsUi->btnDoubleHome;
    case 2: return fsUi->btnBachelor;
    case 3: return fsUi->btnFemeSole;
    default: return nullptr;
    }
}

QStackedWidget *TFirstSetupDlg::nbStep() const { return fsUi->nbStep; }
QLabel *TFirstSetupDlg::lbStepCaption() const { return fsUi->lbStepCaption; }

void TFirstSetupDlg::pageChanged()
{
    fsUi->lbStepCaption->setText(fsUi->nbStep->currentIndex() == 1 ? QStringLiteral("现在让我们开始吧")
                                                                    : QStringLiteral("选择您的画像"));
}

void TFirstSetupDlg::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    // 2.
    if (Mode == 0)
        m_wcStep->SetFinished(true);
}

void TFirstSetupDlg::PortraitClick(int Type)
{
    // All four buttons are set, so the result does not depend on what the click itself did to
    // them. Finish relies on this, as it takes the first button that is down.
    for (int t = 0; t < 4; ++t)
        Portrait(t)->SetDown(t == Type);
    Finish();
}

void TFirstSetupDlg::Finish()
{
    // Type 0 is stored when no portrait is down.
    int chosen = 0;
    for (int t = 0; t < 4; ++t)
        if (Portrait(t)->Down()) {
            chosen = t;
            break;
        }
    if (Settings) {
        Settings->SetUserCharacter(quint8(chosen));
        // 65518 is 0xFFEE: all sixteen bits set except bits 0 and 4.
        Settings->SetUseAcctTypes(HouseholdAcctTypes);
        Settings->SetNavBarStyle(1);
    }
    accept();
}

int RunFirstSetup(int Mode)
{
    TFirstSetupDlg dialog(MainForm);
    // The wizard strip is not offered: only the portraits and the close box act.
    const int strip = dialog.wcStep()->height();
    dialog.wcStep()->hide();
    dialog.ClientPanel()->resize(dialog.ClientPanel()->width(), dialog.ClientPanel()->height() - strip);
    dialog.Mode = Mode;
    const int result = dialog.exec();
    // The first run reports the same value whether or not a portrait was picked. Closing the box
    // leaves the settings as they were, since only Finish writes them.
    if (Mode == 1)
        return 0;
    return result == QDialog::Accepted ? 3 : 4;
}
