#pragma once
// TDlgDigiflags: "Digiflags asociados al proceso", the process variables of the program whose
// codes it is given, with their values for the current company and its country. Failures of
// its two queries reach the caller.

#include "platform/rtl/TStringList.h"
#include "platform/ui/TForm.h"

class TDBGrid;
class TDataSource;
class TDataSet;
class SClientDataSet;
class TDCOMConnection;
class TStringField;
class TMemoField;

class TDlgDigiflags : public TForm {
    Q_OBJECT

public:
    /// `pSlCodDigi`: the variable codes (copied); `pConexionDcom`: the connection both queries use.
    TDlgDigiflags(TComponent* AOwner, const TStrings& pSlCodDigi, TDCOMConnection* pConexionDcom);

    TDBGrid* DbgGnDigif = nullptr;
    TDataSource* DtsGnDigif = nullptr;
    SClientDataSet* QryGnDigif = nullptr;
    TStringField* QryGnDigifCOD_VARI = nullptr;
    TMemoField* QryGnDigifDES_VARI = nullptr;
    TStringField* QryGnDigifVAL_VARI = nullptr;
    TStringField* QryGnDigifDtfDesVari = nullptr;
    SClientDataSet* QryTemporal = nullptr;

    void FormShow(TComponent* Sender);
    void QryGnDigifCalcFields(TDataSet* DataSet);

    /// The statement that lists the variables of `codes`.
    static QString ComandoDigiflags(const TStrings& codes);

    TStringList fArCodVari;
    TDCOMConnection* fDcomConnection = nullptr;
    short fSmPaiEmpr = 1;
};
