/*
 * Ties a parentless notice window to one advertisement object, which a file-level pointer makes
 * reachable from anywhere.
 */
#include "ADUnit.h"

namespace {
TAdvertisement *g_advertisement = nullptr;
}

TDataFm::TDataFm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DataFm"));
    setToolTip(QStringLiteral("Tovrin软件最新信息"));
}

TAdvertisement::TAdvertisement(QObject *Owner)
    : QObject(Owner)
    , m_dataFm(new TDataFm)
{
    setObjectName(QStringLiteral("Advertisement"));
    m_dataFm->ToShow = false;
    m_dataFm->PageUrl.clear();
    g_advertisement = this;
}

TAdvertisement::~TAdvertisement()
{
    // A newer instance may have taken over the pointer, so only its current holder clears it.
    if (g_advertisement == this)
        g_advertisement = nullptr;
    delete m_dataFm;
}

TAdvertisement *TAdvertisement::Instance() { return g_advertisement; }
