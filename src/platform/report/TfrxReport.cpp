/*
 * Holds a report's definition and its last prepared pages, and connects the parts that work on
 * them. PrepareReport runs the engine over the definition and stores the resulting pages, which
 * preview, print and export then read; Print and Export prepare first when there are none.
 * Datasets are listed either as live objects or as pending names waiting for their object. The
 * streamed form of the definition also serves to copy a report and to undo a cancelled design
 * session.
 */
#include "platform/report/TfrxReport.h"

#include "platform/report/TfrxComponent.h"
#include "platform/report/TfrxCustomExportFilter.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDesignerForm.h"
#include "platform/report/TfrxEngine.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxPrintDialog.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportStreamer.h"
#include "platform/rtl/OnExit.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

TfrxReport::TfrxReport(TComponent* AOwner) : TComponent(AOwner) {}

TfrxReport::~TfrxReport() = default;

QList<TfrxReportPage*> TfrxReport::Pages() const {
    QList<TfrxReportPage*> pages;
    for (TComponent* c : Components())
        if (auto* page = qobject_cast<TfrxReportPage*>(c)) pages.append(page);
    return pages;
}

// Searches depth first, a component before its children, and returns the first match regardless of
// case. Children that are not TfrxComponent are skipped along with whatever they contain.
TfrxComponent* TfrxReport::FindObject(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    std::function<TfrxComponent*(const TComponent*)> find = [&](const TComponent* parent) -> TfrxComponent* {
        for (TComponent* c : parent->Components()) {
            auto* rc = qobject_cast<TfrxComponent*>(c);
            if (!rc) continue;
            if (rc->Name().compare(name, Qt::CaseInsensitive) == 0) return rc;
            if (TfrxComponent* inner = find(rc)) return inner;
        }
        return nullptr;
    };
    return find(this);
}

// Adding the same object twice changes nothing. If a stream listed "Ventas" and "Clientes", adding
// the Clientes dataset fills the second entry instead of appending a third.
void TfrxReport::AddDataSet(TfrxDBDataset* dataSet) {
    if (!dataSet) return;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Live == dataSet) return;
    // A name read from a stream keeps its place when its dataset comes.
    for (TDataSetEntry& entry : FDataSets)
        if (entry.Pending && entry.Name.compare(dataSet->UserName(), Qt::CaseInsensitive) == 0) {
            entry.Live = dataSet;
            entry.Pending = false;
            return;
        }
    FDataSets.append({dataSet->UserName(), dataSet, false});
}

void TfrxReport::RemoveDataSet(TfrxDBDataset* dataSet) {
    FDataSets.removeIf([dataSet](const TDataSetEntry& entry) { return entry.Live == dataSet; });
}

// Records a name whose dataset is not known yet; a name already listed, live or pending, is
// ignored whatever its case.
void TfrxReport::AddDataSetName(const QString& userName) {
    if (!DataSetNames().contains(userName, Qt::CaseInsensitive)) FDataSets.append({userName, nullptr, true});
}

// Live datasets win over pending names. A pending name is looked up on each call and the result is
// not stored, so the entry stays pending until AddDataSet fills it.
TfrxDBDataset* TfrxReport::FindDataSet(const QString& userName) const {
    if (userName.isEmpty()) return nullptr;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Live && entry.Live->UserName().compare(userName, Qt::CaseInsensitive) == 0) return entry.Live;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Pending && entry.Name.compare(userName, Qt::CaseInsensitive) == 0)
            return TfrxDBDataset::Find(entry.Name);
    return nullptr;
}

// An entry that has no live dataset and is not pending is left out. Live entries give their
// current name, which may differ from the one stored when they were added.
QStringList TfrxReport::DataSetNames() const {
    QStringList names;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Live)
            names.append(entry.Live->UserName());
        else if (entry.Pending)
            names.append(entry.Name);
    return names;
}

// Own datasets are those whose owner is this report. Assign and Restore leave them out when they
// carry live objects over, because the streamed definition brings them back.
QList<TfrxDBDataset*> TfrxReport::OwnDataSets() const {
    QList<TfrxDBDataset*> own;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Live && entry.Live->Owner() == this) own.append(entry.Live);
    return own;
}

