/*
 * Asks the user for new field values that apply to a whole group of records, and turns them into a
 * list of assignments or into one UPDATE statement. The grid is the shared state: it is filled
 * from a field list that can be generated from a dataset, edited by the user, then read back when
 * the result is built. Both entry points fill the grid, run the dialog modally and go on only
 * after a yes. The update path then takes the table and the WHERE clause from the dataset's own
 * command text, so the statement covers the selection that text describes. When it refuses, the
 * reason is left in FStRechazo.
 */
#include "module/framework/UGnUpdate.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"

#include <QDate>
#include <QRegularExpression>
#include <QTableWidget>
#include <cmath>

namespace {

// Grid column positions, shared by the code that fills the grid, guards its cells and reads them
// back.
enum { colDescripcion = 0, colCampo = 1, colTipo = 2, colValor = 3 };

// Reduces a field type to the letter that later decides how ConstruirUpdate parses and writes the
// value. Any type not listed gives an empty string: such a field is still shown, but a value typed
// for it makes the update be refused.
QString TipoDe(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
        return QStringLiteral("S");
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
        return QStringLiteral("N");
    case TFieldType::ftDateTime:
        return QStringLiteral("D");
    default:
        return QString();
    }
}

/// Upper case character by character, so that positions in the result are positions in `s`.
QString UpperSameLength(const QString& s) {
    // Upper-casing a whole string can lengthen it ("ß" becomes "SS"), which would shift every
    // later position. Converting one QChar at a time cannot.
    QString result = s;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}

} // namespace

TFrmGnUpdate::TFrmGnUpdate(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("Actualización en Grupo"));
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(400);
    // Sizeable, so that a table of many columns shows more of them; never smaller than drawn.
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    // Read after the client size and border style are set, because Width() and Height() must
    // already include the final frame.
    SetMinSize(QSize(Width(), Height()));

    PnlPregunta = new TPanel(this);
    PnlPregunta->SetName(QStringLiteral("PnlPregunta"));
    PnlPregunta->SetParent(this);
    PnlPregunta->SetCaption(QString());
    PnlPregunta->SetHeight(64);
    PnlPregunta->SetAlign(alTop);
    LblPregunta = new TLabel(this);
    LblPregunta->SetName(QStringLiteral("LblPregunta"));
    LblPregunta->SetParent(PnlPregunta);
    LblPregunta->SetLeft(8);
    LblPregunta->SetTop(8);
    LblPregunta->Font()->SetStyle(fsBold);
    LblPregunta->SetCaption(QStringLiteral("Desea Continuar con La Actualización en  Grupo"));
    LblBuscar = new TLabel(this);
    LblBuscar->SetName(QStringLiteral("LblBuscar"));
    LblBuscar->SetParent(PnlPregunta);
    LblBuscar->SetLeft(8);
    LblBuscar->SetTop(38);
    LblBuscar->SetCaption(QStringLiteral("Buscar campo:"));
    EdtCampos = new TEdit(this);
    EdtCampos->SetName(QStringLiteral("EdtCampos"));
    EdtCampos->SetParent(PnlPregunta);
    EdtCampos->SetBounds(96, 34, 240, 21);
    EdtCampos->OnChange = [this](TComponent* Sender) { EdtCamposChange(Sender); };
    LblBuscar->SetFocusControl(EdtCampos);

    PnlBotones = new TPanel(this);
    PnlBotones->SetName(QStringLiteral("PnlBotones"));
    PnlBotones->SetParent(this);
    PnlBotones->SetCaption(QString());
    PnlBotones->SetHeight(41);
    PnlBotones->SetAlign(alBottom);
    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetParent(PnlBotones);
    // With the client width of 560, this button ends at 456 and the next one runs from 464 to 548.
    // The right anchor keeps both at the right edge when the form is widened.
    SpeedButton1->SetBounds(372, 8, 84, 25);
    SpeedButton1->SetAnchors(akTop | akRight);
    SpeedButton1->SetCaption(QStringLiteral("Si"));
    SpeedButton1->SetNumGlyphs(2);
    SpeedButton1->SetGlyph(LoadBitmapResource(QStringLiteral("BBOK")));
    SpeedButton1->OnClick = [this](TComponent* Sender) { SpeedButton1Click(Sender); };
    SpeedButton2 = new TSpeedButton(this);
    SpeedButton2->SetName(QStringLiteral("SpeedButton2"));
    SpeedButton2->SetParent(PnlBotones);
    SpeedButton2->SetBounds(464, 8, 84, 25);
    SpeedButton2->SetAnchors(akTop | akRight);
    SpeedButton2->SetCaption(QStringLiteral("No"));
    SpeedButton2->SetNumGlyphs(2);
    SpeedButton2->SetGlyph(LoadBitmapResource(QStringLiteral("BBCANCEL")));
    SpeedButton2->OnClick = [this](TComponent* Sender) { SpeedButton2Click(Sender); };

    StrngGrdUpdate = new TStringGrid(this);
    StrngGrdUpdate->SetName(QStringLiteral("StrngGrdUpdate"));
    StrngGrdUpdate->SetParent(this);
    StrngGrdUpdate->SetAlign(alClient);
    StrngGrdUpdate->SetColCount(4);
    StrngGrdUpdate->SetRowCount(2);
    StrngGrdUpdate->SetFixedCols(1);
    StrngGrdUpdate->SetFixedRows(1);
    StrngGrdUpdate->SetDefaultRowHeight(20);
    StrngGrdUpdate->SetColWidths(colDescripcion, 190);
    StrngGrdUpdate->SetColWidths(colCampo, 90);
    StrngGrdUpdate->SetColWidths(colTipo, 44);
    StrngGrdUpdate->SetColWidths(colValor, 228);
    StrngGrdUpdate->SetStretchCol(colValor);
    // CanSelect is passed on by reference, so the handler's refusal reaches the grid.
    StrngGrdUpdate->OnSelectCell = [this](TComponent* Sender, int ACol, int ARow, bool& CanSelect) {
        StrngGrdUpdateSelectCell(Sender, ACol, ARow, CanSelect);
    };

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
}

