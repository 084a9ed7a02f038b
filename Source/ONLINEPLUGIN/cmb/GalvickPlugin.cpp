/*
 * Builds the plug-in's descriptor on first use; its Run shows the online window modally and
 * returns true for Accepted.
 */
#include "GalvickPlugin.h"

#include "CMBAccountUnt.h"
#include "OnlineFrm.h"

namespace cmb {

const TPluginDescriptor &GalvickDescriptor()
{
    static const TPluginDescriptor d = [] {
        TPluginDescriptor p;
        p.LogName = QStringLiteral("Galvick");
        p.Name = QStringLiteral("中国招商银行");
        p.ID = 2;
        p.Type = PluginTypeOnlineBank;
        p.Version = 4.32;
        p.CheckVersion = false;
        p.MapOperation = true;
        p.Run = [](TOnlineCall &Call) {
            TFrmOnline form(Call);
            const bool ok = form.exec() == QDialog::Accepted;
            // The window sets both texts for its own call; clearing them keeps the next call from
            // inheriting them.
            SetCurrentCardText(QString());
            SetLoginNumber(QString());
            return ok;
        };
        return p;
    }();
    return d;
}

} // namespace cmb
