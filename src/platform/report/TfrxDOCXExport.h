#pragma once
// Prepared pages to a Word document (.docx): one section per page with the page's paper and
// margins, each text box a paragraph in a frame at its place on the page, pictures anchored to
// the page as PNG, lines as shapes.

#include "platform/report/TfrxCustomExportFilter.h"

class TfrxDOCXExport : public TfrxCustomExportFilter {
    Q_OBJECT
    Q_PROPERTY(bool PicturesAsPng READ PicturesAsPng WRITE SetPicturesAsPng)

public:
    explicit TfrxDOCXExport(TComponent* AOwner = nullptr) : TfrxCustomExportFilter(AOwner) {}

    /// Pictures are stored as PNG (the only form written; kept for the definitions that set it).
    bool PicturesAsPng() const { return FPicturesAsPng; }
    void SetPicturesAsPng(bool value) { FPicturesAsPng = value; }

    QString FilterDesc() const override { return QStringLiteral("Documento de Word (*.docx)|*.docx"); }
    QString DefaultExt() const override { return QStringLiteral("docx"); }
    void Export(const TfrxPreparedPages& pages) override;

private:
    bool FPicturesAsPng = true;
};
