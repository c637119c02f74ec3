/*
 * Ties a band to its dataset by user name alone, looked up in the report on every request.
 */
#include "platform/report/TfrxDataBand.h"

#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxReport.h"

void TfrxDataBand::SetDataSet(TfrxDBDataset* dataSet) {
    FDataSetName = dataSet ? dataSet->UserName() : QString();
}

TfrxDBDataset* TfrxDataBand::DataSet() const {
    return Report() ? Report()->FindDataSet(FDataSetName) : nullptr;
}
