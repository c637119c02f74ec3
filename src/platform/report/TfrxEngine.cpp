/*
 * Prepares a report: walks its bands and the rows of its datasets and leaves positioned objects on
 * prepared pages. Run compiles the texts and conditions, then makes one pass, or two when a text
 * shows the page total. Each pass turns a page's bands into a tree of data nodes, and RunDataNode
 * walks the rows, printing through ShowBand, which breaks pages and calls RenderBand. Expressions
 * call back into the engine for names, fields and aggregates, so they read the datasets' current
 * rows. The passes share the current page, the vertical position, the headers to reprint and the
 * accumulators, so the order of printing, accumulating and resetting matters.
 */
#include "platform/report/TfrxEngine.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxBand.h"
#include "platform/report/TfrxChild.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/report/TfrxShapeView.h"
#include "platform/report/TfrxTextMetrics.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"

#include <algorithm>

namespace {

// Two nulls belong to one group and a null never joins a value. Other values are compared by their
// displayed text, so values that print alike stay in the same group.
bool SameGroupValue(const QVariant& a, const QVariant& b) {
    if (VarIsClear(a) || VarIsClear(b)) return VarIsClear(a) == VarIsClear(b);
    return frxValueToText(a) == frxValueToText(b);
}

/// The text a link key is compared by: the fields' values as reports show them; no key when one
/// is null, as a null equals nothing.
bool LinkKey(const QList<TField*>& fields, QString& key) {
    // Callers reuse one string for several rows. When a null field makes this return false, the
    // key may hold part of a row, so use it only after true.
    key.clear();
    for (TField* f : fields) {
        if (f->IsNull()) return false;
        key += frxValueToText(f->AsVariant());
        // The separator after each field keeps the pairs "1", "23" and "12", "3" from giving the
        // same key.
        key += QChar(0x1f);
    }
    return true;
}

// The fields come back in the order of the names. Master and detail keys are built from two such
// lists, so that order decides which field is matched with which.
QList<TField*> LinkFieldsOf(TDataSet* ds, const QStringList& names, const TfrxDataBand* band, const char* whose) {
    QList<TField*> fields;
    for (const QString& name : names) {
        TField* f = ds->FindField(name);
        if (!f)
            throw EfrxReportError(QStringLiteral("Detail band %1: %2 dataset has no field '%3' to link by")
                                      .arg(band->Name(), QLatin1String(whose), name));
        fields.append(f);
    }
    return fields;
}

void CheckArgs(const QString& name, const QVariantList& args, int count) {
    if (args.size() != count)
        throw EfrxReportError(
            QStringLiteral("Function %1 takes %2 argument(s), not %3").arg(name).arg(count).arg(args.size()));
}

} // namespace

TfrxEngine::TfrxEngine(TfrxReport& report) : FReport(report) {}

TfrxEngine::~TfrxEngine() = default;

