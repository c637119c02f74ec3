#pragma once
// Prepared pages to a PDF file; texts stay text.

#include "platform/report/TfrxCustomExportFilter.h"

class TfrxPDFExport : public TfrxCustomExportFilter {
    Q_OBJECT
    Q_PROPERTY(int Quality READ Quality WRITE SetQuality)

public:
    explicit TfrxPDFExport(TComponent* AOwner = nullptr) : TfrxCustomExportFilter(AOwner) {}

    /// Compression quality of pictures, 0 to 100.
    int Quality() const { return FQuality; }
    void SetQuality(int value) { FQuality = value; }

    QString FilterDesc() const override { return QStringLiteral("Archivo PDF (*.pdf)|*.pdf"); }
    QString DefaultExt() const override { return QStringLiteral("pdf"); }
    void Export(const TfrxPreparedPages& pages) override;

private:
    int FQuality = 95;
};
