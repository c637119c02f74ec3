/*
 * Builds a query's CSV text in memory, header first and then one line per row, with names and
 * values going through the same quoting step, before a single write puts it on disk.
 */
#include "DatosCsv.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/rtl/Exceptions.h"

#include <QSaveFile>

namespace {
QString Quoted(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString text = value;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}
} // namespace

QByteArray DatosCsv(const TDataPacketData& data) {
    QStringList lines;
    QStringList header;
    for (const TFieldDesc& field : data.Fields)
        header << Quoted(field.Name);
    lines << header.join(u';');
    for (const QVariantList& row : data.Rows) {
        QStringList values;
        for (int i = 0; i < data.Fields.size(); ++i) {
            // Past the end of a short row, value(i) gives an invalid QVariant and so an empty
            // cell, which keeps the columns aligned with the header.
            QString text = ZelValueText(row.value(i));
            // Fixed-width columns arrive padded; the padding is not data.
            if (data.Fields[i].DataType == TFieldType::ftFixedChar ||
                data.Fields[i].DataType == TFieldType::ftFixedWideChar)
                text = text.trimmed();
            values << Quoted(text);
        }
        lines << values.join(u';');
    }
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void GuardarDatosCsv(const TDataPacketData& data, const QString& fileName) {
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(DatosCsv(data)) < 0 || !file.commit())
        throw EFCreateError(QStringLiteral("No se puede crear el archivo ") + fileName);
}