// Parses everything once, before a page is started, so a missing condition, dataset or aggregate
// band stops the report before anything is printed.
void TfrxEngine::Compile() {
    FTemplates.clear();
    FConditions.clear();
    FAccumulators.clear();
    FNeedsTotalPages = false;
    for (TfrxReportPage* page : FReport.Pages()) {
        for (TfrxBand* band : page->Bands()) {
            if (auto* group = qobject_cast<TfrxGroupHeader*>(band)) {
                if (group->Condition().trimmed().isEmpty())
                    throw EfrxReportError(
                        QStringLiteral("Group header %1 has no condition").arg(group->Name()));
                FConditions.insert(group, TfrxExpression(group->Condition()));
            }
            if (auto* data = qobject_cast<TfrxDataBand*>(band); data && !data->DataSet())
                throw EfrxReportError(QStringLiteral("Data band %1: the report has no dataset named '%2'")
                                          .arg(data->Name(), data->DataSetName()));
            // A blank master list takes the detail's names, so the counts differ only when both
            // are written: "A;B" against "C" is 2 to 1 and throws.
            if (auto* detail = qobject_cast<TfrxDetailData*>(band);
                detail && detail->DetailFieldList().size() != detail->MasterFieldList().size())
                throw EfrxReportError(
                    QStringLiteral("Detail band %1 links %2 field(s) of its dataset to %3 of its master")
                        .arg(detail->Name())
                        .arg(detail->DetailFieldList().size())
                        .arg(detail->MasterFieldList().size()));
            for (TfrxComponent* object : band->Objects()) {
                auto* memo = qobject_cast<TfrxMemoView*>(object);
                // A memo bound to a field gets its text straight from the dataset in RenderBand,
                // so its own text is not compiled.
                if (!memo || !memo->DataField().isEmpty()) continue;
                // Refers to the stored template, not a temporary, because the accumulators are
                // keyed by the address of its aggregates and AggregateValue looks them up by that
                // address.
                const auto& tpl = *FTemplates.insert(memo, TfrxTextTemplate(memo->Text()));
                FNeedsTotalPages = FNeedsTotalPages || tpl.UsesName(QStringLiteral("TOTALPAGES#"));
                for (const TfrxExpression& expression : tpl.Expressions())
                    for (const TfrxAggregate* aggregate : expression.Aggregates()) {
                        auto* source = qobject_cast<TfrxDataBand*>(FReport.FindObject(aggregate->BandName));
                        if (!source)
                            throw EfrxReportError(
                                QStringLiteral("Error in expression \"%1\": there is no data band %2")
                                    .arg(expression.Text(), aggregate->BandName));
                        // Source is the data band whose rows feed the aggregate; Container is the
                        // band showing it, whose printing resets it. A sum in a group footer is
                        // thus fed by each detail or master row and starts again after the footer.
                        FAccumulators[aggregate] =
                            Accumulator{.Definition = aggregate, .Container = band, .Source = source};
                    }
            }
        }
    }
}

// Goes down the bands once. Headers and group headers are held back until the next data band
// claims them, so the order of the bands decides what belongs together. Of two titles, page
// headers, page footers or summaries, the later one wins.
TfrxEngine::PageLayout TfrxEngine::BuildLayout(TfrxReportPage* page) const {
    PageLayout layout;
    layout.Page = page;
    TfrxHeader* pendingHeader = nullptr;
    QList<TfrxGroupHeader*> pendingGroups;
    DataNode* lastMaster = nullptr;
    DataNode* lastData = nullptr;
    for (TfrxBand* band : page->Bands()) {
        if (qobject_cast<TfrxChild*>(band)) continue; // printed by the band naming it
        if (qobject_cast<TfrxReportTitle*>(band))
            layout.Title = band;
        else if (qobject_cast<TfrxPageHeader*>(band))
            layout.PageHeader = band;
        else if (qobject_cast<TfrxPageFooter*>(band))
            layout.PageFooter = band;
        else if (qobject_cast<TfrxReportSummary*>(band))
            layout.Summary = band;
        else if (auto* header = qobject_cast<TfrxHeader*>(band))
            pendingHeader = header;
        else if (auto* group = qobject_cast<TfrxGroupHeader*>(band))
            pendingGroups.append(group);
        else if (auto* data = qobject_cast<TfrxDataBand*>(band)) {
            auto node = std::make_unique<DataNode>();
            node->Band = data;
            node->Header = pendingHeader;
            node->Groups = pendingGroups;
            // Footers runs parallel to Groups: index i closes group i, and null means that the
            // group has no footer.
            for (int i = 0; i < pendingGroups.size(); ++i)
                node->Footers.append(nullptr);
            pendingHeader = nullptr;
            pendingGroups.clear();
            // Taken before the node is moved into its list. Moving the unique_ptr leaves the node
            // at the same address, so this pointer stays good.
            lastData = node.get();
            if (qobject_cast<TfrxDetailData*>(data)) {
                if (!lastMaster)
                    throw EfrxReportError(
                        QStringLiteral("Detail band %1 has no master band above it").arg(data->Name()));
                node->Master = lastMaster->Band;
                // Details hang from the nearest master above them, side by side. A second detail
                // band becomes a sibling of the first, not its child.
                lastMaster->Details.push_back(std::move(node));
            } else {
                lastMaster = node.get();
                layout.Masters.push_back(std::move(node));
            }
        } else if (auto* footer = qobject_cast<TfrxGroupFooter*>(band)) {
            // Footers below a data band close its groups from the innermost outwards.
            // Footers below a detail band may close the groups of its master.
            bool placed = false;
            // The latest data band is tried first, then its master. With two groups on a master,
            // the first footer takes index 1, the second index 0, and a third finds no place and
            // throws.
            for (DataNode* owner : {lastData, lastMaster}) {
                if (!owner || placed) continue;
                for (int i = int(owner->Footers.size()) - 1; i >= 0 && !placed; --i)
                    if (!owner->Footers[i]) {
                        owner->Footers[i] = footer;
                        placed = true;
                    }
            }
            if (!placed)
                throw EfrxReportError(
                    QStringLiteral("Group footer %1 has no group header").arg(footer->Name()));
        }
    }
    return layout;
}

