#pragma once
// The render step: walks a report definition over its datasets and produces prepared pages.
// Rows of master bands, the detail rows each master row leaves in the detail dataset, groups with
// headers, footers and reprint on a new page, page headers and footers with page breaks, the
// title and the summary. A second pass runs when a text needs the total page count.

#include "platform/report/TfrxExpression.h"
#include "platform/report/TfrxPreparedPages.h"
#include "platform/rtl/Bcd.h"

#include <QHash>
#include <map>
#include <memory>

class TfrxBand;
class TfrxDataBand;
class TfrxGroupFooter;
class TfrxGroupHeader;
class TfrxHeader;
class TfrxMemoView;
class TfrxReport;
class TfrxReportPage;
class TDataSet;

class TfrxEngine : public TfrxExpressionContext {
public:
    explicit TfrxEngine(TfrxReport& report);
    ~TfrxEngine() override;

    /// Prepares the whole report into `pages` (cleared first).
    void Run(TfrxPreparedPages& pages);
    /// Evaluates one expression with the datasets where they stand.
    QVariant Calc(const QString& expression);

    QVariant FieldValue(const QString& dataSet, const QString& field) override;
    QVariant NameValue(const QString& name) override;
    QVariant CallFunction(const QString& name, const QVariantList& args) override;
    QVariant AggregateValue(const TfrxAggregate& aggregate) override;

private:
    struct DataNode {
        TfrxDataBand* Band = nullptr;
        TfrxDataBand* Master = nullptr; // of a detail band
        TfrxHeader* Header = nullptr;
        QList<TfrxGroupHeader*> Groups;  // outermost first
        QList<TfrxGroupFooter*> Footers; // footer of Groups[i], or null
        std::vector<std::unique_ptr<DataNode>> Details;
    };
    struct PageLayout {
        TfrxReportPage* Page = nullptr;
        TfrxBand* Title = nullptr;
        TfrxBand* PageHeader = nullptr;
        TfrxBand* PageFooter = nullptr;
        TfrxBand* Summary = nullptr;
        std::vector<std::unique_ptr<DataNode>> Masters;
    };
    struct Accumulator {
        const TfrxAggregate* Definition = nullptr;
        TfrxBand* Container = nullptr;
        TfrxDataBand* Source = nullptr;
        int Count = 0;
        double Sum = 0;
        QVariant Min{}, Max{};
        // The exact sum while every value summed is a decimal or an integer and one is a decimal.
        TBcd DecimalSum{};
        bool Decimals = false, Inexact = false;
        void Reset() { *this = Accumulator{.Definition = Definition, .Container = Container, .Source = Source}; }
    };

    void Compile();
    PageLayout BuildLayout(TfrxReportPage* page) const;
    void RunPass();
    void RunPage(const PageLayout& layout);
    void RunDataNode(const DataNode& node);
    void StartPage();
    void EndPage();
    void NewPage();
    void ShowBand(TfrxBand* band, bool reprint = false);
    QList<TfrxPreparedObject> RenderBand(TfrxBand* band, double& height);
    void Accumulate(TfrxDataBand* band);
    void ResetAggregates(TfrxBand* container);
    TDataSet* DataSetOf(TfrxDataBand* band) const;
    /// The record numbers of a detail linked by key fields that belong to the master's current row.
    const std::vector<int>& LinkedRows(const DataNode& node, TDataSet* detail);
    double PrintableHeight() const;

    TfrxReport& FReport;
    TfrxPreparedPages* FPages = nullptr;
    const PageLayout* FLayout = nullptr;
    QHash<const TfrxMemoView*, TfrxTextTemplate> FTemplates;
    QHash<const TfrxGroupHeader*, TfrxExpression> FConditions;
    QHash<QString, TfrxExpression> FVariableExpressions;
    std::map<const TfrxAggregate*, Accumulator> FAccumulators;
    // Per detail band linked by key fields: its record numbers by key, built once per pass.
    std::map<const TfrxDataBand*, QHash<QString, std::vector<int>>> FLinks;
    QList<TfrxBand*> FReprints; // bands printed again at the top of each new page
    TfrxPreparedPage* FPage = nullptr;
    double FCurY = 0;
    double FBodyTop = 0;
    int FPageNo = 0;
    int FTotalPages = 0;
    int FLine = 0;
    bool FNeedsTotalPages = false;
    bool FFirstPage = true;
    int FEvaluating = 0; // guards against a variable whose value names itself
};
