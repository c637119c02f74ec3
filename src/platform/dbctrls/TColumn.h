#pragma once
// The columns of a data grid: each shows one field (FieldName, resolved to Field when the dataset
// opens), with its title, width, colours, font, alignment, read-only flag and button style.
// Without declared columns the grid makes one per visible field (the columns' state is then
// csDefault and they follow the dataset's fields).

#include "platform/ui/TFont.h"
#include "platform/ui/UITypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TField;
class TDBGrid;
class TColumn;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState { csDefault, csCustomized };

/// The title of a column: its caption (the field's DisplayLabel unless set), font, colour and
/// alignment.
class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column);

    QString Caption() const;
    void SetCaption(const QString& value);
    bool CaptionAssigned() const { return FCaptionSet; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    /// The grid's FixedColor unless set.
    TColor Color() const;
    void SetColor(TColor value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);

private:
    TColumn* FColumn;
    QString FCaption;
    bool FCaptionSet = false;
    TFont FFont;
    TColor FColor = clBtnFace;
    bool FColorSet = false;
    int FAlignment = taLeftJustify;
};

class TColumn {
public:
    explicit TColumn(TDBGrid* grid);

    TDBGrid* Grid() const { return FGrid; }
    /// Position among the grid's columns.
    int Index() const;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    /// The field of the open dataset; null while closed or when the name is unknown.
    TField* Field() const { return FField; }
    void SetField(TField* value);

    TColumnTitle* Title() { return &FTitle; }
    const TColumnTitle* Title() const { return &FTitle; }
    /// Pixels; by default the field's DisplayWidth in digits of the grid's font.
    int Width() const;
    void SetWidth(int value);
    bool WidthAssigned() const { return FWidth >= 0; }
    /// Read-only itself, or over a read-only field.
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle value) { FButtonStyle = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    /// The field's alignment unless set.
    int Alignment() const;
    void SetAlignment(int value);

    /// What changed: the columns' layout (field, width, visibility), a title, or how cells look.
    enum TChange { ctLayout, ctTitle, ctCells };
    /// Tells the grid that something it shows changed.
    void Changed(TChange change = ctLayout);

private:
    friend class TDBGridColumns;
    friend class TDBGrid;
    TDBGrid* FGrid;
    QString FFieldName;
    TField* FField = nullptr;
    TColumnTitle FTitle;
    int FWidth = -1;
    bool FReadOnly = false;
    bool FVisible = true;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    TColor FColor = clWindow;
    TFont FFont;
    int FAlignment = -1;
};

/// The grid's column collection.
class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : FGrid(grid) {}

    int Count() const { return int(FItems.size()); }
    TColumn* Items(int index) const { return FItems.at(index).get(); }
    TColumn* operator[](int index) const { return Items(index); }
    /// A new column at the end; the columns become customized.
    TColumn* Add();
    void Delete(int index);
    void Clear();
    /// csCustomized once a column was added by code or the form; csDefault when the grid made them.
    TDBGridColumnsState State() const { return FState; }
    void SetState(TDBGridColumnsState value);
    /// Replaces the columns by one per visible field of the grid's dataset (default columns).
    void RebuildColumns();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

private:
    friend class TDBGrid;
    friend class TColumn;
    TColumn* AddDefault(TField* field);
    void Changed();

    TDBGrid* FGrid;
    std::vector<std::unique_ptr<TColumn>> FItems;
    TDBGridColumnsState FState = csDefault;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};