void TfrxEngine::Run(TfrxPreparedPages& pages) {
    Compile();
    // Leave every dataset where the user had it.
    QList<QPair<TDataSet*, TBookmark>> positions;
    for (const QString& name : FReport.DataSetNames())
        if (TfrxDBDataset* ds = FReport.FindDataSet(name); ds && ds->DataSet() && ds->DataSet()->Active())
            positions.append({ds->DataSet(), ds->DataSet()->GetBookmark()});

    const auto restore = [&positions] {
        for (auto it = positions.crbegin(); it != positions.crend(); ++it)
            if (it->first->Active() && it->first->BookmarkValid(it->second))
                it->first->GotoBookmark(it->second);
    };
    FTotalPages = 0;
    TfrxPreparedPages firstPass;
    // Declared after firstPass, so it runs before that local is destroyed and FPages never
    // outlives it. It also runs when a pass throws, which puts the datasets back after an error.
    TOnExit leave([&] {
        FPages = nullptr;
        restore();
    });
    // The first pass goes to a scratch list only to count pages; the total reads 0 while it runs.
    // The second pass prints the real one.
    if (FNeedsTotalPages) {
        FPages = &firstPass;
        RunPass();
        FTotalPages = firstPass.Count();
    }
    FPages = &pages;
    RunPass();
    FTotalPages = pages.Count();
}

// Everything a pass changes is set back here, so that the second pass starts like the first and
// breaks its pages the same way.
void TfrxEngine::RunPass() {
    FPages->Clear();
    FPage = nullptr;
    FPageNo = 0;
    FReprints.clear();
    FLinks.clear();
    for (auto& [key, acc] : FAccumulators)
        acc.Reset();
    for (TfrxReportPage* page : FReport.Pages()) {
        const PageLayout layout = BuildLayout(page);
        RunPage(layout);
    }
    // The layout was local to the loop above, so the pointer must not survive it.
    FLayout = nullptr;
}

// Each report page prints its own title, as FFirstPage is set again here, but FPageNo is left
// alone and page numbers run on from one report page to the next.
void TfrxEngine::RunPage(const PageLayout& layout) {
    FLayout = &layout;
    FFirstPage = true;
    StartPage();
    for (const auto& master : layout.Masters)
        RunDataNode(*master);
    if (layout.Summary) ShowBand(layout.Summary);
    EndPage();
}

// The paper sizes are in millimetres and the result is in report units. A 297 mm sheet with
// margins of 10 and 10 leaves 277 mm to convert.
double TfrxEngine::PrintableHeight() const {
    const TfrxReportPage* p = FLayout->Page;
    return MMToUnits(p->PaperHeight() - p->TopMargin() - p->BottomMargin());
}

void TfrxEngine::StartPage() {
    const TfrxReportPage* p = FLayout->Page;
    TfrxPreparedPage page;
    page.PaperWidth = p->PaperWidth();
    page.PaperHeight = p->PaperHeight();
    page.LeftMargin = p->LeftMargin();
    page.TopMargin = p->TopMargin();
    page.RightMargin = p->RightMargin();
    page.BottomMargin = p->BottomMargin();
    page.Orientation = p->Orientation();
    FPage = &FPages->AddPage(page);
    ++FPageNo;
    FCurY = 0;
    FBodyTop = 0;
    if (FFirstPage && FLayout->Title) ShowBand(FLayout->Title);
    FFirstPage = false;
    if (FLayout->PageHeader) ShowBand(FLayout->PageHeader);
    // FBodyTop marks where the body begins. ShowBand compares FCurY with it to tell whether the
    // page holds any body band yet.
    FBodyTop = FCurY;
}