// Appends one record per updatable field to the list without clearing it first, so a second call
// on the same list would repeat the fields. VALOR is not filled from the dataset, since the user
// supplies it. pQuery must not be null.
void TFrmGnUpdate::PLsGn_GenerarEstructura(TDataSet* pQuery, TListaCampos& pLstCampos,
                                           bool /*pBoUpperCase*/) {
    // ConstruirUpdate assigns ACT_USUA, ACT_HORA and ACT_ESTA itself; offering them here could put
    // the same column twice in one SET clause.
    static const QStringList kExcluidos = {QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                           QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
                                           QStringLiteral("ADJ_GUID"), QStringLiteral("CAS_CONT")};
    for (TField* field : pQuery->Fields()) {
        if (kExcluidos.contains(UpperCase(field->FieldName()))) continue;
        // Calculated and lookup fields have no column of their own in the table, so an UPDATE
        // could not assign them.
        if (field->Calculated() || field->Lookup()) continue;
        auto record = std::make_unique<TArregloCampos>();
        record->CAMPO = field->FieldName();
        record->DESCRIPCION = field->DisplayLabel();
        record->TIPO = TipoDe(field->DataType());
        pLstCampos.push_back(std::move(record));
    }
}

// The records were moved into the list as unique pointers, so clearing it also frees them.
void TFrmGnUpdate::PLsGn_LiberarEstructura(TListaCampos& pLstCampos) {
    pLstCampos.clear();
}

// Loads the list into the grid under a header row and returns false if an entry was null.
// FboGn_EstructurarUpdate uses that result to refuse an update based on a partial grid.
bool TFrmGnUpdate::LlenarGrilla(const TListaCampos& pLista) {
    TStringGrid* grid = StrngGrdUpdate;
    // Sized for a full list first; the spare rows are cut once the null entries are known.
    grid->SetRowCount(int(pLista.size()) + 1);
    grid->SetCells(colDescripcion, 0, QStringLiteral("DESCRIPCION"));
    grid->SetCells(colCampo, 0, QStringLiteral("CAMPO"));
    grid->SetCells(colTipo, 0, QStringLiteral("TIPO"));
    grid->SetCells(colValor, 0, QStringLiteral("VALOR"));
    bool complete = true;
    int row = 1;
    for (const auto& record : pLista) {
        if (!record) {
            complete = false; // the row is left out
            continue;
        }
        // The row counter advances only for records written, so a null entry leaves no gap.
        grid->SetCells(colDescripcion, row, record->DESCRIPCION);
        grid->SetCells(colCampo, row, record->CAMPO);
        grid->SetCells(colTipo, row, record->TIPO);
        grid->SetCells(colValor, row, record->VALOR);
        ++row;
    }
    // With three entries, one of them null, the grid starts at 4 rows, row ends at 3 and the grid
    // shrinks to 3. The floor of 2 keeps one row below the fixed header.
    if (row < grid->RowCount()) grid->SetRowCount(std::max(row, 2));
    grid->SetOptions(grid->Options() | goEditing);
    // Only the value column takes input.
    if (grid->RowCount() > 1) grid->SelectCell(colValor, 1);
    return complete;
}

