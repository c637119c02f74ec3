#pragma once
// The location form: the module's main form, embedded by the host. The master form brings the
// start-up, company selector, grid/form toggle, navigator and permissions; this form adds the
// location's edit controls, its lookups, the address editor and the location's employees.

#include "module/framework/Ugnnorma.h"

#include <functional>

class TDBEdit;
class TGroupBox;
class TButton;
class TCheckBox;
class TColumn;
class TLabel;
class TZPField;
class TZNivel;
class TZsDivPol;
class TZInfoAyuda;
class TZNavegador;

class TFrmPelmar : public TfrmFormaMaestro {
    Q_OBJECT

public:
    explicit TFrmPelmar(TComponent* AOwner = nullptr);
    ~TFrmPelmar() override;

    // Components of the form resource.
    TZNotas* ZNotas = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* lblSecuencial = nullptr;
    TLabel* lblSeccional = nullptr;
    TLabel* lblDependencia = nullptr;
    TLabel* lblZona = nullptr;
    TLabel* lblPais = nullptr;
    TLabel* lblDpto = nullptr;
    TLabel* lblMpio = nullptr;
    TLabel* lblDireccion = nullptr;
    TLabel* lblEdificio = nullptr;
    TLabel* lblPiso = nullptr;
    TLabel* lblExtension = nullptr;
    TDBEdit* DBEdtCodCcos = nullptr;
    TDBEdit* DBEdtNomCcos = nullptr;
    TDBEdit* DBEdtRmtUbif = nullptr;
    TDBEdit* DBEdtCodNiv1 = nullptr;
    TDBEdit* DBEdtSucursal = nullptr;
    TDBEdit* DBEdtRmtNive = nullptr;
    TDBEdit* DBEdtDependencia = nullptr;
    TDBEdit* DBEdtCodZona = nullptr;
    TDBEdit* DBEdtNomZona = nullptr;
    TDBEdit* DBEdtCodPais = nullptr;
    TDBEdit* DBEdtNomPais = nullptr;
    TDBEdit* DBEdtCodDpto = nullptr;
    TDBEdit* DBEdtNomDpto = nullptr;
    TDBEdit* DBEdtCodMpio = nullptr;
    TDBEdit* DBEdtNomMpio = nullptr;
    TDBEdit* DBEdtDirUbic = nullptr;
    TDBEdit* DBEdtEdiFici = nullptr;
    TDBEdit* DBEdtNroPiso = nullptr;
    TDBEdit* DBEdtExtCorp = nullptr;
    // Contact, capacity and closing of the location; its headcount beside the employee list.
    TLabel* lblEstado = nullptr;
    TDBEdit* DBEdtEstado = nullptr;
    TButton* BtnCerrar = nullptr;
    TLabel* lblTelefono = nullptr;
    TDBEdit* DBEdtTelUbic = nullptr;
    TLabel* lblCorreo = nullptr;
    TDBEdit* DBEdtEmaUbic = nullptr;
    TLabel* lblCapacidad = nullptr;
    TDBEdit* DBEdtCapMaxi = nullptr;
    TLabel* lblCierre = nullptr;
    TDBEdit* DBEdtFecCier = nullptr;
    TLabel* lblAsignados = nullptr;
    TDBEdit* DBEdtEmpleados = nullptr;
    /// Lists the closed locations too.
    TCheckBox* ChkCerradas = nullptr;
    TZPField* ZPFCcost = nullptr;
    TZPField* ZPFSucursal = nullptr;
    TZPField* ZPFDependencia = nullptr;
    TZPField* ZPFZona = nullptr;
    TZPField* ZPFEmpleado = nullptr;
    TZNivel* ZNivel1 = nullptr;
    TZsDivPol* ZsDivPol1 = nullptr;
    TGroupBox* GrbEmpleados = nullptr;
    TTesmarDBgrid* DBGrid1 = nullptr;
    TButton* Button1 = nullptr;
    TZNavegador* ZNavegador1 = nullptr;
    TZInfoAyuda* ZInfoAyuda = nullptr;