// The footer is placed from the bottom edge, whatever FCurY is, and does not go through ShowBand,
// whose break test would end the page again. It is rendered only now, so its aggregates cover the
// rows printed on this page, and they are reset afterwards.
void TfrxEngine::EndPage() {
    if (!FPage || !FLayout->PageFooter) return;
    double height = 0;
    QList<TfrxPreparedObject> objects = RenderBand(FLayout->PageFooter, height);
    // With a printable height of 1000 and a footer of 40, the footer starts at 960.
    const double y = PrintableHeight() - height;
    const TfrxReportPage* p = FLayout->Page;
    for (TfrxPreparedObject& o : objects) {
        o.Rect.translate(MMToUnits(p->LeftMargin()), MMToUnits(p->TopMargin()) + y);
        FPage->Objects.append(std::move(o));
    }
    ResetAggregates(FLayout->PageFooter);
}

void TfrxEngine::NewPage() {
    EndPage();
    StartPage();
    const QList<TfrxBand*> reprints = FReprints;
    for (TfrxBand* band : reprints)
        ShowBand(band, true);
    // Reprinted headers do not count as body. Otherwise a band too tall for the space below them
    // would find the page in use and open another one, again and again.
    FBodyTop = FCurY;
}

// Renders the band first, because its height may depend on its text, then breaks the page if
// needed and places the objects.
void TfrxEngine::ShowBand(TfrxBand* band, bool reprint) {
    if (!band->Visible()) return;
    double height = 0;
    QList<TfrxPreparedObject> objects = RenderBand(band, height);
    const bool fixed = band == FLayout->Title || band == FLayout->PageHeader;
    const double limit = PrintableHeight() - (FLayout->PageFooter ? FLayout->PageFooter->Height() : 0);
    // A band keeps its child band with it; a band taller than an empty page is printed anyway
    // rather than breaking for ever.
    TfrxBand* child = band->Child();
    // The child counts with its designed height, before any stretching. At 950 of a limit of 1000,
    // a band of 30 with a child of 40 moves to the next page, though it would fit alone. A band
    // naming itself as child is ignored, or the call below would recurse for ever.
    const double together = height + (child && child != band && child->Visible() ? child->Height() : 0);
    // Titles, page headers and reprints are printed while a page is being started, so a break here
    // would start pages from within StartPage or NewPage.
    if (!fixed && !reprint && FCurY + together > limit && FCurY > FBodyTop) {
        NewPage();
        // Rendered again because the new page changes what the texts show, such as PAGE#, and with
        // it possibly the height.
        objects = RenderBand(band, height);
    }
    const TfrxReportPage* p = FLayout->Page;
    for (TfrxPreparedObject& o : objects) {
        // Objects are rendered relative to the band's corner; this moves them to their place on
        // the paper.
        o.Rect.translate(MMToUnits(p->LeftMargin()), MMToUnits(p->TopMargin()) + FCurY);
        FPage->Objects.append(std::move(o));
    }
    FCurY += height;
    // A reprint shows the band once more without closing its totals, so only the regular printing
    // resets them.
    if (!reprint) ResetAggregates(band);
    if (child && child != band) ShowBand(child, reprint);
}

