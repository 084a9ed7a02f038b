#pragma once
// A written workbook read back from its zip: the first sheet's name and its cells by address, each
// as the file holds it (a number or a text).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// A cell of the sheet as the file holds it.
struct TCell
{
    QString Text;
    bool Number = false;
};

// The sheet of a workbook: its name and its cells by address ("A1").
struct TSheet
{
    bool Ok = false;
    QString Name;
    QHash<QString, TCell> Cells;
    QString text(const QString &ref) const { return Cells.value(ref).Text; }
};

inline QByteArray entry(QuaZip &zip, const QString &name)
{
    if (!zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline TSheet readSheet(const QString &fileName)
{
    TSheet sheet;
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip))
        return sheet;
    QStringList shared;
    {
        QXmlStreamReader xml(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
        while (xml.readNextStartElement() || !xml.atEnd()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                shared << xml.readElementText();
            else if (!xml.isStartElement())
                xml.readNext();
        }
    }
    {
        QXmlStreamReader xml(entry(zip, QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                sheet.Name = xml.attributes().value(QLatin1String("name")).toString();
    }
    const QByteArray data = entry(zip, QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader xml(data);
    QString ref, type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            sheet.Cells[ref] = type == QLatin1String("s") ? TCell{shared.value(v.toInt())} : TCell{v, true};
        } else if (xml.name() == QLatin1String("t")) { // an inline string
            sheet.Cells[ref] = TCell{xml.readElementText()};
        }
    }
    sheet.Ok = !data.isEmpty() && !xml.hasError();
    return sheet;
}

} // namespace