// Refuses the field name and type columns, because ConstruirUpdate reads both back from the grid
// and relies on them being as filled. The description is a fixed column and needs no test here.
void TFrmGnUpdate::StrngGrdUpdateSelectCell(TComponent*, int ACol, int, bool& CanSelect) {
    if (ACol == colCampo || ACol == colTipo) CanSelect = false;
}

// Jumps to the first row whose description contains the typed text, ignoring case: "fec" finds
// "Fecha de alta". With no match the current row stays.
void TFrmGnUpdate::EdtCamposChange(TComponent*) {
    const QString text = LowerCase(EdtCampos->Text());
    // Every description contains the empty string, so clearing the box would otherwise jump to the
    // first row.
    if (text.isEmpty()) return;
    for (int row = 1; row < StrngGrdUpdate->RowCount(); ++row) {
        if (LowerCase(StrngGrdUpdate->Cells(colDescripcion, row)).contains(text)) {
            if (QTableWidget* table = StrngGrdUpdate->Table())
                table->scrollTo(table->model()->index(row, colDescripcion), QAbstractItemView::PositionAtTop);
            StrngGrdUpdate->SetRow(row);
            return;
        }
    }
}

// Replaces the constructor's caption on each showing, so the year is the current one.
void TFrmGnUpdate::FormShow(TComponent*) {
    SetCaption(QStringLiteral("Tesmar %1 - Actualización en Grupo.")
                   .arg(QDate::currentDate().year(), 4, 10, QLatin1Char('0')));
}

// Collects the filled values and closes the dialog with mrYes, the one result both callers accept.
// With nothing filled in, the exception leaves before the modal result is set.
void TFrmGnUpdate::SpeedButton1Click(TComponent*) {
    // Leaving the grid stores a value still being typed in a cell.
    if (EdtCampos->CanFocus()) EdtCampos->SetFocus();
    QStringList assignments;
    for (int row = 1; row < StrngGrdUpdate->RowCount(); ++row) {
        const QString value = StrngGrdUpdate->Cells(colValor, row);
        if (value.isEmpty()) continue;
        assignments << Trim(StrngGrdUpdate->Cells(colCampo, row)) + QLatin1Char('=') + Trim(value);
    }
    if (assignments.isEmpty())
        throw Exception(QStringLiteral("No Existen Modificaciones Para Actualizar!!!"));
    // Gives text such as "NOMBRE=Ana,EDAD=5", with the values as typed. FboGn_EstructurarCambios
    // hands it on, while the UPDATE is built from the grid instead.
    FCAmposBloqueo = assignments.join(u',');
    SetModalResult(mrYes);
}

void TFrmGnUpdate::SpeedButton2Click(TComponent*) {
    SetModalResult(mrCancel);
}

// Runs the dialog and returns the plain assignment list. If the user does not confirm,
// pArCamposCambio is left untouched.
bool TFrmGnUpdate::FboGn_EstructurarCambios(const TListaCampos& pArCamposUpdate, QString& pArCamposCambio,
                                            bool /*pBoUpperCase*/) {
    LlenarGrilla(pArCamposUpdate);
    if (ShowModal() != mrYes) return false;
    pArCamposCambio = FCAmposBloqueo;
    return true;
}