// Builds the band's objects relative to its top left corner. The height starts at the designed one
// and can only grow.
QList<TfrxPreparedObject> TfrxEngine::RenderBand(TfrxBand* band, double& height) {
    const QList<TfrxComponent*> parts = band->Objects();
    QList<TfrxPreparedObject> objects;
    objects.reserve(parts.size());
    QList<int> fillToBottom;
    height = band->Height();
    for (TfrxComponent* object : parts) {
        if (!object->Visible()) continue;
        TfrxPreparedObject o;
        o.Rect = QRectF(object->Left(), object->Top(), object->Width(), object->Height());
        if (auto* view = qobject_cast<TfrxView*>(object)) {
            o.Fill = view->Color();
            o.Frame = view->FrameTyp();
            o.FrameWidth = view->FrameWidth();
            o.FrameColor = view->FrameColor();
        }
        if (auto* memo = qobject_cast<TfrxMemoView*>(object)) {
            o.Kind = TfrxPreparedObject::pkText;
            if (!memo->DataField().isEmpty())
                o.Text = frxValueToText(FieldValue(memo->DataSetName(), memo->DataField()));
            else if (const auto tpl = FTemplates.constFind(memo); tpl != FTemplates.constEnd())
                o.Text = tpl->Evaluate(*this);
            o.Font = memo->Font();
            o.FontColor = memo->FontColor();
            o.HAlign = memo->HAlign();
            o.VAlign = memo->VAlign();
            o.WordWrap = memo->WordWrap();
            o.GapX = memo->GapX();
            o.GapY = memo->GapY();
            if (band->Stretched() && memo->StretchMode() != smDontStretch) {
                if (memo->StretchMode() == smActualHeight) {
                    // The measurement takes the prepared object itself, so its text, font,
                    // wrapping and gaps must be filled in before this point.
                    o.Rect.setHeight(std::max(memo->Height(), frxTextHeight(o)));
                    height = std::max(height, o.Rect.bottom());
                } else {
                    height = std::max(height, memo->Top() + frxTextHeight(o));
                    // This memo is to reach the band's bottom, which is known only after the other
                    // objects are measured. The index is the place the object gets when it is
                    // appended below.
                    fillToBottom.append(int(objects.size()));
                }
            }
        } else if (auto* picture = qobject_cast<TfrxPictureView*>(object)) {
            o.Kind = TfrxPreparedObject::pkPicture;
            QByteArray bytes = picture->Picture();
            // A bound field replaces the fixed picture even when it is null: the object then
            // prints without an image.
            if (!picture->DataField().isEmpty()) {
                const QVariant v = FieldValue(picture->DataSetName(), picture->DataField());
                bytes = VarIsClear(v) ? QByteArray() : v.toByteArray();
            }
            if (!bytes.isEmpty()) o.Image = QImage::fromData(bytes);
            o.Stretched = picture->Stretched();
            o.KeepAspectRatio = picture->KeepAspectRatio();
            o.Center = picture->Center();
        } else if (qobject_cast<TfrxLineView*>(object)) {
            o.Kind = TfrxPreparedObject::pkLine;
        } else if (qobject_cast<TfrxShapeView*>(object)) {
            o.Kind = TfrxPreparedObject::pkText; // a text box without text: fill and frame
            o.GapX = o.GapY = 0;
        } else {
            continue;
        }
        objects.append(std::move(o));
    }
    // In a band of 20, one memo grows to 35 and another at top 2 needs only 10. The height becomes
    // 35 and the second memo, if listed here, runs from 2 to 35.
    for (int i : fillToBottom)
        objects[i].Rect.setBottom(height);
    return objects;
}

TDataSet* TfrxEngine::DataSetOf(TfrxDataBand* band) const {
    TfrxDBDataset* ds = band->DataSet();
    return ds ? ds->DataSet() : nullptr;
}

