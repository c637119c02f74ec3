#pragma once
// The master dataset the test forms share: the locations of the demo database, bound to the form's
// data source and query-by-example button.

#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/Ugnnorma.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"

inline SClientDataSet* AddLocationsMaster(TfrmFormaMaestro* form) {
    auto* query = new SClientDataSet(form);
    query->SetName(QStringLiteral("QryMaestro"));
    query->SetRemoteServer(form->DCOMCnction);
    query->SetProviderName(QStringLiteral("DtsPTemporal"));
    query->SetSMainTable(QStringLiteral("SO_UBIFI"));
    query->SetCommandText(QStringLiteral(
        "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP, ACT_USUA, ACT_HORA, ACT_ESTA FROM SO_UBIFI"));
    form->dtsFrm->SetDataSet(query);
    form->DBQbe1->SetDataset(query);
    return query;
}
