#include "WebPageKit.h"

#include "ChildFormUnt.h"
#include "WebBrowserEx.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace webpagekit {

namespace {

QBoxLayout *barRow(TChildForm *Page) { return qobject_cast<QBoxLayout *>(Page->ToolBar()->layout()); }

} // namespace

QLabel *AddTitle(TChildForm *Page)
{
    auto *label = new QLabel(Page->ToolBar());
    label->setObjectName(QStringLiteral("lblName"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    label->setFont(bold);
    if (QBoxLayout *row = barRow(Page)) {
        row->addSpacing(8);
        row->addWidget(label);
        row->addStretch(1);
    }
    return label;
}

QToolButton *AddButton(TChildForm *Page, const char *Name, const QString &Caption)
{
    auto *button = new QToolButton(Page->ToolBar());
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(Caption);
    button->setToolTip(Caption);
    button->setAutoRaise(true);
    if (QBoxLayout *row = barRow(Page))
        row->addWidget(button);
    return button;
}

TWebBrowserEx *AddBrowser(TChildForm *Page, const char *Name)
{
    auto *web = new TWebBrowserEx(Page->ClientArea());
    web->setObjectName(QString::fromLatin1(Name));
    Page->ClientArea()->layout()->addWidget(web);
    if (auto *box = qobject_cast<QBoxLayout *>(Page->ClientArea()->layout()))
        box->setStretchFactor(web, 1);
    Page->setFocusProxy(web);
    return web;
}

} // namespace webpagekit
