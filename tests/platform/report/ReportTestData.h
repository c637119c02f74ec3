#pragma once
// Small in-memory data for report tests: dependencies (master, ordered by zone then dependency)
// and their employees (detail), linked the way the location reports link theirs: the master's
// scroll narrows the detail to the current dependency.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxExpression.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/rtl/Variants.h"

#include <QProcess>
#include <QStandardPaths>

struct DependenciesData {
    TClientDataSet Master;
    TClientDataSet Detail;
    TfrxDBDataset MasterRep;
    TfrxDBDataset DetailRep;

    /// rows of the master: zone, dependency id, name; employees: dependency id, code, name.
    DependenciesData(const QList<QVariantList>& dependencies, const QList<QVariantList>& employees) {
        Master.FieldDefs().Add("ZONA", TFieldType::ftString, 20);
        Master.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Master.FieldDefs().Add("NOM_NIVE", TFieldType::ftString, 40);
        Master.CreateDataSet();
        for (const auto& row : dependencies)
            Master.AppendRecord(row);
        Detail.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Detail.FieldDefs().Add("COD_EMPL", TFieldType::ftInteger);
        Detail.FieldDefs().Add("NOM_EMPL", TFieldType::ftString, 40);
        Detail.CreateDataSet();
        for (const auto& row : employees)
            Detail.AppendRecord(row);
        Master.AfterScroll = [this](TDataSet*) {
            Detail.SetFilter(QStringLiteral("RMT_NIVE = %1").arg(Master.FieldByName("RMT_NIVE")->AsString()));
            Detail.SetFiltered(true);
            Detail.First();
        };
        Master.First();
        MasterRep.SetUserName("Dependencias");
        MasterRep.SetDataSet(&Master);
        DetailRep.SetUserName("Empleados");
        DetailRep.SetDataSet(&Detail);
    }
};

/// A memo on `band` at (left, top) with a width of 200 and a height of 18.
inline TfrxMemoView* AddMemo(TfrxBand* band, const QString& name, const QString& text, double left = 0,
                             double top = 0, double width = 200) {
    auto* memo = new TfrxMemoView(band);
    memo->SetName(name);
    memo->SetText(text);
    memo->SetBounds(left, top, width, 18);
    memo->SetFont("Arial", 8);
    return memo;
}

template <class T> T* AddBand(TfrxReportPage* page, const QString& name, double top, double height = 20) {
    auto* band = new T(page);
    band->SetName(name);
    band->SetBounds(0, top, page->PrintableWidth(), height);
    return band;
}

/// The text pdftotext reads from a PDF file (pages separated by form feeds).
inline QString PdfText(const QString& file) {
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) return QStringLiteral("<pdftotext missing>");
    QProcess p;
    p.start(tool, {"-layout", file, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
