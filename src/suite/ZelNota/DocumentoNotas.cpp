#include "DocumentoNotas.h"

#include "suite/ZelError/ZelSupport.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QTextDocument>

namespace {

QString Text(const TDataPacketData& data, const QVariantList& row, const char* column) {
    const int index = ZelFieldIndex(data, QLatin1String(column));
    return index < 0 ? QString() : ZelValueText(row.value(index)).trimmed();
}

QString Row(const QString& label, const QString& value) {
    if (value.isEmpty()) return QString();
    return QStringLiteral("<tr><td width=\"22%\"><b>%1</b></td><td>%2</td></tr>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

QString Prioridad(const QString& code) {
    if (code == u"A") return QStringLiteral("Alta");
    if (code == u"M") return QStringLiteral("Media");
    if (code == u"B") return QStringLiteral("Baja");
    return code;
}

} // namespace

QString HtmlNotas(const TEncabezadoNotas& header, const TDataPacketData& notes) {
    QString html = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 10pt;\">");
    html += QStringLiteral("<h2>Notas - %1</h2>").arg(header.Titulo.toHtmlEscaped());
    if (!header.Campo.isEmpty())
        html +=
            QStringLiteral("<p>%1: %2</p>").arg(header.Campo.toHtmlEscaped(), header.Valor.toHtmlEscaped());
    html += QStringLiteral("<p style=\"color: #555555;\">Impreso por %1 el %2</p>")
                .arg(header.Usuario.toHtmlEscaped(),
                     QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    for (const QVariantList& row : notes.Rows) {
        html += QStringLiteral("<hr/><h3>Nota %1: %2</h3>")
                    .arg(Text(notes, row, "RMT_NOTA").toHtmlEscaped(),
                         Text(notes, row, "TEM_NOTA").toHtmlEscaped());
        html += QStringLiteral("<table cellspacing=\"2\" width=\"100%\">");
        html += Row(QStringLiteral("Fecha"), Text(notes, row, "FEC_NOTA"));
        html += Row(QStringLiteral("Usuario"), Text(notes, row, "USU_NOTA"));
        if (Text(notes, row, "USU_ALTE") != Text(notes, row, "USU_NOTA"))
            html += Row(QStringLiteral("Usuario alterno"), Text(notes, row, "USU_ALTE"));
        if (!Text(notes, row, "CAM_NOTA").isEmpty())
            html += Row(Text(notes, row, "CAM_NOTA"), Text(notes, row, "CON_CAMP"));
        if (Text(notes, row, "ALE_NOTA") == u"S") {
            html += Row(QStringLiteral("Alerta"), Text(notes, row, "FEC_ALER"));
            html += Row(QStringLiteral("Prioridad"), Prioridad(Text(notes, row, "PRI_ALER")));
            html += Row(QStringLiteral("Cumplida"),
                        Text(notes, row, "CUM_ALER") == u"S" ? QStringLiteral("Sí") : QStringLiteral("No"));
        }
        html += QStringLiteral("</table>");
        QStringList lines;
        for (const char* column : {"DES_NOT1", "DES_NOT2", "DES_NOT3", "DES_NOT4", "DES_NOT5"})
            if (!Text(notes, row, column).isEmpty()) lines << Text(notes, row, column).toHtmlEscaped();
        if (!lines.isEmpty()) html += QStringLiteral("<p>%1</p>").arg(lines.join(QStringLiteral("<br/>")));
        const QString text = Text(notes, row, "LIT_NOTA");
        if (!text.isEmpty())
            html += QStringLiteral("<p style=\"white-space: pre-wrap;\">%1</p>").arg(text.toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void ImprimirNotas(const TEncabezadoNotas& header, const TDataPacketData& notes, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
    QTextDocument document;
    document.setHtml(HtmlNotas(header, notes));
    document.print(&device);
}
