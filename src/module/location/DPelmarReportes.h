#pragma once
// The two location reports of the data module, built on the report engine: "Reporte Normal"
// (frxRepNormal: each location with its address and organisation names, then its employees) and
// "Reporte Ubicación Laboral" (frxRepSecci: locations grouped by branch and dependency with
// employee counts). Both read the locations, their employees and the company through the report
// datasets given, and define the variables the data module's OnGetValue handler answers. A third,
// "Ocupación por Ubicación" (frxRepOcupa), sets each location's headcount against its capacity.

class TfrxDBDataset;
class TfrxReport;

/// The report datasets of the data module: locations (`QryPelmar`), employees (`QrySoUbiem`,
/// holding every location's while a report is prepared: the employee bands link them to their
/// location by RMT_UBIF), the company row with the logo (`QryEmpresa`) and the master form's
/// company dataset (`CdsGnEmpre`).
struct TPelmarReportDataSets {
    TfrxDBDataset* frxDBDtsPelmar = nullptr;
    TfrxDBDataset* frxDBDtsSoUbiem = nullptr;
    TfrxDBDataset* frxDBDtsIMPEmpresa = nullptr;
    TfrxDBDataset* frxDBDtsEmpresa = nullptr;
    /// One row per location of the occupancy report (the data module fills it when the report
    /// starts): RMT_UBIF, NOM_UBIC, NOM_SUCU, NOM_ZONA, CAP_MAXI, NRO_EMPL, POR_OCUP and OBS_OCUP
    /// as printed, and NRO_ACTI, CAP_ACTI, EMP_ACTI, NRO_CERR, EMP_CERR summed by the totals.
    TfrxDBDataset* frxDBDtsOcupacion = nullptr;
};

/// Replaces the definition of `pReporte` with "Reporte Normal": page 260 x 279.4 mm, margins 10 mm.
void CrearReporteNormal(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos);
/// Replaces the definition of `pReporte` with "Reporte Ubicación Laboral": page 220 x 279.4 mm,
/// margins 10 mm. The locations must come ordered by COD_NIV1 and RMT_NIVE.
void CrearReporteSecci(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos);
/// Replaces the definition of `pReporte` with "Ocupación por Ubicación": page 260 x 279.4 mm,
/// margins 10 mm; one line per location and the totals.
void CrearReporteOcupacion(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos);
