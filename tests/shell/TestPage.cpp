#include "TestPage.h"

#include "PrintGR.h"

#include <QPainter>
#include <QPrinter>

namespace shelltest {

void TTestPage::PrintPage()
{
    ++printed;
    if (paintText.isEmpty())
        return;
    QPainter painter;
    if (painter.begin(Printer())) {
        painter.drawText(200, 200, paintText);
        painter.end();
    }
}

} // namespace shelltest
