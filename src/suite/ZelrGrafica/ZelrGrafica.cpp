// Entry points of libZelrGrafica.so, with the C calling convention. Texts are COM wide strings.
// Charts are stored in GN_DGRAF per program (FOR_DGRA), numbered by RMT_DGRA; each returns 1 when
// it changed the stored charts or showed one, 0 otherwise.

#include "DibujoGrafica.h"
#include "TDefGrafica.h"
#include "TFrmDefGrafica.h"
#include "TFrmGrafica.h"
#include "TFrmListaGraficas.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TUIDriver.h"

#include <QDateTime>

// Lets the user create, open, edit and delete the charts stored for a program. The exported
// functions make sure an application object exists, then work through TGraficasPrograma for
// storage and the modal forms for input and display. A TGraficasPrograma holds the rows of its
// last Leer, and column positions, searches and updates all depend on them, so it must be read
// before use. Exceptions raised while storing, reading or drawing are caught at the exported
// functions and become a message and a result of 0, so they do not cross the C boundary.
ZEL_DEFINE_UI_DRIVER_HOOK()

namespace {

const QString kCaption = QStringLiteral("Gráficas");
// Used both to read the charts and to name the source of the changes in Apply, so the columns it
// selects are also the columns of every delta.
const QString kCharts = QStringLiteral("SELECT * FROM GN_DGRAF WHERE FOR_DGRA = :P_FOR_DGRA");

// Decides which columns may be summed or averaged; types not listed, such as texts and dates, can
// still group the rows.
bool IsNumericField(TFieldType type) {
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

/// The charts of one program on the server.
class TGraficasPrograma {
public:
    // The server is borrowed, not owned, and must outlive this object. Nothing is read here; that
    // waits for Leer.
    TGraficasPrograma(TCustomRemoteServer* server, const QString& program)
        : FServer(server), FProgram(program) {}

    // Replaces the rows held so far, so a pointer obtained from Buscar or a row of Filas must not
    // be used after another call.
    void Leer() {
        FData = ZelOpenQuery(FServer, kCharts, {ZelTextParam(QStringLiteral("P_FOR_DGRA"), FProgram)});
        // The query has no ORDER BY, so the rows are put in number order here, which is the order
        // the user sees in the list.
        std::sort(FData.Rows.begin(), FData.Rows.end(), [this](const QVariantList& a, const QVariantList& b) {
            return a.value(Col("RMT_DGRA")).toInt() < b.value(Col("RMT_DGRA")).toInt();
        });
    }
    const QList<QVariantList>& Filas() const { return FData.Rows; }
    int Codigo(const QVariantList& row) const { return row.value(Col("RMT_DGRA")).toInt(); }
    QString Nombre(const QVariantList& row) const {
        return ZelValueText(row.value(Col("NOM_DGRA"))).trimmed();
    }
    TDefGrafica Definicion(const QVariantList& row) const {
        TDefGrafica def = TDefGrafica::FromJson(row.value(Col("DEF_DGRA")).toByteArray());
        // The name column wins over whatever name the JSON holds, so the list and the opened chart
        // show the same title. FromJson raises for a damaged definition, and the exported
        // functions report it.
        def.Nombre = Nombre(row);
        return def;
    }
    /// The row of chart `code`, or null.
    const QVariantList* Buscar(int code) const {
        // The result points into FData.Rows and stays valid only until the next Leer.
        for (const QVariantList& row : FData.Rows)
            if (Codigo(row) == code) return &row;
        return nullptr;
    }

    /// Stores a new chart under the next free number and returns it. Two users storing at once
    /// cannot share a number: the key refuses the second, which then takes the next one.
    int Insertar(const TDefGrafica& def, const QString& user) {
        // At most three attempts, numbered 0 to 2. With charts 1, 2 and 5 the first tries 6; if
        // another user has just stored 6, the insert is refused, the reread finds 6 and the next
        // attempt uses 7.
        for (int attempt = 0;; ++attempt) {
            Leer();
            // One more than the highest number, or 1 for a program without charts. Gaps are not
            // filled, but the number of a deleted last chart is used again.
            int next = 1;
            for (const QVariantList& row : FData.Rows)
                next = qMax(next, Codigo(row) + 1);
            TDeltaRecord record;
            record.Status = TUpdateStatus::usInserted;
            // One value per column in the order of FData.Fields, because Set writes by position;
            // columns not set below are stored as null.
            for (int i = 0; i < FData.Fields.size(); ++i)
                record.NewValues << Null();
            // Only the first 8 characters of the user are stored: "SUPERVISOR" becomes "SUPERVIS".
            Set(record.NewValues, "ACT_USUA", user.left(8));
            Set(record.NewValues, "ACT_HORA", ServerTime());
            Set(record.NewValues, "ACT_ESTA", QStringLiteral("A"));
            Set(record.NewValues, "FOR_DGRA", FProgram);
            Set(record.NewValues, "RMT_DGRA", next);
            Set(record.NewValues, "NOM_DGRA", def.Nombre);
            Set(record.NewValues, "DEF_DGRA", def.ToJson());
            try {
                Apply(record);
                return next;
            } catch (const EDatabaseError&) {
                Leer();
                // The refusal counts as a number clash only if the number now exists. Any other
                // database error is passed on at once, as is a clash on the third attempt.
                if (attempt >= 2 || !Buscar(next)) throw;
            }
        }
    }

    // Takes a row of the last Leer. ACT_USUA is not written, so the row keeps the user who created
    // the chart.
    void Modificar(const QVariantList& row, const TDefGrafica& def) {
        TDeltaRecord record;
        record.Status = TUpdateStatus::usModified;
        record.OldValues = row;
        // Unassigned marks a column as unchanged, unlike Null, which would empty it; only the
        // columns set below are updated.
        for (int i = 0; i < row.size(); ++i)
            record.NewValues << Unassigned();
        Set(record.NewValues, "ACT_HORA", ServerTime());
        Set(record.NewValues, "ACT_ESTA", QStringLiteral("M"));
        Set(record.NewValues, "NOM_DGRA", def.Nombre);
        Set(record.NewValues, "DEF_DGRA", def.ToJson());
        Apply(record);
    }

    void Eliminar(const QVariantList& row) {
        TDeltaRecord record;
        record.Status = TUpdateStatus::usDeleted;
        // The old values identify the row to delete; a deletion carries no new values.
        record.OldValues = row;
        Apply(record);
    }

private:
    int Col(const char* name) const { return ZelFieldIndex(FData, QLatin1String(name)); }
    void Set(QVariantList& values, const char* name, const QVariant& value) const {
        const int index = Col(name);
        // A column the table does not have is skipped silently. The list must already hold one
        // value per column, since this assigns and does not append.
        if (index >= 0) values[index] = value;
    }
    QVariant ServerTime() const {
        QVariantList args;
        const QVariant now = FServer->GetServer()->Call(QStringLiteral("BuscarFechaServidor"), args);
        // The server's clock keeps times comparable between machines; this machine's clock is used
        // only when the server answers with nothing.
        return now.isValid() && !now.isNull() ? now : QVariant(QDateTime::currentDateTime());
    }
    // Sends a single change. The field list comes from the last Leer, so the record's values must
    // follow that order. FData is not refreshed, so a caller that needs the new state has to read
    // again.
    void Apply(const TDeltaRecord& record) {
        TDeltaPacket delta;
        delta.Fields = FData.Fields;
        delta.Records << record;
        ZelApplyDelta(FServer, kCharts, delta);
    }

    TCustomRemoteServer* FServer;
    QString FProgram;
    TDataPacketData FData;
};

void Error(const QString& text) {
    ZelShowMessage(text, kCaption, MB_OK | MB_ICONERROR);
}
void Aviso(const QString& text) {
    ZelShowMessage(text, kCaption, MB_OK | MB_ICONINFORMATION);
}

/// Shows the definition until it is complete; false when the user cancels.
bool EditarDefinicion(TDefGrafica& def, WId handle, const QString& caption) {
    TFrmDefGrafica form;
    form.SetCaption(caption);
    form.Cargar(def);
    ZelAttachToParent(&form, handle);
    // Accepting closes the form before anything is checked, so the same form is shown again after
    // the notice and keeps what the user had entered.
    for (;;) {
        if (form.ShowModal() != mrOk) return false;
        const QString missing = form.Validar();
        if (missing.isEmpty()) break;
        Aviso(missing);
    }
    // Written only after validation, so cancelling leaves the caller's definition as it was.
    def = form.Leer();
    return true;
}

void MostrarGrafica(const TDefGrafica& def, TDataSet* master, WId handle) {
    // Computed before any window exists, so a chart whose column is missing from the dataset
    // raises here and nothing is shown. The picture and the grid share this series and cannot
    // disagree.
    const QList<TPuntoGrafica> serie = CalcularSerie(def, master);
    TFrmGrafica form;
    form.SetCaption(def.Nombre);
    form.MostrarImagen(DibujarGrafica(def, serie), serie);
    ZelAttachToParent(&form, handle);
    form.ShowModal();
}

/// The chart the user picks from the program's list; null when there is none or he cancels.
const QVariantList* ElegirGrafica(TGraficasPrograma& charts, const QString& program, const QString& caption,
                                  const QString& action, WId handle) {
    // Reads afresh, so the list includes charts other users have stored since. The returned
    // pointer belongs to charts and lasts until its next Leer.
    charts.Leer();
    if (charts.Filas().isEmpty()) {
        Aviso(QStringLiteral("No hay gráficas guardadas para el programa ") + program + u'.');
        return nullptr;
    }
    QList<int> codes;
    QStringList names;
    for (const QVariantList& row : charts.Filas()) {
        codes << charts.Codigo(row);
        names << charts.Nombre(row);
    }
    TFrmListaGraficas form;
    form.Cargar(caption, action, codes, names);
    ZelAttachToParent(&form, handle);
    // Accepting with nothing selected gives -1 and counts as cancelling.
    if (form.ShowModal() != mrOk || form.Elegida() < 0) return nullptr;
    return charts.Buscar(form.Elegida());
}

} // namespace

/// Creates a chart over the columns of `master`, stores it for `program` and shows it.
ZEL_EXPORT int FGenerarGrafica(WId handle, TCustomRemoteServer* server, TDataSet* master, BSTR program,
                               BSTR user) {
    ZelEnsureApplication();
    const QString programCode = BSTRToQString(program).trimmed();
    // The new definition takes its column lists from the open dataset, so without columns there
    // would be nothing to choose.
    if (!master || !master->Active() || master->FieldCount() == 0) {
        Aviso(QStringLiteral("No hay datos en pantalla para hacer una gráfica."));
        return 0;
    }
    TDefGrafica def;
    // Every column can group, but only numeric ones can be measured. Both lists are stored with
    // the chart, so it can be edited later without the dataset.
    for (TField* field : master->Fields()) {
        def.Campos << field->FieldName();
        if (IsNumericField(field->DataType())) def.CamposNumericos << field->FieldName();
    }
    // Preselects the first column and leaves the function at Contar, so the user only has to type
    // a name to get a valid chart.
    def.CampoGrupo = def.Campos.value(0);
    if (!EditarDefinicion(def, handle, QStringLiteral("Nueva gráfica"))) return 0;
    try {
        TGraficasPrograma charts(server, programCode);
        // No Leer is needed before this, because Insertar reads the charts itself to find the
        // number.
        charts.Insertar(def, BSTRToQString(user).trimmed());
        MostrarGrafica(def, master, handle);
    } catch (const Exception& e) {
        Error(QStringLiteral("No fue posible guardar la gráfica: ") + e.Message());
        return 0;
    }
    return 1;
}

/// Draws the stored chart `code` of `program` over the rows of `master`.
ZEL_EXPORT int FAbrirGraficaDinamica(WId handle, TCustomRemoteServer* server, short code, BSTR program,
                                     TDataSet* master) {
    ZelEnsureApplication();
    try {
        TGraficasPrograma charts(server, BSTRToQString(program).trimmed());
        // Buscar searches only the rows already read, so without this call no chart would be
        // found.
        charts.Leer();
        const QVariantList* row = charts.Buscar(code);
        if (!row) {
            Aviso(QStringLiteral("La gráfica %1 no existe.").arg(code));
            return 0;
        }
        MostrarGrafica(charts.Definicion(*row), master, handle);
    } catch (const Exception& e) {
        Error(QStringLiteral("No fue posible abrir la gráfica: ") + e.Message());
        return 0;
    }
    return 1;
}

/// Lets the user pick a stored chart of `program` and change it.
ZEL_EXPORT int FEditarGraficaDinamica(WId handle, TCustomRemoteServer* server, BSTR program) {
    ZelEnsureApplication();
    const QString programCode = BSTRToQString(program).trimmed();
    try {
        TGraficasPrograma charts(server, programCode);
        const QVariantList* row = ElegirGrafica(charts, programCode, QStringLiteral("Editar gráfica"),
                                                QStringLiteral("&Editar"), handle);
        if (!row) return 0;
        // The columns on offer are those saved in the chart's JSON, as there is no dataset here to
        // take them from.
        TDefGrafica def = charts.Definicion(*row);
        if (!EditarDefinicion(def, handle, QStringLiteral("Editar gráfica"))) return 0;
        // The row still points into charts; nothing may call Leer between picking the chart and
        // this update.
        charts.Modificar(*row, def);
    } catch (const Exception& e) {
        Error(QStringLiteral("No fue posible modificar la gráfica: ") + e.Message());
        return 0;
    }
    return 1;
}

/// Lets the user pick a stored chart of `program` and delete it after confirming.
ZEL_EXPORT int FEliminarGraficaDinamica(WId handle, TCustomRemoteServer* server, BSTR program) {
    ZelEnsureApplication();
    const QString programCode = BSTRToQString(program).trimmed();
    try {
        TGraficasPrograma charts(server, programCode);
        const QVariantList* row = ElegirGrafica(charts, programCode, QStringLiteral("Eliminar gráfica"),
                                                QStringLiteral("&Eliminar"), handle);
        if (!row) return 0;
        // Any answer other than yes, including closing the box, leaves the chart stored and
        // returns 0.
        if (Application->MessageBox(
                QStringLiteral("¿Desea eliminar la gráfica \"%1\"?").arg(charts.Nombre(*row)), kCaption,
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        charts.Eliminar(*row);
    } catch (const Exception& e) {
        Error(QStringLiteral("No fue posible eliminar la gráfica: ") + e.Message());
        return 0;
    }
    return 1;
}
