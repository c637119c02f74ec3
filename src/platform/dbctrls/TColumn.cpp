/*
 * Columns pass their changes up to the grid that shows them. A setter stores its value and calls
 * Changed, which picks the cheapest sufficient refresh: a full column rebuild, a title repaint or
 * a cell repaint. The collection owns the columns and holds back its own notices between
 * BeginUpdate and EndUpdate. While its state is csDefault, its content is regenerated from the
 * dataset's visible fields; the first Add discards those columns and switches to csCustomized.
 */
#include "platform/dbctrls/TColumn.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBGrid.h"

#include <QFontMetrics>

// ---- title --------------------------------------------------------------------------------------

TColumnTitle::TColumnTitle(TColumn* column) : FColumn(column) {
    FFont.OnChange = [this] { FColumn->Changed(TColumn::ctTitle); };
}

QString TColumnTitle::Caption() const {
    // The flag decides, not the text, so a caption deliberately set to an empty string stays empty
    // instead of falling back to the field's label.
    if (FCaptionSet) return FCaption;
    if (TField* field = FColumn->Field()) return field->DisplayLabel();
    return FColumn->FieldName();
}

void TColumnTitle::SetCaption(const QString& value) {
    FCaption = value;
    FCaptionSet = true;
    FColumn->Changed(TColumn::ctTitle);
}

TColor TColumnTitle::Color() const {
    return FColorSet ? FColor : FColumn->Grid()->FixedColor();
}

void TColumnTitle::SetColor(TColor value) {
    FColor = value;
    FColorSet = true;
    FColumn->Changed(TColumn::ctTitle);
}

void TColumnTitle::SetAlignment(int value) {
    FAlignment = value;
    FColumn->Changed(TColumn::ctTitle);
}

// ---- column -------------------------------------------------------------------------------------

TColumn::TColumn(TDBGrid* grid) : FGrid(grid), FTitle(this) {
    // The grid's fonts are copied, so later changes to them don't reach this column. Notices
    // raised here go nowhere, because the column is not in the collection yet and Index() gives
    // -1.
    FFont.Assign(*grid->Font());
    FTitle.Font()->Assign(*grid->TitleFont());
    FFont.OnChange = [this] { Changed(ctCells); };
}

int TColumn::Index() const {
    TDBGridColumns* columns = FGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i) == this) return i;
    return -1;
}

void TColumn::SetFieldName(const QString& value) {
    FFieldName = value;
    TDataSource* source = FGrid->DataSource();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    // A closed dataset leaves the field null but keeps the name, from which TDBGrid::LinkActive
    // finds the field again on opening.
    FField = ds && ds->Active() ? ds->FindField(value) : nullptr;
    Changed();
}

void TColumn::SetField(TField* value) {
    FField = value;
    // Passing null detaches the field and keeps the last name.
    if (value) FFieldName = value->FieldName();
    Changed();
}

int TColumn::Width() const {
    if (FWidth >= 0) return FWidth;
    const QFontMetrics metrics(FFont.ToQFont());
    const int digits = FField ? FField->DisplayWidth() : 10;
    const int title = QFontMetrics(FTitle.Font()->ToQFont()).horizontalAdvance(FTitle.Caption());
    // With a DisplayWidth of 10, a zero 7 pixels wide and a title of 50 pixels, this gives max(70,
    // 50) + 6 = 76.
    return qMax(digits * metrics.horizontalAdvance(QLatin1Char('0')), title) + 6;
}

void TColumn::SetWidth(int value) {
    FWidth = qMax(0, value);
    Changed();
}

bool TColumn::ReadOnly() const {
    return FReadOnly || (FField && FField->ReadOnly());
}

void TColumn::SetReadOnly(bool value) {
    FReadOnly = value;
    Changed(ctCells);
}

void TColumn::SetVisible(bool value) {
    FVisible = value;
    Changed();
}

void TColumn::SetColor(TColor value) {
    FColor = value;
    Changed(ctCells);
}

int TColumn::Alignment() const {
    if (FAlignment >= 0) return FAlignment;
    return FField ? FField->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(int value) {
    FAlignment = value;
    Changed(ctCells);
}

void TColumn::Changed(TChange change) {
    // A column under construction is not in the collection, so its changes must not refresh the
    // grid.
    if (Index() < 0) return;
    switch (change) {
    case ctLayout:
        FGrid->FColumns.Changed();
        break;
    case ctTitle:
        FGrid->TitlesChanged();
        break;
    case ctCells:
        FGrid->InvalidateGrid();
        break;
    }
}

// ---- collection ---------------------------------------------------------------------------------

TColumn* TDBGridColumns::Add() {
    if (FState == csDefault && !FItems.empty()) FItems.clear();
    FState = csCustomized;
    FItems.push_back(std::make_unique<TColumn>(FGrid));
    Changed();
    return FItems.back().get();
}

TColumn* TDBGridColumns::AddDefault(TField* field) {
    auto column = std::make_unique<TColumn>(FGrid);
    // The members are set directly because SetField would notify; RebuildColumns notifies once
    // after adding them all.
    column->FFieldName = field->FieldName();
    column->FField = field;
    FItems.push_back(std::move(column));
    return FItems.back().get();
}

void TDBGridColumns::Delete(int index) {
    // The index must be valid, as erase does no range check.
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TDBGridColumns::Clear() {
    FItems.clear();
    Changed();
}

void TDBGridColumns::SetState(TDBGridColumnsState value) {
    FState = value;
    if (value == csDefault) RebuildColumns();
}

void TDBGridColumns::RebuildColumns() {
    FItems.clear();
    TDataSource* source = FGrid->DataSource();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (ds && ds->Active())
        for (TField* field : ds->Fields())
            if (field->Visible()) AddDefault(field);
    FState = csDefault;
    Changed();
}

void TDBGridColumns::EndUpdate() {
    // The outermost EndUpdate sends one notice for the whole batch, and none if nothing changed. A
    // surplus call is ignored, so the count can't go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Changed();
    }
}

void TDBGridColumns::Changed() {
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    FGrid->ColumnsChanged();
}