// Prints a data band with its header, groups and details for every row of its walk. A dataset that
// is closed or has no rows prints nothing, not even the header.
void TfrxEngine::RunDataNode(const DataNode& node) {
    // A detail query runs again for each master row: its parameters may read the master's fields.
    if (qobject_cast<TfrxDetailData*>(node.Band))
        if (auto* query = qobject_cast<TfrxCustomQuery*>(node.Band->DataSet())) query->BeforeStartReport(&FReport);
    TDataSet* ds = DataSetOf(node.Band);
    if (!ds || !ds->Active()) return;
    // A detail linked by key fields walks only its master's rows, by record number.
    const auto* detail = qobject_cast<TfrxDetailData*>(node.Band);
    // Points into FLinks or at an empty list. The entry must not be replaced during the walk; only
    // masters have Details, so no nested node runs while a linked detail is walked.
    const std::vector<int>* linked =
        detail && !detail->DetailFieldList().isEmpty() ? &LinkedRows(node, ds) : nullptr;
    int at = 0;
    const auto eof = [&] { return linked ? at >= int(linked->size()) : ds->Eof(); };
    const auto step = [&](int by) {
        if (!linked) {
            ds->MoveBy(by);
            return;
        }
        // The position is an index into the linked rows, not a record number. One step past the
        // end leaves the cursor on the last linked row, which is where the closing footers need
        // it.
        at += by;
        if (at >= 0 && at < int(linked->size())) ds->SetRecNo((*linked)[size_t(at)]);
    };
    if (linked) {
        if (linked->empty()) return;
        ds->SetRecNo(linked->front());
    } else {
        ds->First();
        if (ds->Eof()) return;
    }
    const int savedLine = FLine;
    FLine = 0;
    if (node.Header) {
        ShowBand(node.Header);
        // Registered after it is printed, so that a page break caused by the header itself does
        // not print it twice.
        if (node.Header->ReprintOnNewPage()) FReprints.append(node.Header);
    }
    const int groups = int(node.Groups.size());
    // Closes the groups from the innermost up to and including level downTo. With three groups,
    // closeGroups(1) prints footers 2 and 1 and leaves group 0 open.
    auto closeGroups = [&](int downTo) {
        // A footer that opens a new page still has its group header above it.
        for (int i = groups - 1; i >= downTo; --i) {
            if (node.Footers[i]) ShowBand(node.Footers[i]);
            FReprints.removeAll(node.Groups[i]);
        }
    };
    QVariantList current;
    bool first = true;
    while (!eof()) {
        QVariantList values;
        for (TfrxGroupHeader* group : node.Groups) {
            const auto it = FConditions.constFind(group);
            values.append(it != FConditions.constEnd() ? it->Evaluate(*this) : QVariant());
        }
        // The outermost group that has to open: 0 on the first row, the group count when nothing
        // changed. Going from (A, 1) to (B, 1) gives 0, so the inner group closes and opens again
        // although its value is the same.
        int changed = first ? 0 : groups;
        for (int i = 0; !first && i < groups; ++i)
            if (!SameGroupValue(values[i], current[i])) {
                changed = i;
                break;
            }
        if (!first && changed < groups) {
            // Footers show the group that ends: step back onto its last row.
            step(-1);
            closeGroups(changed);
            step(1);
        }
        for (int i = changed; i < groups; ++i) {
            ShowBand(node.Groups[i]);
            if (node.Groups[i]->ReprintOnNewPage()) FReprints.append(node.Groups[i]);
        }
        current = values;
        ++FLine;
        ShowBand(node.Band);
        // Accumulated after printing. If the band breaks the page, the footer of the finished page
        // must not include this row, which appears on the next one.
        Accumulate(node.Band);
        for (const auto& child : node.Details)
            RunDataNode(*child);
        step(1);
        first = false;
    }
    closeGroups(0);
    if (node.Header) FReprints.removeAll(node.Header);
    FLine = savedLine;
}

// Finds the record numbers of the detail rows that match the master's current row. A closed or
// empty master, a null in its key or an unmatched key gives an empty list. The result refers to
// stored data, and a detail query's next call replaces it.
const std::vector<int>& TfrxEngine::LinkedRows(const DataNode& node, TDataSet* detail) {
    static const std::vector<int> none;
    const auto* band = static_cast<const TfrxDetailData*>(node.Band);
    TDataSet* master = node.Master ? DataSetOf(node.Master) : nullptr;
    if (!master || !master->Active() || master->IsEmpty()) return none;
    QString key;
    if (!LinkKey(LinkFieldsOf(master, band->MasterFieldList(), band, "the master's"), key)) return none;
    // A detail query opens again for each master row: its rows are indexed each time.
    const bool ownQuery = qobject_cast<TfrxCustomQuery*>(node.Band->DataSet());
    auto it = FLinks.find(band);
    if (it == FLinks.end() || ownQuery) {
        QHash<QString, std::vector<int>> index;
        const QList<TField*> fields = LinkFieldsOf(detail, band->DetailFieldList(), band, "its");
        const TDataSet::TSilenced silenced(detail);
        QString rowKey;
        // Leaves the cursor at the end; RunDataNode then goes to the first match by record number.
        // Records 4, 5 and 6 with keys A, B and A give A the list 4, 6 and B the list 5, so rows
        // keep the dataset's order. Rows with a null key are left out.
        for (detail->First(); !detail->Eof(); detail->Next())
            if (LinkKey(fields, rowKey)) index[rowKey].push_back(detail->RecNo());
        it = FLinks.insert_or_assign(band, std::move(index)).first;
    }
    const auto rows = it->second.constFind(key);
    return rows == it->second.constEnd() ? none : *rows;
}