// A false result has two meanings: with FStRechazo empty the user declined, otherwise it holds the
// reason for the refusal. Callers need to look at both.
bool TFrmGnUpdate::FboGn_EstructurarUpdate(const TListaCampos& pArCamposUpdate,
                                           const QString& /*pArCamposBloqueo*/, bool /*pBoUpperCase*/,
                                           const QString& /*PStUsuario*/, QString& pSQL,
                                           TClientDataSet* pQuery, QList<TParamValue>* pValores) {
    // Cleared before the dialog, so that declining is not mistaken for a refusal left by an
    // earlier call.
    FStRechazo.clear();
    const bool filled = LlenarGrilla(pArCamposUpdate);
    if (ShowModal() != mrYes) return false;
    if (!filled || !pQuery) {
        FStRechazo = QStringLiteral("No fue posible mostrar todos los campos de la selección.");
        return false;
    }
    return ConstruirUpdate(pQuery->CommandText(), pSQL, pValores);
}

// Builds the statement from the grid and the dataset's command text. With pValores the values
// travel as named parameters; without it they are written into the SQL as literals. pSQL and
// pValores are assigned only at the end, so a refusal leaves both as they were.
bool TFrmGnUpdate::ConstruirUpdate(const QString& commandText, QString& pSQL, QList<TParamValue>* pValores) {
    FStRechazo.clear();
    // Numbers are read with the user's settings and written as SQL reads them.
    TFormatSettings sqlNumbers = FormatSettings;
    // Changes the local copy alone. With a comma as the user's decimal separator, "3,5" is read as
    // three and a half and written as 3.5; a comma in the SQL would split the assignment list.
    sqlNumbers.DecimalSeparator = QLatin1Char('.');

    QString setClause;
    QList<TParamValue> values;
    // Gathers the labels of all unsupported fields, so one message can name them together; a bad
    // date or number returns at once.
    QStringList sinTipo;
    for (int row = 1; row < StrngGrdUpdate->RowCount(); ++row) {
        const QString value = Trim(StrngGrdUpdate->Cells(colValor, row));
        const QString tipo = StrngGrdUpdate->Cells(colTipo, row);
        const QString campo = Trim(StrngGrdUpdate->Cells(colCampo, row));
        const QString etiqueta = Trim(StrngGrdUpdate->Cells(colDescripcion, row));
        // An empty cell means the column is not to be changed. As this comes before the type test,
        // an unsupported field blocks the update only when a value was typed for it.
        if (value.isEmpty()) continue;
        QString written;
        if (tipo == QLatin1String("D")) {
            // A date is a date on every backend, not the text the user typed.
            QDateTime fecha;
            // The user's own date format is tried first, and the year-month-day form, such as
            // 2024-03-05, only if that fails.
            if (!TryStrToDateTime(value, fecha) &&
                !TryStrToDateFormat(value, QStringLiteral("yyyy-mm-dd"), fecha)) {
                FStRechazo = QStringLiteral("El valor \"%1\" de \"%2\" no es una fecha. "
                                            "No se actualizó ningún registro.")
                                 .arg(value, etiqueta);
                return false;
            }
            if (pValores) {
                // The colon belongs to the SQL text only: column FECHA gives ":P_FECHA" here and
                // "P_FECHA" in the value list. The two names must keep matching for the value to
                // be bound.
                written = QStringLiteral(":P_") + campo;
                values.append({QStringLiteral("P_") + campo, TFieldType::ftDateTime, fecha});
            } else {
                written = QuotedStr(SqlDateTimeLiteral(fecha));
            }
        } else if (tipo == QLatin1String("S")) {
            if (pValores) {
                written = QStringLiteral(":P_") + campo;
                values.append({QStringLiteral("P_") + campo, TFieldType::ftString, value});
            } else {
                // QuotedStr doubles any quote inside the value, so that it does not end the
                // literal early.
                written = QuotedStr(value);
            }
        } else if (tipo == QLatin1String("N")) {
            double number = 0;
            // Infinity and NaN may count as floating-point values, but they have no plain SQL
            // number to be written as.
            if (!TryStrToFloat(value, number) || !std::isfinite(number)) {
                FStRechazo = QStringLiteral("El valor \"%1\" de \"%2\" no es un número. "
                                            "No se actualizó ningún registro.")
                                 .arg(value, etiqueta);
                return false;
            }
            if (pValores) {
                written = QStringLiteral(":P_") + campo;
                values.append({QStringLiteral("P_") + campo, TFieldType::ftFloat, number});
            } else {
                written = FloatToStr(number, sqlNumbers);
            }
        } else {
            sinTipo << QStringLiteral("\"") + etiqueta + QStringLiteral("\"");
            continue;
        }
        // The first assignment opens the clause and later ones follow a comma, as in "set NOMBRE =
        // :P_NOMBRE, EDAD = :P_EDAD".
        setClause += (setClause.isEmpty() ? QStringLiteral("set ") : QStringLiteral(", ")) + campo +
                     QStringLiteral(" = ") + written;
    }
    // A value the statement cannot carry is not dropped behind the user's back.
    if (!sinTipo.isEmpty()) {
        FStRechazo = QStringLiteral("Los campos %1 no pueden actualizarse con una sola sentencia. "
                                    "No se actualizó ningún registro.")
                         .arg(sinTipo.join(QStringLiteral(", ")));
        return false;
    }
    // Without one assignment of its own the statement would only stamp the audit columns.
    if (setClause.isEmpty()) {
        FStRechazo = QStringLiteral("No Existen Modificaciones Para Actualizar!!!");
        return false;
    }

    QString text;  // the command text on one line, upper case
    QString plain; // the same line as written: the WHERE clause keeps the case of its literals
    // The two-character line end comes first in the pattern, so it counts as one break. The blank
    // added after each line keeps words of neighbouring lines apart, and both strings grow
    // equally, so a position found in one is valid in the other.
    for (const QString& line : commandText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        plain += Trim(line) + QLatin1Char(' ');
        text += UpperSameLength(Trim(line)) + QLatin1Char(' ');
    }
    const QString unicaTabla = QStringLiteral("La consulta principal debe ser de una única tabla.");
    const int from = int(text.indexOf(QLatin1String("FROM")));
    if (from < 0) {
        FStRechazo = unicaTabla;
        return false;
    }
    const int where = int(text.indexOf(QLatin1String("WHERE")));
    const int start = from + 4;
    // For "SELECT * FROM CLIENTES C WHERE C.ID = 5", from is 9, start is 13 and where is 25, which
    // leaves "CLIENTES C". Without a WHERE after the table, the rest of the text is taken.
    const QString tablePart = Trim(where > start ? text.mid(start, where - start) : text.mid(start));
    QString table = tablePart;
    QString alias;
    const int blank = int(tablePart.indexOf(QLatin1Char(' ')));
    // The part before the first blank is the table and the rest its alias: "CLIENTES C" gives
    // CLIENTES and C.
    if (blank >= 0) {
        alias = Trim(tablePart.mid(blank));
        table = Trim(tablePart.left(blank));
    }
    if (table.isEmpty()) {
        FStRechazo = unicaTabla;
        return false;
    }

    QString whereClause;
    bool keepsAlias = false;
    // Without a WHERE in the command text the clause stays empty, and the statement then applies
    // to every row of the table.
    if (where >= 0) {
        const int orderBy = int(text.indexOf(QLatin1String("ORDER BY")));
        // An ORDER BY after the WHERE is cut off, as it orders the query and has no place in this
        // UPDATE. Positions come from the upper-case text, the characters from the original one.
        whereClause = Trim(orderBy > where ? plain.mid(where, orderBy - where) : plain.mid(where));
        if (!alias.isEmpty()) {
            // Without a sub-select the UPDATE declares no alias, so its prefix is removed: "WHERE
            // C.ID = 5" becomes "WHERE ID = 5".
            if (UpperSameLength(whereClause).contains(QLatin1String("SELECT")))
                keepsAlias = true;
            else
                whereClause.remove(alias + QLatin1Char('.'), Qt::CaseInsensitive);
        }
    }

    // These three are placeholders even when the other values are literals, and they are not added
    // to pValores, so the caller must bind them itself.
    setClause +=
        QStringLiteral(", ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA");
    // A sub-select refers to the outer table by its alias, so the statement declares it.
    const QString target = keepsAlias ? table + QStringLiteral(" AS ") + alias : table;
    pSQL = QStringLiteral("Update ") + target + QLatin1Char(' ') + setClause + QLatin1Char(' ') + whereClause;
    // Replaces whatever the caller's list held rather than appending to it.
    if (pValores) *pValores = values;
    return true;
}
