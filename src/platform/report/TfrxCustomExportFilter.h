#pragma once
// The seam every export sits behind: prepared pages in, a file out.

#include "platform/report/TfrxPreparedPages.h"
#include "platform/rtl/TComponent.h"

class TfrxCustomExportFilter : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool ShowDialog READ ShowDialog WRITE SetShowDialog)

public:
    explicit TfrxCustomExportFilter(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    /// Whether the preview asks for the file name before exporting.
    bool ShowDialog() const { return FShowDialog; }
    void SetShowDialog(bool value) { FShowDialog = value; }

    /// What the file dialog offers: "PDF (*.pdf)|*.pdf".
    virtual QString FilterDesc() const = 0;
    virtual QString DefaultExt() const = 0;
    /// Writes the pages to FileName; EfrxReportError when the file cannot be written.
    virtual void Export(const TfrxPreparedPages& pages) = 0;

private:
    QString FFileName;
    bool FShowDialog = true;
};