void TfrxEngine::Accumulate(TfrxDataBand* band) {
    for (auto& [key, acc] : FAccumulators) {
        if (acc.Source != band) continue;
        // Counted before the argument is looked at, so rows with a null value count in COUNT and
        // in the divisor of AVG: 10, null and 20 average 30 / 3 = 10.
        ++acc.Count;
        if (!acc.Definition->Argument) continue;
        const QVariant v = TfrxExpression::EvaluateNode(acc.Definition->Argument, *this);
        if (VarIsClear(v)) continue;
        acc.Sum += v.toDouble();
        if (VarIsBcd(v)) acc.Decimals = true;
        const auto decimal = VarIsBcd(v) || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                                 ? VarToBcd(v)
                                 : std::nullopt;
        // Two sums are kept side by side. The decimal one holds while each value is a decimal or
        // an integer; a single other value marks it inexact until the next reset, and SUM then
        // gives the floating-point sum.
        if (decimal && !acc.Inexact)
            acc.DecimalSum = acc.DecimalSum + *decimal;
        else
            acc.Inexact = true;
        if (VarIsClear(acc.Min) || QVariant::compare(v, acc.Min) < 0) acc.Min = v;
        if (VarIsClear(acc.Max) || QVariant::compare(v, acc.Max) > 0) acc.Max = v;
    }
}

// Chosen by the band showing the aggregate, not the one feeding it, so two footers summing the
// same data band reset independently.
void TfrxEngine::ResetAggregates(TfrxBand* container) {
    for (auto& [key, acc] : FAccumulators)
        if (acc.Container == container) acc.Reset();
}

QVariant TfrxEngine::AggregateValue(const TfrxAggregate& aggregate) {
    const auto it = FAccumulators.find(&aggregate);
    // Compile makes accumulators only for aggregates written in memo texts; for others the answer
    // is 0 rather than an error.
    if (it == FAccumulators.end()) return 0;
    const Accumulator& acc = it->second;
    if (aggregate.Function == QLatin1String("COUNT")) return acc.Count;
    // Integers alone give the floating-point sum. One decimal among them switches to the exact
    // one, which includes the integers: 2 and a decimal 0.10 give 2.10.
    if (aggregate.Function == QLatin1String("SUM"))
        return acc.Decimals && !acc.Inexact ? VarFromBcd(acc.DecimalSum) : QVariant(acc.Sum);
    if (aggregate.Function == QLatin1String("AVG")) return acc.Count ? acc.Sum / acc.Count : 0.0;
    if (aggregate.Function == QLatin1String("MIN")) return acc.Min;
    return acc.Max;
}

// A wrong dataset name or a missing connection throws, while a lack of data gives null.
QVariant TfrxEngine::FieldValue(const QString& dataSet, const QString& field) {
    TfrxDBDataset* reportDataSet = FReport.FindDataSet(dataSet);
    if (!reportDataSet)
        throw EfrxReportError(QStringLiteral("The report has no dataset named '%1'").arg(dataSet));
    TDataSet* ds = reportDataSet->DataSet();
    if (!ds)
        throw EfrxReportError(
            QStringLiteral("Report dataset '%1' is not connected to a dataset").arg(dataSet));
    // Tested before the field is looked up, so a wrong field name is reported only once the
    // dataset is open and has rows.
    if (!ds->Active() || ds->IsEmpty()) return Null();
    TField* f = ds->FindField(field);
    if (!f) throw EfrxReportError(QStringLiteral("Dataset '%1' has no field '%2'").arg(dataSet, field));
    if (f->IsNull()) return Null();
    // A time of day is kept on the zero date; it prints as the time alone.
    if (f->DataType() == TFieldType::ftTime) return f->AsDateTime().time();
    return f->AsVariant();
}