    // Event handlers.
    /// The form's OnShow: binds the master dataset, then the master start-up runs.
    void FormCreate(TComponent* Sender);
    void cmbEmpresaChange(TComponent* Sender);
    /// The report-options dialog, then the chosen location report previewed or printed.
    void GenerarReporte(bool pBoVistaPrevia);
    void spbPreviewClick(TComponent* Sender);
    void spbReporteClick(TComponent* Sender);
    void Imprimir3Click(TComponent* Sender);
    void Imprimir1Click(TComponent* Sender);
    void PrepararPgina1Click(TComponent* Sender);
    void CalculaNiveles(int pRmtNive);
    void ZPFCcostAssignSQL(TComponent* Sender);
    void ZPFCcostClick(TComponent* Sender);
    void ZPFSucursalAssignSQL(TComponent* Sender);
    void ZPFSucursalClick(TComponent* Sender);
    void ZPFDependenciaAssignSQL(TComponent* Sender);
    void ZPFDependenciaClick(TComponent* Sender);
    void ZPFZonaAssignSQL(TComponent* Sender);
    void ZPFZonaClick(TComponent* Sender);
    void ZPFEmpleadoAssignSQL(TComponent* Sender);
    void ZPFEmpleadoClick(TComponent* Sender);
    void DBEdtDirUbicClick(TComponent* Sender);
    void DBEdtDirUbicKeyPress(TComponent* Sender, QChar& Key);
    void DBGrid1EditButtonClick(TComponent* Sender);
    void Button1Click(TComponent* Sender);
    void ZNivel1Click(TComponent* Sender);
    /// Closes the current location, or reopens a closed one, once the user confirms.
    void BtnCerrarClick(TComponent* Sender);
    void ChkCerradasClick(TComponent* Sender);
    /// The grid marks the headcount and capacity of a location holding more people than it may.
    void DBGFrmDrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
    /// The session user code.
    QString CodiUsua() const;

    /// Names of the data module's two reports, as GenerarReporte hands them to the report hook.
    static const QString kReporteNormal;    // "frxRepNormal"
    static const QString kReporteSecciones; // "frxRepSecci"
    static const QString kReporteOcupacion; // "frxRepOcupa"
    /// When set, runs in place of previewing or printing the data module's report `pStReporte`
    /// (`pBoVistaPrevia`: preview), over the master dataset as it stands — for callers that want
    /// the report's data rather than the report.
    std::function<void(const QString& pStReporte, bool pBoVistaPrevia)> EjecutarReporte;
    /// The master command text the "Reporte Ubicación Laboral" runs on: ordered by branch and
    /// dependency first.
    static QString OrdenarPorSeccional(const QString& pStSql);

private:
    void ConstruirVistaForma();
    void ConstruirGrilla();
    void ConstruirFiltroCerradas();
    /// The close button and the headcount's colour for the record shown.
    void EstadoUbicacion();
    /// The current location holds more employees than its capacity.
    bool Excedida() const;
    /// What EstadoUbicacion last showed; -1 for nothing yet.
    int FEstadoMostrado = -1;
    /// Registers the field help of the two labels with the programs' paths for the company.
    void AsignarAyudaCampos();
    /// The address editor, when the company's country takes coded addresses and the location is
    /// being edited.
    void AbrirEditorDireccion();
    bool PaisConDireccionCodificada() const;
    bool MaestroEnEdicion() const;
    /// Binds the master dataset, the employee grid and the lookups to the data module.
    void EnlazarDatos();
    /// This form's share of a company change: the company's report data and the field help.
    void EmpresaCambiada();
    static QString DescripcionPrograma();
    void Reporte(const QString& pStReporte, bool pBoVistaPrevia);
    static QString EmpresaActual();
};

/// Created by the load call, freed by the unload call.
extern TFrmPelmar* FrmPelmar;
