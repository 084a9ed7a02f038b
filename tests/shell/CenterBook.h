#pragma once
// A book opened through the book object (with its caches and reminder engine, see RemindBook) for
// the center pages, which are made standalone, laid out at a given size and refreshed once.
#include "../model/RemindBook.h"

#include "CenterHooks.h"

#include "IniUnt.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <memory>

namespace centertest {

inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Whether some pixel of the image is plainly red.
inline bool hasRed(const QImage &Image)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor px = Image.pixelColor(x, y);
            if (px.red() > 180 && px.green() < 90 && px.blue() < 90)
                return true;
        }
    return false;
}

class CenterBook : public remindtest::RemindBook
{
protected:
    void TearDown() override
    {
        CenterChartHooks() = TCenterChartHooks();
        RemindBook::TearDown();
    }
    // The center, shown at Width x Height, set up and refreshed.
    template <class T>
    std::unique_ptr<T> makeCenter(int Width = 900, int Height = 900)
    {
        auto c = std::make_unique<T>();
        c->resize(Width, Height);
        c->EnsureSetUp();
        c->show();
        c->RefreshData();
        pump();
        return c;
    }
    TLsIniFile *ini() { return Settings->IniFile(); }
    TDateTime today() const { return std::floor(jetdate::today()); }
};

} // namespace centertest
