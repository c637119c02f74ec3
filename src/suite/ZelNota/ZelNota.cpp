// Entry point of libZelNota.so, with the C calling convention. Texts are COM wide strings.

#include "DocumentoNotas.h"
#include "TFrmImprimirNota.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TUIDriver.h"

#include <QDateTime>
#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

// Reads a set of notes from the database, asks for a destination, and sends them to a printer or
// to a PDF file that is then opened. PImprimirNota converts the caller's texts, lets
// ParametrosNotas work out which values the statement needs, and runs the query before the dialog,
// so a failed read or an empty result ends with a message and no dialog. Both destinations share
// the header and the layout done by ImprimirNotas. Problems are shown to the user through Aviso,
// as the caller gets no result back.
ZEL_DEFINE_UI_DRIVER_HOOK()

namespace {

const QString kCaption = QStringLiteral("Imprimir notas");

/// The values the notes' statement may ask for, by parameter name, from the caller's texts.
QList<TParamValue> ParametrosNotas(const QString& sql, const QString& user, const QString& form,
                                   const QString& field, const QString& value) {
    // The texts are upper-cased because the default statement compares them with UPPER(column).
    // TIP_ALER does not come from the caller: it is fixed to "G".
    const QHash<QString, QString> known = {
        {QStringLiteral("FOR_NOTA"), form.toUpper()},      {QStringLiteral("USU_NOTA"), user.toUpper()},
        {QStringLiteral("CAM_NOTA"), field.toUpper()},     {QStringLiteral("CON_CAMP"), value.toUpper()},
        {QStringLiteral("TIP_ALER"), QStringLiteral("G")},
    };
    QList<TParamValue> params;
    QStringList seen;
    // Matches a prefix and a name of three letters, an underscore and four letters:
    // ":PST_FOR_NOTA" is captured as "PST_" and "FOR_NOTA". The word boundary rejects longer names
    // such as ":P_FOR_NOTAS".
    static const QRegularExpression name(QStringLiteral(":(P_|PST_)([A-Z]{3}_[A-Z]{4})\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString param = m.captured(1) + m.captured(2);
        // A parameter that appears twice is added once, ignoring case, but the same name under P_
        // and PST_ counts as two parameters. Names outside the table get no value here.
        if (seen.contains(param, Qt::CaseInsensitive) || !known.contains(m.captured(2).toUpper())) continue;
        seen << param;
        params << ZelTextParam(param, known.value(m.captured(2).toUpper()));
    }
    return params;
}

// Characters other than letters, digits, "_" and "-" become "_", so a form name cannot bring a
// path separator into the file name: "Frm.Uno" starts the name "Notas_Frm_Uno_". The milliseconds
// in the time stamp keep prints made in the same second apart.
QString NombreArchivo(const QString& form) {
    QString name = form.isEmpty() ? QStringLiteral("Notas") : form;
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-') c = u'_';
    return QStringLiteral("Notas_%1_%2.pdf")
        .arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")));
}

void Aviso(const QString& text, int icon = MB_ICONWARNING) {
    ZelShowMessage(text, kCaption, MB_OK | icon);
}

} // namespace

/// Prints the notes that `commandText` (the notes list's statement) selects for user `user` on
/// form `form`, field `field` with value `value`; `alias` names the screen. An empty statement
/// prints the form's notes of the user and the form's general notes.
ZEL_EXPORT void PImprimirNota(WId handle, TCustomRemoteServer* server, BSTR user, BSTR form, BSTR field,
                              BSTR value, BSTR alias, BSTR commandText) {
    ZelEnsureApplication();
    const QString userCode = BSTRToQString(user).trimmed();
    const QString formName = BSTRToQString(form).trimmed();
    const QString fieldName = BSTRToQString(field).trimmed();
    const QString fieldValue = BSTRToQString(value).trimmed();
    QString sql = BSTRToQString(commandText);
    // The default statement uses three of the known parameters, FOR_NOTA, USU_NOTA and TIP_ALER.
    // Field and value therefore don't narrow it and just reach the printed heading.
    if (sql.trimmed().isEmpty())
        sql = QStringLiteral(
            "SELECT * FROM GN_NOTAS WHERE UPPER(FOR_NOTA) = :PST_FOR_NOTA "
            "AND (UPPER(USU_NOTA) = :PST_USU_NOTA OR UPPER(TIP_ALER) = :PST_TIP_ALER) ORDER BY RMT_NOTA");
    TDataPacketData notes;
    try {
        notes = ZelOpenQuery(server, sql, ParametrosNotas(sql, userCode, formName, fieldName, fieldValue));
    } catch (const Exception& e) {
        Aviso(QStringLiteral("No fue posible leer las notas: ") + e.Message(), MB_ICONERROR);
        return;
    }
    if (notes.Rows.isEmpty()) {
        Aviso(QStringLiteral("No hay notas para imprimir."), MB_ICONINFORMATION);
        return;
    }
    TEncabezadoNotas header;
    header.Titulo = BSTRToQString(alias).trimmed().isEmpty() ? formName : BSTRToQString(alias).trimmed();
    header.Campo = fieldName;
    header.Valor = fieldValue;
    header.Usuario = userCode;

    TFrmImprimirNota dialog;
    dialog.Preparar(int(notes.Rows.size()), header.Titulo);
    ZelAttachToParent(&dialog, handle);
    if (dialog.ShowModal() != mrOk) return;

    if (dialog.Destino() == TFrmImprimirNota::dnImpresora) {
        // Must come before the printer is built: there may be no default printer, and the fallback
        // takes the first of the list, which requires a list that is not empty.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            Aviso(QStringLiteral("No hay impresoras instaladas en este equipo."));
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                                 : QPrinterInfo::defaultPrinter(),
                         QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Notas - ") + header.Titulo);
        ImprimirNotas(header, notes, printer);
        return;
    }

    const QString folder = SuitePath(QStringLiteral("c:\\Tesmar\\zdblocal\\Notas"));
    const QString file = QDir(folder).filePath(NombreArchivo(formName));
    {
        if (!ForceDirectories(folder)) {
            Aviso(QStringLiteral("No se puede crear la carpeta ") + folder, MB_ICONERROR);
            return;
        }
        // The writer lives inside this block so that its destruction closes the PDF before the
        // code below looks for the file and opens it.
        QPdfWriter writer(file);
        writer.setTitle(QStringLiteral("Notas - ") + header.Titulo);
        writer.setCreator(QStringLiteral("Tesmar"));
        writer.setResolution(300);
        ImprimirNotas(header, notes, writer);
    }
    // ImprimirNotas returns nothing, so a missing file is the sign used here that the PDF could
    // not be written.
    if (!FileExists(file)) {
        Aviso(QStringLiteral("No se puede crear el archivo ") + file, MB_ICONERROR);
        return;
    }
    QString error;
    // The PDF stays on disk when it cannot be opened, so the message tells the user where it is.
    if (!ShellOpen(file, &error))
        Aviso(QStringLiteral("Las notas quedaron en ") + file +
              QStringLiteral(", pero no fue posible abrirlas: ") + error);
}
