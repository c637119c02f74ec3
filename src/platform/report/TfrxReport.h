#pragma once
// A band report: its definition (pages of bands and objects, datasets, variables, functions),
// preparing it against the data into prepared pages, and showing, printing and exporting those.
// Definitions save to and load from a stream in the engine's own XML format.

#include "platform/report/TfrxPreparedPages.h"
#include "platform/report/TfrxVariables.h"
#include "platform/rtl/TComponent.h"

#include <QPointer>
#include <functional>

class QIODevice;
class TfrxComponent;
class TfrxCustomExportFilter;
class TfrxDBDataset;
class TfrxDesignerForm;
class TfrxPreviewForm;
class TfrxReportPage;

/// A function offered to report expressions.
struct TfrxFunction {
    QString Name;        // taken from the declaration
    QString Declaration; // "Function ValorEscrito(pExValor:Extended):string;"
    QString Category;
    QString Description;
    std::function<QVariant(const QVariantList& args)> Call;
};

class TfrxReport : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)

public:
    using TfrxGetValueEvent = std::function<void(const QString& VarName, QVariant& Value)>;
    using TNotifyEvent = std::function<void(TComponent* Sender)>;

    explicit TfrxReport(TComponent* AOwner = nullptr);
    ~TfrxReport() override;

    /// Caption of the preview window when the OnPreview handler sets none.
    const QString& ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& value) { FReportTitle = value; }

    QList<TfrxReportPage*> Pages() const;
    /// Any report component by name (case-insensitive), searched through every page.
    TfrxComponent* FindObject(const QString& name) const;

    /// Makes a report dataset available to the report's expressions and bands.
    void AddDataSet(TfrxDBDataset* dataSet);
    void RemoveDataSet(TfrxDBDataset* dataSet);
    /// Names a report dataset that is looked up among the live ones when first needed.
    void AddDataSetName(const QString& userName);
    /// The report's dataset of that user name (case-insensitive), or null. A name read from a
    /// stream is found among the live report datasets.
    TfrxDBDataset* FindDataSet(const QString& userName) const;
    /// User names of the report's datasets, in order.
    QStringList DataSetNames() const;
    /// The report datasets the definition itself holds (owned by the report, stored whole), in
    /// order.
    QList<TfrxDBDataset*> OwnDataSets() const;

    TfrxVariables& Variables() { return FVariables; }
    const TfrxVariables& Variables() const { return FVariables; }

    /// Offers a function to expressions; the name is read from the declaration.
    void AddFunction(const QString& declaration, const QString& category, const QString& description,
                     std::function<QVariant(const QVariantList& args)> call);
    const TfrxFunction* FindFunction(const QString& name) const;
    const QList<TfrxFunction>& Functions() const { return FFunctions; }

    /// Removes pages, datasets, variables and prepared pages (the functions stay: they are code).
    void Clear();

    /// Prepares the report; true when it produced pages. Definition and expression errors raise
    /// EfrxReportError before anything is printed.
    bool PrepareReport(bool clearLastReport = true);
    const TfrxPreparedPages& PreparedPages() const { return FPreparedPages; }
    TfrxPreparedPages& PreparedPages() { return FPreparedPages; }

    /// Evaluates an expression against the datasets' current rows and the variables.
    QVariant Calc(const QString& expression);

    /// Prepares and shows the preview.
    void ShowReport();
    /// Shows the prepared pages in the preview window (modal, through the UI driver). OnPreview
    /// runs once the window exists, before it shows.
    void ShowPreparedReport();
    /// The preview window while it is open, or null.
    TfrxPreviewForm* PreviewForm() const { return FPreviewForm; }

    /// Opens the designer on the definition (modal, through the UI driver); true when the user
    /// accepted the changes. On cancel the report gets back the very definition it had.
    bool DesignReport();
    /// The designer window while it is open, or null.
    TfrxDesignerForm* DesignerForm() const { return FDesignerForm; }

    /// Asks for printer, copies and pages in the print dialog (through the UI driver) and prints
    /// the prepared pages; false when the user cancelled.
    bool Print();
    /// Writes the prepared pages through an export filter (preparing first when nothing is).
    void Export(TfrxCustomExportFilter& filter);

    void SaveToStream(QIODevice& stream) const;
    /// Replaces the definition with the one in the stream; EfrxReportError for a malformed one.
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);
    /// Copies the definition of another report (through a stream).
    void Assign(const TfrxReport& source);
    /// The definition as SaveToStream writes it.
    QByteArray Definition() const;
    /// Puts back a definition taken with Definition(); the live datasets the report holds now
    /// stay the very same objects.
    void Restore(const QByteArray& definition);

    TfrxGetValueEvent OnGetValue;
    TNotifyEvent OnPreview;
    /// Run by PrepareReport before the datasets are walked, and after, however preparing ends
    /// (once OnBeginDoc ran): the owner may put its datasets in the shape the report reads.
    TNotifyEvent OnBeginDoc;
    TNotifyEvent OnEndDoc;

private:
    QString FReportTitle;
    // The report's datasets in order: live ones, and names read from a stream that are looked up
    // among the live report datasets when needed.
    struct TDataSetEntry {
        QString Name;
        QPointer<TfrxDBDataset> Live;
        bool Pending = false;
    };
    QList<TDataSetEntry> FDataSets;
    TfrxVariables FVariables;
    QList<TfrxFunction> FFunctions;
    TfrxPreparedPages FPreparedPages;
    TfrxPreviewForm* FPreviewForm = nullptr;
    TfrxDesignerForm* FDesignerForm = nullptr;
};