// Built-in names come first, then the report's variables, then the OnGetValue handler. A variable
// with a blank value is merely declared: the handler may supply it, and otherwise it prints as
// empty text.
QVariant TfrxEngine::NameValue(const QString& name) {
    const QString upper = name.toUpper();
    if (upper == QLatin1String("PAGE#")) return FPageNo;
    if (upper == QLatin1String("TOTALPAGES#")) return FTotalPages;
    if (upper == QLatin1String("LINE#")) return FLine;
    if (upper == QLatin1String("DATE")) return Date();
    if (upper == QLatin1String("TIME")) return Time();
    const TfrxVariable* variable = FReport.Variables().Find(name);
    if (variable && !variable->Value.trimmed().isEmpty()) {
        // Counts how deeply variables are nested. Seventeen levels evaluate and the eighteenth
        // throws, which ends a loop such as A reading B and B reading A.
        if (FEvaluating > 16)
            throw EfrxReportError(QStringLiteral("Variable %1 refers to itself").arg(variable->Name));
        // Parsed expressions are kept by capitalised name. The text is compared too, since a
        // variable may have been given a new value since it was parsed.
        auto it = FVariableExpressions.find(upper);
        if (it == FVariableExpressions.end() || it->Text() != variable->Value)
            it = FVariableExpressions.insert(upper, TfrxExpression(variable->Value));
        // A copy, because evaluating it may come back here for another variable and insert into
        // the hash, which would invalidate the iterator.
        const TfrxExpression expression = *it;
        ++FEvaluating;
        TOnExit done([this] { --FEvaluating; });
        return expression.Evaluate(*this);
    }
    QVariant value;
    if (FReport.OnGetValue) FReport.OnGetValue(name, value);
    if (value.isValid()) return value;
    if (variable) return QString();
    throw EfrxReportError(QStringLiteral("Unknown name '%1' in a report expression").arg(name));
}

// Functions registered with the report are looked up first, so one of them can replace a built-in
// of the same name.
QVariant TfrxEngine::CallFunction(const QString& name, const QVariantList& args) {
    if (const TfrxFunction* f = FReport.FindFunction(name)) return f->Call(args);
    if (name == QLatin1String("UPPERCASE")) {
        CheckArgs(name, args, 1);
        return frxValueToText(args[0]).toUpper();
    }
    if (name == QLatin1String("LOWERCASE")) {
        CheckArgs(name, args, 1);
        return frxValueToText(args[0]).toLower();
    }
    if (name == QLatin1String("TRIM")) {
        CheckArgs(name, args, 1);
        return frxValueToText(args[0]).trimmed();
    }
    if (name == QLatin1String("LENGTH")) {
        CheckArgs(name, args, 1);
        return int(frxValueToText(args[0]).size());
    }
    if (name == QLatin1String("COPY")) {
        CheckArgs(name, args, 3);
        // Positions count from 1: COPY('REPORT', 3, 2) takes two characters from index 2 and gives
        // "PO". A start below 1 acts as 1. A negative count gives empty text; passed on as -1, mid
        // would return the whole rest.
        return frxValueToText(args[0]).mid(std::max(0, args[1].toInt() - 1), std::max(0, args[2].toInt()));
    }
    if (name == QLatin1String("FORMATDATETIME")) {
        CheckArgs(name, args, 2);
        QDateTime dt = args[1].toDateTime();
        // A bare time, as FieldValue returns for time fields, has no date and does not convert to
        // a date and time, so it is put on the zero date first.
        if (args[1].typeId() == QMetaType::QTime) dt = QDateTime(QDate(1899, 12, 30), args[1].toTime());
        return FormatDateTime(frxValueToText(args[0]), dt);
    }
    throw EfrxReportError(QStringLiteral("Unknown function '%1' in a report expression").arg(name));
}

// Evaluates against the engine's current state, so fields and LINE# read the row being printed at
// the time of the call.
QVariant TfrxEngine::Calc(const QString& expression) {
    TfrxExpression parsed(expression);
    return parsed.Evaluate(*this);
}