void TfrxReport::AddFunction(const QString& declaration, const QString& category, const QString& description,
                             std::function<QVariant(const QVariantList& args)> call) {
    // Takes the identifier after an optional keyword: "function Suma(A, B)" gives "Suma", and so
    // does "Suma(A, B)". Being static, the pattern is built once for all reports.
    static const QRegularExpression nameOf(
        QStringLiteral("^\\s*(?:function|procedure)?\\s*([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = nameOf.match(declaration);
    if (!match.hasMatch())
        throw EfrxReportError(QStringLiteral("Cannot read a function name from \"%1\"").arg(declaration));
    TfrxFunction f{match.captured(1), declaration, category, description, std::move(call)};
    // Registering a name again, in any case, replaces the old function in its place in the list.
    for (TfrxFunction& existing : FFunctions)
        if (existing.Name.compare(f.Name, Qt::CaseInsensitive) == 0) {
            existing = f;
            return;
        }
    FFunctions.append(f);
}

// The pointer leads into the list itself, so it must not be kept across a later AddFunction, which
// may move or overwrite the entry.
const TfrxFunction* TfrxReport::FindFunction(const QString& name) const {
    for (const TfrxFunction& f : FFunctions)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

void TfrxReport::Clear() {
    for (TfrxReportPage* page : Pages())
        delete page;
    // Walks a separate list, since each delete removes a component from the report. Datasets owned
    // elsewhere are not deleted, only forgotten when the list is cleared below.
    const QList<TComponent*> owned = Components();
    for (TComponent* c : owned)
        if (auto* own = qobject_cast<TfrxDBDataset*>(c)) delete own;
    FDataSets.clear();
    FVariables.Clear();
    FPreparedPages.Clear();
}

bool TfrxReport::PrepareReport(bool clearLastReport) {
    if (OnBeginDoc) OnBeginDoc(this);
    // Set up before the queries and the engine run, so that OnEndDoc follows on every way out,
    // after the new pages have been stored.
    TOnExit endDoc([this] {
        if (OnEndDoc) OnEndDoc(this);
    });
    for (const QString& name : DataSetNames())
        if (auto* query = qobject_cast<TfrxCustomQuery*>(FindDataSet(name))) query->BeforeStartReport(this);
    // The engine fills a local result, so a run that throws leaves the earlier prepared pages as
    // they were.
    TfrxPreparedPages pages;
    TfrxEngine(*this).Run(pages);
    // Tells about this run alone: when appending, an empty run returns false even if earlier pages
    // remain. Appending 2 pages to 3 leaves 5.
    const bool any = pages.Count() > 0;
    if (clearLastReport)
        FPreparedPages = std::move(pages);
    else
        for (const TfrxPreparedPage& page : pages.Pages())
            FPreparedPages.AddPage(page);
    return any;
}

QVariant TfrxReport::Calc(const QString& expression) {
    return TfrxEngine(*this).Calc(expression);
}

void TfrxReport::ShowReport() {
    if (PrepareReport()) ShowPreparedReport();
}

// The form pointer is set before OnPreview, so the handler can reach the window and change it
// before it is shown. The guard clears the pointer before freeing the form, also when the handler
// throws.
void TfrxReport::ShowPreparedReport() {
    auto* form = new TfrxPreviewForm(this, this);
    FPreviewForm = form;
    TOnExit restore([&] {
        FPreviewForm = nullptr;
        form->Free();
    });
    form->AfterConstruction();
    if (OnPreview) OnPreview(this);
    form->ShowModal();
}

bool TfrxReport::DesignReport() {
    const QByteArray before = Definition();
    auto* form = new TfrxDesignerForm(this, this);
    FDesignerForm = form;
    bool accepted = false;
    // Cancelled or failed, the report keeps the definition it had.
    TOnExit done([&] {
        FDesignerForm = nullptr;
        form->Free();
        if (!accepted) Restore(before);
    });
    form->AfterConstruction();
    accepted = form->ShowModal() == mrOk;
    return accepted;
}

// False means there was nothing to print, the dialog was cancelled or PrintPages printed nothing.
// The dialog gets the count of the same pages that are printed, which keeps its range check valid.
bool TfrxReport::Print() {
    if (FPreparedPages.Count() == 0 && !PrepareReport()) return false;
    TScopedForm<TfrxPrintDialog> dialog(new TfrxPrintDialog(this, FPreparedPages.Count()));
    dialog->AfterConstruction();
    return dialog->ShowModal() == mrOk && dialog->PrintPages(FPreparedPages);
}

void TfrxReport::Export(TfrxCustomExportFilter& filter) {
    // The result is not checked, so the filter can receive a report with no pages.
    if (FPreparedPages.Count() == 0) PrepareReport();
    filter.Export(FPreparedPages);
}

void TfrxReport::SaveToStream(QIODevice& stream) const {
    TfrxReportStreamer::Save(*this, stream);
}

void TfrxReport::LoadFromStream(QIODevice& stream) {
    TfrxReportStreamer::Load(*this, stream);
}

void TfrxReport::SaveToFile(const QString& fileName) const {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EfrxReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
    SaveToStream(file);
}

void TfrxReport::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EfrxReportError(QStringLiteral("Cannot read the file %1").arg(fileName));
    LoadFromStream(file);
}

// Copies by writing the source's definition to memory and loading it here. Shared datasets are
// added after loading, so that they can fill the names the stream left pending.
void TfrxReport::Assign(const TfrxReport& source) {
    QByteArray bytes = source.Definition();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    LoadFromStream(in);
    // Datasets the source holds directly stay the very same objects; its own ones were copied.
    const QList<TfrxDBDataset*> sourceOwn = source.OwnDataSets();
    for (const TDataSetEntry& entry : source.FDataSets)
        if (entry.Live && !sourceOwn.contains(entry.Live.data())) AddDataSet(entry.Live);
}

QByteArray TfrxReport::Definition() const {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    SaveToStream(out);
    return bytes;
}

// The live datasets must be collected before loading, which drops them from the list. They are
// held through QPointer, so one destroyed in the meantime reads as null and is skipped.
void TfrxReport::Restore(const QByteArray& definition) {
    const QList<TfrxDBDataset*> own = OwnDataSets();
    QList<QPointer<TfrxDBDataset>> live;
    for (const TDataSetEntry& entry : FDataSets)
        if (entry.Live && !own.contains(entry.Live.data())) live.append(entry.Live);
    QByteArray bytes = definition;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    LoadFromStream(in);
    // Loading forgets the live datasets; the ones the report held stay the very same objects.
    for (const auto& ds : live)
        if (ds) AddDataSet(ds);
}
