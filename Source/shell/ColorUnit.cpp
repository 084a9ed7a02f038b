#include "ColorUnit.h"

#include <QAbstractItemView>

TColorScheme *ColorScheme = nullptr;

QColor ToQColor(TColor Color)
{
    const quint32 rgb = quint32(color::colorToRgb(Color));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

void TCaptionStyle::ApplyTo(QFont &Font) const
{
    Font.setBold(Bold);
    Font.setItalic(Italic);
    Font.setUnderline(Underline);
    Font.setStrikeOut(StrikeOut);
}

void TColorScheme::ResetToDefaults()
{
    Grid = TGridTheme();
    ChildForm = TChildFormTheme();
    Dialog = TDialogTheme();
    ThemeFolder.clear();
    IsDefault = true;
}

void CreateColorScheme()
{
    if (!ColorScheme)
        ColorScheme = new TColorScheme;
}

void FreeColorScheme()
{
    delete ColorScheme;
    ColorScheme = nullptr;
}

const TColorScheme &CurrentScheme()
{
    static const TColorScheme defaults;
    return ColorScheme ? *ColorScheme : defaults;
}

void ColorGrid(QAbstractItemView *Grid, const TGridTheme &Colors, bool UltraFlat)
{
    if (!Grid)
        return;
    const auto name = [](TColor c) { return ToQColor(c).name(); };
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Base, ToQColor(Colors.BackGround));
    pal.setColor(QPalette::AlternateBase, ToQColor(Colors.Even));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, ToQColor(Colors.HighLight));
        pal.setColor(group, QPalette::HighlightedText, ToQColor(Colors.HighLightTextColor));
    }
    Grid->setPalette(pal);
    Grid->setAlternatingRowColors(true);
    Grid->setFrameShape(UltraFlat ? QFrame::NoFrame : QFrame::StyledPanel);
    Grid->setStyleSheet(QStringLiteral("QAbstractItemView { background: %1; outline: 0; }"
                                       "QAbstractItemView::item { background: %2; }"
                                       "QAbstractItemView::item:alternate { background: %3; }"
                                       "QAbstractItemView::item:selected { background: %4; color: %5; }"
                                       "QHeaderView::section { background: %6; border: none; padding: 2px; }")
                            .arg(name(Colors.BackGround), name(Colors.Odd), name(Colors.Even), name(Colors.HighLight),
                                 name(Colors.HighLightTextColor), name(Colors.Header)));
}
