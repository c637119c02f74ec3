/*
 * Shows a dataset as a table without keeping a copy of it: the model asks the dataset for a row's
 * record whenever a cell is read or painted. Dataset events come in through the data link and move
 * the view, while the user's moves in the view move the dataset; FSyncing is set during the former
 * so that they do not set off the latter. A record being inserted has no stored position, so
 * FInsertRow gives it a row and RowPosition maps view rows to record positions. In-place edits
 * pass from the delegate through the model into the field of the current record.
 */
#include "platform/dbctrls/TDBGrid.h"

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/DBCtrlsConsts.h"
#include "platform/rtl/OnExit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

// ---- data link ----------------------------------------------------------------------------------

class TDBGrid::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid* grid) : FGrid(grid) {}

protected:
    void ActiveChanged() override { FGrid->LinkActive(); }
    void DataSetChanged() override { FGrid->LinkDataSetChanged(); }
    void DataSetScrolled(int distance) override { FGrid->LinkScrolled(distance); }
    // A changed layout is handled like opening or closing, because both need the columns' fields
    // looked up again.
    void LayoutChanged() override { FGrid->LinkActive(); }
    void RecordChanged(TField* field) override { FGrid->LinkRecordChanged(field); }
    void EditingChanged() override { FGrid->LinkEditingChanged(); }
    void UpdateData() override { FGrid->LinkUpdateData(); }

private:
    TDBGrid* FGrid;
};

// ---- model --------------------------------------------------------------------------------------

class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(TDBGrid* grid) : FGrid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        // While Refill announces a change, the view must still be told the old number of rows,
        // although the dataset already has the new one.
        if (FRowsBefore >= 0) return FRowsBefore;
        TDataSet* ds = FGrid->FDataLink->Active() ? FGrid->FDataLink->DataSet() : nullptr;
        if (!ds) return 0;
        // The record being inserted is not in RecordCount yet: 10 stored records and a new one
        // make 11 rows.
        return ds->RecordCount() + (FGrid->FInsertRow >= 0 ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(FGrid->FVisible.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
        TColumn* column = FGrid->VisibleColumn(index.column());
        TField* field = column ? column->Field() : nullptr;
        if (!field) return QString();
        QString text;
        // ReadRow does not call the lambda for a row outside the dataset, and the text then stays
        // empty.
        FGrid->ReadRow(index.row(),
                       [&] { text = role == Qt::EditRole ? field->Text() : field->DisplayText(); });
        return text;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        TColumn* column = FGrid->VisibleColumn(index.column());
        TField* field = column ? column->Field() : nullptr;
        // The field writes to the dataset's current record, so a value meant for another row is
        // refused rather than stored in the wrong record.
        if (!field || index.row() != FGrid->Row()) return false;
        bool stored = false;
        FGrid->SafeCall([&] {
            // Unchanged text is not written, so opening an editor and leaving it again does not
            // touch the field.
            if (field->Text() != value.toString()) field->SetText(value.toString());
            // Reached only if SetText did not throw; a refused value leaves this false and the
            // caller learns that nothing was stored.
            stored = true;
        });
        return stored;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // This answers for the column alone, whatever the row. That the row must be the current
        // one is checked when the editor is created.
        if (FGrid->CanEditColumn(FGrid->VisibleColumn(index.column()))) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal) {
            TColumn* column = FGrid->VisibleColumn(section);
            if (!column) return QVariant();
            switch (role) {
            case Qt::DisplayRole:
                return column->Title()->Caption();
            case Qt::FontRole:
                return column->Title()->Font()->ToQFont();
            case Qt::ForegroundRole:
                return ColorToQColor(column->Title()->Font()->Color());
            case Qt::TextAlignmentRole:
                return int(Qt::AlignVCenter | (column->Title()->Alignment() == taRightJustify ? Qt::AlignRight
                                               : column->Title()->Alignment() == taCenter ? Qt::AlignHCenter
                                                                                          : Qt::AlignLeft));
            default:
                return QVariant();
            }
        }
        if (role != Qt::DisplayRole) return QVariant();
        // The indicator: the current record, an edited one, a new one.
        if (section != FGrid->Row()) return QString();
        TDataSet* ds = FGrid->FDataLink->DataSet();
        if (ds && ds->State() == dsInsert) return QStringLiteral("*");
        if (ds && ds->State() == dsEdit) return QStringLiteral("I");
        return QString(QChar(0x25B6));
    }
    void Reset() {
        // Nothing happens between the two calls because the rows live in the dataset; the pair
        // only makes the view drop its current cell, selection and editors and ask for everything
        // again.
        beginResetModel();
        endResetModel();
    }
    /// Other rows under the same columns: the view, which showed `before` rows, hears of the rows
    /// that came or went and that every cell changed. Its layout, current cell and selection are
    /// kept and corrected, where a reset would build them again.
    void Refill(int before) {
        // Counted before FRowsBefore is set, so this is the dataset's real number of rows.
        const int after = rowCount();
        FRowsBefore = before;
        if (after > before) {
            // Rows are announced as coming or going at the end, wherever they really did: from 5
            // to 8 rows inserts 5 to 7, from 8 to 5 removes 5 to 7. The dataChanged below then
            // corrects the contents of all of them.
            beginInsertRows(QModelIndex(), before, after - 1);
            // Qt expects the count to change between the begin and end calls, so the real count
            // takes over exactly here.
            FRowsBefore = -1;
            endInsertRows();
        } else if (after < before) {
            beginRemoveRows(QModelIndex(), after, before - 1);
            FRowsBefore = -1;
            endRemoveRows();
        }
        // With equal counts neither branch ran, and the old count would otherwise stay frozen.
        FRowsBefore = -1;
        if (after > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
    }
    /// The row's cells and the indicator are painted again. The indicator column has a fixed
    /// size, so it is repainted rather than announced as changed header data: that would lay the
    /// whole view out again and measure a couple hundred row headers on every move.
    void RowChanged(int row) {
        // The row is -1 when there is no current record; then only the indicator column is painted
        // again.
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        FGrid->View()->verticalHeader()->viewport()->update();
    }

private:
    TDBGrid* FGrid;
    int FRowsBefore = -1; // while the view hears of rows that came or went
};

// ---- view ---------------------------------------------------------------------------------------

// ---- fixed cells: titles and the indicator -------------------------------------------------------

class TDBGridHeader : public QHeaderView {
public:
    TDBGridHeader(Qt::Orientation orientation, TDBGrid* grid) : QHeaderView(orientation), FGrid(grid) {
        setSectionsClickable(orientation == Qt::Horizontal);
        setHighlightSections(false);
        // Showing or hiding a column changes the number of sections, and the kept size no longer
        // holds.
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { Forget(); });
    }

    /// Measured again only when what it measures changed (the titles, their fonts, the number of
    /// sections), not on every model reset: a detail refilled on every move of its master resets
    /// the model, after which Qt would measure every title again.
    QSize sizeHint() const override {
        // A fixed-width indicator column is all the view asks of it.
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return QSize(maximumWidth(), defaultSectionSize());
        // An invalid size, which is what a default QSize is, means not measured yet.
        if (!FHint.isValid()) FHint = QHeaderView::sizeHint();
        return FHint;
    }
    /// What it measures changed: the next ask measures again.
    void Forget() { FHint = QSize(); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        FGrid->PaintFixedCell(painter, rect, orientation(), section);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Forget();
        QHeaderView::changeEvent(event);
    }

private:
    TDBGrid* FGrid;
    mutable QSize FHint;
};

class TDBGridView : public QTableView {
public:
    explicit TDBGridView(TDBGrid* grid) : FGrid(grid) {}
    // The view's state is protected in Qt, so the grid learns through this whether an editor is
    // open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        // The grid takes its own keys first. Those it leaves, such as Down above the last row,
        // move the view's current cell, and currentChanged then moves the dataset.
        FGrid->SafeCall([&] { handled = FGrid->GridKey(event->key(), event->modifiers()); });
        if (!handled) QTableView::keyPressEvent(event);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        // The grid itself is placing the current cell to match the dataset; passing that on would
        // move the dataset a second time.
        if (FGrid->FSyncing) return;
        // The column goes first, so OnColExit and OnColEnter run while the dataset is still on the
        // old record.
        if (current.column() != previous.column())
            FGrid->SafeCall([&] { FGrid->UserColumnChanged(previous.column(), current.column()); });
        if (current.isValid() && current.row() != previous.row())
            FGrid->SafeCall([&] { FGrid->UserMovedTo(current.row()); });
    }
    // The wheel moves the dataset a record per notch, as the host's grid does; the view follows.
    void wheelEvent(QWheelEvent* event) override {
        TDataSet* ds = FGrid->FDataLink->Active() ? FGrid->FDataLink->DataSet() : nullptr;
        // A notch is 120 units, and the division drops the rest: a delta of 240 moves two records,
        // while a fine touchpad step of 40 gives 0 and is left to the view's own scrolling.
        const int notches = event->angleDelta().y() / 120;
        if (!ds || notches == 0) {
            QTableView::wheelEvent(event);
            return;
        }
        event->accept();
        FGrid->SafeCall([&] {
            // A positive delta means the wheel turned away from the user, which goes back towards
            // the first record, hence the minus.
            const int moved = ds->MoveBy(-notches);
            if (moved != 0) FGrid->SyncCurrentRow();
        });
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableView::focusOutEvent(event);
        // Leaving the grid (not for its own editor) drops a new record nobody typed into.
        if (!(FGrid->FOptions & dgCancelOnExit) || state() == QAbstractItemView::EditingState) return;
        TDataSet* ds = FGrid->FDataLink->Active() ? FGrid->FDataLink->DataSet() : nullptr;
        // Only an untouched new record is cancelled; one with typed values stays in insert state.
        if (ds && ds->State() == dsInsert && !ds->Modified()) FGrid->SafeCall([ds] { ds->Cancel(); });
    }

private:
    TDBGrid* FGrid;
};

// ---- delegate: painting and the in-place editor --------------------------------------------------

class TDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TDBGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid->Widget()), FGrid(grid) {
        QObject::connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
            // Another editor's closing must not clear the reference to the one now open.
            if (editor == FEditor) FEditor = nullptr;
        });
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus;
        FGrid->PaintCell(painter, option.rect, index.row(), index.column(), selected, focused);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        TColumn* column = FGrid->VisibleColumn(index.column());
        // Only the current record can be put into edit mode, so no other row gets an editor.
        if (!FGrid->CanEditColumn(column) || index.row() != FGrid->Row()) return nullptr;
        bool editing = false;
        // The dataset has to enter edit mode before any widget is made; when it refuses or throws,
        // editing stays false and no editor appears.
        FGrid->SafeCall([&] { editing = FGrid->FDataLink->Edit(); });
        if (!editing) return nullptr;
        auto* edit = new QLineEdit;
        edit->setFrame(false);
        TField* field = column->Field();
        if (field && field->DataType() == TFieldType::ftString && field->Size() > 0)
            edit->setMaxLength(field->Size());
        edit->setFont(column->Font()->ToQFont());
        // An ordinary column's editor is the line edit itself. An ellipsis column gets a box
        // holding a line edit and a button, and LineEditOf and EditorOf translate between the box
        // and the line edit.
        if (column->ButtonStyle() != cbsEllipsis) {
            edit->setParent(parent);
            FEditor = edit;
            return edit;
        }
        auto* box = new QWidget(parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit);
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("EllipsisButton"));
        button->setText(QStringLiteral("..."));
        // A click must not take the focus from the line edit, as the delegate closes an editor
        // that loses focus.
        button->setFocusPolicy(Qt::NoFocus);
        // The button keeps within the row: a square as high as the cell.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        button->setFixedWidth(18);
        button->setAutoRaise(false);
        layout->addWidget(button);
        // The view gives the focus to the box, and the proxy hands it on to the line edit.
        box->setFocusProxy(edit);
        QObject::connect(button, &QToolButton::clicked, FGrid,
                         [this] { FGrid->SafeCall([this] { FGrid->EditButtonClick(); }); });
        // The view filters only the widget returned to it, here the box, while the keys arrive at
        // the line edit. The cast is needed because createEditor is const.
        edit->installEventFilter(const_cast<TDBGridDelegate*>(this));
        FEditor = box;
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (QLineEdit* edit = LineEditOf(editor)) edit->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (QLineEdit* edit = LineEditOf(editor)) model->setData(index, edit->text(), Qt::EditRole);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

    /// The open in-place editor, or null.
    QWidget* Editor() const { return FEditor; }
    // Called before an editor is closed from outside the delegate, so that the event filter
    // ignores the focus events the closing causes.
    void EditorClosed() { FEditor = nullptr; }

    static QLineEdit* LineEditOf(QWidget* editor) {
        // Takes either form of editor, and gives null for a null editor or one without a line
        // edit.
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit;
        return editor ? editor->findChild<QLineEdit*>() : nullptr;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A closed editor may still hear its own focus leaving; it is no longer the view's.
        if (EditorOf(object) != FEditor) return false;
        // A key sent again below has been through the handlers already and must not go through
        // them twice.
        if (event->type() == QEvent::KeyPress && !FResending) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // The grid's own key handlers see the editor's keys first.
            Word key = TControl::VirtualKeyOf(ke->key());
            bool pass = true;
            FGrid->SafeCall([&] { pass = FGrid->KeyDown(key, TControl::ShiftStateOf(ke->modifiers())); });
            if (!pass) return true;
            if (ke->key() == Qt::Key_Escape) {
                QWidget* editor = EditorOf(object);
                // Cleared before the close is announced: the editor's focus loss then fails the
                // check at the top of this filter and cannot store the text being abandoned.
                FEditor = nullptr;
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                TDataSet* ds = FGrid->FDataLink->DataSet();
                // Escape gives up the whole record's pending changes, not just the text of this
                // cell.
                if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                    FGrid->SafeCall([ds] { ds->Cancel(); });
                return true;
            }
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                (ke->modifiers() & Qt::ControlModifier)) {
                FGrid->SafeCall([this] { FGrid->EditButtonClick(); });
                return true;
            }
            const QString text = ke->text();
            // Characters below 32, such as Backspace with 8, are editing keys and skip KeyPress
            // and the field's character check.
            if (!text.isEmpty() && text.at(0).unicode() >= 32) {
                QChar c = text.at(0);
                const QChar original = c;
                FGrid->SafeCall([&] { pass = FGrid->KeyPress(c); });
                if (!pass) return true;
                TColumn* column = FGrid->VisibleColumn(FGrid->View()->currentIndex().column());
                if (column && column->Field() && !column->Field()->IsValidChar(c)) {
                    QApplication::beep();
                    return true;
                }
                // A handler may put another character in place of the typed one, say '.' for ','.
                // The replacement is sent as a key of its own, and the typed key is swallowed.
                if (c != original) {
                    QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(c));
                    FResending = true;
                    QCoreApplication::sendEvent(object, &replaced);
                    FResending = false;
                    return true;
                }
            }
        }
        // Qt's filter commits and closes the widget it is given, and the view knows only the outer
        // one, so the box is passed in place of its line edit.
        return QStyledItemDelegate::eventFilter(EditorOf(object), event);
    }

private:
    /// The editor widget Qt knows (the box around the line edit of an ellipsis column).
    static QWidget* EditorOf(QObject* object) {
        // A line edit whose parent holds the named button stands for its box; any other widget
        // stands for itself.
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget->parentWidget() && qobject_cast<QLineEdit*>(widget) &&
            widget->parentWidget()->findChild<QToolButton*>(QStringLiteral("EllipsisButton")))
            return widget->parentWidget();
        return widget;
    }

    TDBGrid* FGrid;
    // Mutable because createEditor is const; the guarded pointer turns null by itself when Qt
    // deletes the editor.
    mutable QPointer<QWidget> FEditor;
    mutable bool FResending = false;
};

// ---- grid ---------------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* AOwner)
    : TWinControl(AOwner, NewWidget<TDBGridView>(this)), FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(this) {
    QTableView* view = View();
    // The model has no parent and is deleted in the destructor, whereas the delegate belongs to
    // the widget.
    FModel = new TDBGridModel(this);
    FDelegate = new TDBGridDelegate(this);
    view->setModel(FModel);
    view->setItemDelegate(FDelegate);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both headers are replaced before they are set up, as the settings below would be lost with
    // the old ones.
    view->setHorizontalHeader(new TDBGridHeader(Qt::Horizontal, this));
    view->setVerticalHeader(new TDBGridHeader(Qt::Vertical, this));
    QHeaderView* rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(18);
    rows->setMinimumSectionSize(12);
    // This makes the minimum and maximum widths equal, which is the condition under which the
    // header's sizeHint skips measuring.
    rows->setFixedWidth(14);
    QHeaderView* titles = view->horizontalHeader();
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setMinimumSectionSize(8);
    QObject::connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        if (TColumn* column = VisibleColumn(section); column && OnTitleClick)
            SafeCall([&] { OnTitleClick(column); });
    });
    QObject::connect(titles, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Widths applied by the grid itself are not the user's and must not be written back to the
        // columns.
        if (FSyncing) return;
        if (TColumn* column = VisibleColumn(section)) column->FWidth = size;
    });
    QObject::connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (TColumn* column = VisibleColumn(index.column()); column && OnCellClick)
            SafeCall([&] { OnCellClick(column); });
    });
    WatchWidget(view->viewport());
    WatchWidget(view->horizontalHeader()->viewport());
    WatchWidget(view->verticalHeader()->viewport());
    FTitleFont.OnChange = [this] { ApplyFixedStyle(); };
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    ApplyOptions();
    ApplyFixedStyle();
}

TDBGrid::~TDBGrid() {
    // The link is released first, while the model and view still exist, because its callbacks use
    // both.
    FDataLink->SetDataSource(nullptr);
    // The view goes with the widget; it must not call back into a half-destroyed grid.
    if (View()) View()->setModel(nullptr);
    delete FModel;
}

QTableView* TDBGrid::View() const {
    return static_cast<QTableView*>(Widget());
}
TDataLink* TDBGrid::DataLink() const {
    return FDataLink.get();
}
TDataSource* TDBGrid::DataSource() const {
    return FDataLink->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* value) {
    FDataLink->SetDataSource(value);
    // Run here directly too, so the columns are bound to the new source's fields whatever the link
    // reports by itself.
    LinkActive();
}

// Editing is dropped only when dgRowSelect is newly set; with row selection already on, the value
// is taken as given.
void TDBGrid::SetOptions(TDBGridOptions value) {
    // Row selection and editing exclude each other, as on the host.
    if ((value & dgRowSelect) && !(FOptions & dgRowSelect)) value &= ~(dgEditing | dgAlwaysShowEditor);
    FOptions = value;
    ApplyOptions();
}

void TDBGrid::ApplyOptions() {
    QTableView* view = View();
    view->horizontalHeader()->setVisible(FOptions & dgTitles);
    view->verticalHeader()->setVisible(FOptions & dgIndicator);
    view->horizontalHeader()->setSectionResizeMode((FOptions & dgColumnResize) ? QHeaderView::Interactive
                                                                               : QHeaderView::Fixed);
    view->setTabKeyNavigation(FOptions & dgTabs);
    view->setSelectionBehavior((FOptions & dgRowSelect) ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
    view->setSelectionMode((FOptions & dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
    // Without dgEditing nothing in the view opens an editor. With it, typing or the edit key does,
    // and dgAlwaysShowEditor adds a click on a cell that is already selected.
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (FOptions & dgEditing) {
        triggers = QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed;
        if (FOptions & dgAlwaysShowEditor) triggers |= QAbstractItemView::SelectedClicked;
    }
    view->setEditTriggers(triggers);
    view->viewport()->update();
}

void TDBGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    InvalidateGrid();
}

void TDBGrid::SetFixedColor(TColor value) {
    FFixedColor = value;
    ApplyFixedStyle();
}

void TDBGrid::ApplyFixedStyle() {
    // A changed font reaches the header as a FontChange event, on which it forgets its measured
    // size.
    View()->horizontalHeader()->setFont(FTitleFont.ToQFont());
    View()->horizontalHeader()->viewport()->update();
    View()->verticalHeader()->viewport()->update();
}

void TDBGrid::PaintFixedCell(QPainter* painter, const QRect& rect, Qt::Orientation orientation, int section) {
    painter->save();
    // The line colour follows the fixed colour, with its brightness divided by 1.35: 200 becomes
    // about 148.
    const QColor line = ColorToQColor(FFixedColor).darker(135);
    if (orientation == Qt::Horizontal) {
        TColumn* column = VisibleColumn(section);
        painter->fillRect(rect, ColorToQColor(column ? column->Title()->Color() : FFixedColor));
        if (column) {
            const TFont* font = column->Title()->Font();
            painter->setFont(font->ToQFont());
            painter->setPen(ColorToQColor(font->Color()));
            const int alignment = column->Title()->Alignment();
            const Qt::Alignment flags = Qt::AlignVCenter | (alignment == taRightJustify ? Qt::AlignRight
                                                            : alignment == taCenter     ? Qt::AlignHCenter
                                                                                        : Qt::AlignLeft);
            // Three pixels are kept free on either side, and a caption too long for the rest ends
            // in an ellipsis.
            const QRect text = rect.adjusted(3, 0, -3, 0);
            painter->drawText(
                text, int(flags),
                painter->fontMetrics().elidedText(column->Title()->Caption(), Qt::ElideRight, text.width()));
        }
    } else {
        painter->fillRect(rect, ColorToQColor(FFixedColor));
        // Row is -1 without a current record, so no section matches and the column stays blank.
        if (section == Row()) {
            // The indicator: a triangle on the current record, an I-beam while editing, a star
            // on a new record.
            TDataSet* ds = FDataLink->DataSet();
            const QPoint c = rect.center();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Qt::black, 1.2));
            painter->setBrush(Qt::black);
            if (ds && ds->State() == dsInsert) {
                painter->setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
                painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
            } else if (ds && ds->State() == dsEdit) {
                painter->drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
                painter->drawLine(c.x() - 2, c.y() - 5, c.x() + 2, c.y() - 5);
                painter->drawLine(c.x() - 2, c.y() + 5, c.x() + 2, c.y() + 5);
            } else {
                painter->drawPolygon(QPolygon(
                    {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
            }
        }
    }
    painter->setPen(line);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Each cell draws only its right and bottom edges, so neighbours never double a line.
    // Smoothing is off to keep the lines one pixel wide.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

void TDBGrid::InvalidateGrid() {
    if (View()) View()->viewport()->update();
}

// ---- columns ------------------------------------------------------------------------------------

TColumn* TDBGrid::VisibleColumn(int column) const {
    // FVisible maps view columns to indexes in FColumns: with the middle one of three columns
    // hidden it holds 0 and 2, so view column 1 is column 2. Callers count on null for anything
    // out of range.
    if (column < 0 || column >= FVisible.size()) return nullptr;
    return FColumns.Items(FVisible[column]);
}

int TDBGrid::VisibleIndexOf(int columnIndex) const {
    // The reverse mapping; a hidden column gives -1.
    return int(FVisible.indexOf(columnIndex));
}

void TDBGrid::ColumnsChanged() {
    ApplyColumns();
}

void TDBGrid::TitlesChanged() {
    // Forgotten before the change is announced, so that a size asked for in response is measured
    // from the new titles.
    static_cast<TDBGridHeader*>(View()->horizontalHeader())->Forget();
    if (!FVisible.isEmpty()) emit FModel->headerDataChanged(Qt::Horizontal, 0, int(FVisible.size()) - 1);
    View()->horizontalHeader()->viewport()->update();
}

void TDBGrid::ApplyColumns() {
    FVisible.clear();
    for (int i = 0; i < FColumns.Count(); ++i)
        if (FColumns.Items(i)->Visible()) FVisible << i;
    // The order matters: the model counts its columns from FVisible, the reset gives the header
    // its sections, and only then can they be sized.
    static_cast<TDBGridHeader*>(View()->horizontalHeader())->Forget();
    ResetModel();
    // Without the flag, sectionResized would store each of these sizes as if the user had dragged
    // it.
    FSyncing = true;
    for (int c = 0; c < FVisible.size(); ++c)
        View()->horizontalHeader()->resizeSection(c, VisibleColumn(c)->Width());
    FSyncing = false;
}

int TDBGrid::SelectedIndex() const {
    if (FColumns.Count() == 0) return -1;
    // The stored index may be left over from a longer set of columns: 5 with three columns left
    // reads as 2, and the stored value itself is not changed.
    return qBound(0, FSelectedIndex, FColumns.Count() - 1);
}

void TDBGrid::SetSelectedIndex(int value) {
    if (value < 0 || value >= FColumns.Count()) return;
    const int visible = VisibleIndexOf(value);
    // A hidden column has no cell to go to, so the selection stays where it is.
    if (visible < 0) return;
    const bool moved = FSelectedIndex != value;
    // OnColExit runs while SelectedIndex still names the old column, and OnColEnter once it names
    // the new one. Neither runs when the column stays the same.
    if (moved && OnColExit) OnColExit(this);
    FSelectedIndex = value;
    // Keeps currentChanged from reporting this move as the user's, which could also move the
    // dataset.
    FSyncing = true;
    const int row = qMax(0, Row());
    View()->setCurrentIndex(FModel->index(row, visible));
    FSyncing = false;
    if (moved && OnColEnter) OnColEnter(this);
}

TField* TDBGrid::SelectedField() const {
    const int index = SelectedIndex();
    return index >= 0 ? FColumns.Items(index)->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField* value) {
    // The first column showing the field is taken; without a match the selection is left alone.
    for (int i = 0; i < FColumns.Count(); ++i)
        if (FColumns.Items(i)->Field() == value) {
            SetSelectedIndex(i);
            return;
        }
}

bool TDBGrid::CanEditColumn(TColumn* column) const {
    // The column, grid, options, link, dataset and field each have a veto, and an inactive dataset
    // rules out editing. Both the model's flags and createEditor ask here.
    if (!column || !column->Field() || column->ReadOnly() || FReadOnly || !(FOptions & dgEditing))
        return false;
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    return ds && ds->CanModify() && !FDataLink->ReadOnly() && column->Field()->CanModify();
}

// ---- rows ---------------------------------------------------------------------------------------

int TDBGrid::CurrentPosition() const {
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // A new record has no stored position yet; for the others RecNo counts from 1 and positions
    // from 0.
    if (!ds || ds->State() == dsInsert) return -1;
    return ds->RecNo() - 1;
}

int TDBGrid::Row() const {
    // While inserting, the new record's own row is the current one, as CurrentPosition gives -1
    // then.
    if (FInsertRow >= 0) return FInsertRow;
    const int position = CurrentPosition();
    return position;
}

int TDBGrid::RowPosition(int row) const {
    // With a new record on row 2, rows 0 and 1 keep their positions, row 2 gives -2 and row 3
    // gives position 2. The -2 marks the new record and cannot be confused with the -1 for no
    // position.
    if (FInsertRow < 0) return row;
    if (row == FInsertRow) return -2;
    return row > FInsertRow ? row - 1 : row;
}

void TDBGrid::ReadRow(int row, const std::function<void()>& read) const {
    TDataSet* ds = FDataLink->DataSet();
    const int position = RowPosition(row);
    // The current record is read as it stands (an unposted edit shows); the others as stored.
    const bool current = position == -2 || (position == CurrentPosition() && ds->State() == dsEdit);
    // The callback runs at most once, and not at all for a row outside the dataset, so callers
    // prepare their result beforehand.
    if (current)
        read();
    else if (position >= 0 && position < ds->RecordCount())
        ds->ReadRecord(position, read);
}

void TDBGrid::ResetModel() {
    // The reset takes away the view's current cell, which must not count as a move by the user;
    // SyncCurrentRow then puts it back.
    FSyncing = true;
    FModel->Reset();
    FSyncing = false;
    SyncCurrentRow();
}

void TDBGrid::SyncCurrentRow() {
    const int row = Row();
    // Remembered because an insert makes the dataset's position unavailable, while
    // LinkEditingChanged still needs the row the user was on.
    FCurrentRow = row;
    FSyncing = true;
    if (row >= 0 && !FVisible.isEmpty()) {
        // A hidden selected column gives -1, and the first visible one is used instead.
        const int column = qMax(0, VisibleIndexOf(SelectedIndex()));
        const QModelIndex index = FModel->index(row, column);
        // A multi-selection stays as the user made it while the dataset moves.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (FOptions & dgMultiSelect)
            flags = QItemSelectionModel::NoUpdate;
        else if (FOptions & dgRowSelect)
            flags |= QItemSelectionModel::Rows;
        View()->selectionModel()->setCurrentIndex(index, flags);
        View()->scrollTo(index);
    }
    FSyncing = false;
    // This covers the row arrived at and the indicator column; the viewport update below also
    // repaints the row that was left.
    FModel->RowChanged(row);
    View()->viewport()->update();
}

void TDBGrid::LinkActive() {
    // The insert row belonged to the previous state of the dataset and would shift every row of
    // the new one.
    FInsertRow = -1;
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // Default columns are made from the dataset's fields, so they are built anew instead of being
    // bound.
    if (FColumns.State() == csDefault) {
        FColumns.RebuildColumns(); // tells ColumnsChanged
        return;
    }
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumn* column = FColumns.Items(i);
        // Defined columns outlive a closed dataset. Their fields are looked up by name each time,
        // and a name not found leaves a column with empty cells.
        column->FField = ds ? ds->FindField(column->FieldName()) : nullptr;
    }
    ApplyColumns();
}

void TDBGrid::LinkEditingChanged() {
    TDataSet* ds = FDataLink->DataSet();
    if (ds && ds->State() == dsInsert) {
        // Only the first notice of an insert picks the row; later ones keep it, so the new record
        // does not jump about.
        if (FInsertRow < 0) {
            // A new record goes before the current one, or at the end when the grid appended it.
            const int count = ds->RecordCount();
            // With 10 records and row 3 current, an insert takes row 3 and the old record moves
            // down to row 4, while an append takes row 10. A remembered row of -1 is raised to 0.
            FInsertRow = FPendingAppend || count == 0 ? count : qBound(0, FCurrentRow, count);
        }
    } else {
        FInsertRow = -1;
    }
    // The request counts for one append only and must not affect a later insert.
    FPendingAppend = false;
    ResetModel();
}

void TDBGrid::LinkDataSetChanged() {
    TDataSet* ds = FDataLink->DataSet();
    if (!ds || ds->State() != dsInsert) FInsertRow = -1;
    // An open editor and a selection of the user's are left by a reset, as the rows they were on
    // may be gone; otherwise the view keeps what it built (a detail's rows change on every move
    // of its master).
    if (FInsertRow >= 0 || EditorMode() || (FOptions & dgMultiSelect)) {
        ResetModel();
        return;
    }
    FSyncing = true;
    // The header's section count is the number of rows the view last heard of; the model's own
    // count already follows the dataset.
    FModel->Refill(View()->verticalHeader()->count());
    FSyncing = false;
    SyncCurrentRow();
}

void TDBGrid::LinkScrolled(int distance) {
    // The view follows first, so Scrolled runs with the current cell already on the new record.
    SyncCurrentRow();
    Scrolled(distance);
}

void TDBGrid::Scrolled(int) {}

void TDBGrid::LinkRecordChanged(TField*) {
    // Any field's change repaints the whole current row, as other cells may be drawn from the same
    // record.
    FModel->RowChanged(Row());
    View()->viewport()->update();
}

void TDBGrid::LinkUpdateData() {
    // A pending in-place edit goes into the field before the record is posted.
    if (QWidget* editor = FDelegate->Editor(); editor && EditorMode())
        FDelegate->setModelData(editor, FModel, View()->currentIndex());
}

void TDBGrid::UserMovedTo(int row) {
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    if (!ds) return;
    // Worked out before the pending record is posted or given up, since FInsertRow is cleared by
    // that and the row could no longer be translated.
    int target = RowPosition(row);
    if (target == -2) return;
    // Runs on every way out, an exception included: if the pending record cannot be posted, the
    // view returns to the row the dataset is still on.
    TOnExit sync([this] { SyncCurrentRow(); });
    if (ds->State() == dsEdit || ds->State() == dsInsert) {
        const int before = ds->RecordCount();
        ds->CheckBrowseMode();
        // A posted new record shifts the rows after it.
        if (ds->RecordCount() > before && ds->RecNo() - 1 <= target) ++target;
    }
    const int current = ds->RecNo() - 1;
    if (target != current) ds->MoveBy(target - current);
}

void TDBGrid::UserColumnChanged(int, int current) {
    if (current < 0 || current >= FVisible.size()) return;
    const int index = FVisible[current];
    // The column is already the selected one, so its exit and enter handlers do not run again.
    if (index == FSelectedIndex) return;
    if (OnColExit) OnColExit(this);
    FSelectedIndex = index;
    if (OnColEnter) OnColEnter(this);
}

QList<QByteArray> TDBGrid::SelectedRows() const {
    QList<QByteArray> marks;
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    if (!ds || !(FOptions & dgMultiSelect)) return marks;
    QList<int> rows;
    // The selection lists cells, so a row comes up once for each of its selected columns and is
    // taken only once.
    for (const QModelIndex& index : View()->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row())) rows << index.row();
    std::sort(rows.begin(), rows.end());
    const TBookmark here = ds->GetBookmark();
    // Walking through the records would otherwise drag the view, and any other control on the
    // dataset, along with it.
    const auto quiet = ds->DisabledControls();
    // Declared after the disabling, so it is destroyed before it: the dataset is back on its
    // record by the time the controls are told of anything.
    TOnExit back([&] {
        if (!here.isEmpty()) ds->GotoBookmark(here);
    });
    for (int row : rows) {
        const int position = RowPosition(row);
        // A new record gives -2 and is left out, as it is not stored yet.
        if (position < 0) continue;
        ds->SetRecNo(position + 1);
        marks << ds->GetBookmark();
    }
    return marks;
}

bool TDBGrid::EditorMode() const {
    return static_cast<TDBGridView*>(View())->Editing();
}

void TDBGrid::SetEditorMode(bool value) {
    const QModelIndex index = View()->currentIndex();
    if (value && !EditorMode() && index.isValid())
        View()->edit(index);
    else if (!value && EditorMode())
        if (QWidget* editor = FDelegate->Editor()) {
            // Closing this way keeps the text. It is stored first, then the editor is forgotten so
            // that losing focus does not store it again, and last the view is told to close it.
            FDelegate->setModelData(editor, FModel, index);
            FDelegate->EditorClosed();
            emit FDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
}

void TDBGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

bool TDBGrid::GridKey(int key, Qt::KeyboardModifiers modifiers) {
    // Tab moves between the columns; Ctrl+Tab leaves the grid for the next control.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier)) {
        const bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        if (QWidget* next = NextTabStop(View(), forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    if (!ds) return false;
    // This concerns whole records, so no column is asked: a read-only column does not stop an
    // insert or a delete.
    const bool editable = (FOptions & dgEditing) && !FReadOnly && ds->CanModify() && !FDataLink->ReadOnly();
    switch (key) {
    case Qt::Key_Down:
        if (Row() == FModel->rowCount() - 1 && editable) {
            // Down on a new record nobody has changed does nothing, so holding the key does not
            // pile up empty records.
            if (ds->State() == dsInsert && !ds->Modified()) return true;
            // Set before Append, because LinkEditingChanged reads it to place the new row at the
            // end.
            FPendingAppend = true;
            ds->Append();
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (!editable) return false;
        ds->Insert();
        return true;
    case Qt::Key_Delete:
        // Plain Delete is left to the view; only Ctrl+Delete removes a record.
        if (!(modifiers & Qt::ControlModifier) || !editable || ds->IsEmpty()) return false;
        if (!(FOptions & dgConfirmDelete) ||
            MessageDlg(SDeleteRecordQuestion, mtConfirmation, mbOKCancel) != mrCancel)
            ds->Delete();
        // The key counts as used even when the question is cancelled, so the view does not act on
        // it.
        return true;
    case Qt::Key_Escape:
        if (ds->State() == dsEdit || ds->State() == dsInsert) {
            ds->Cancel();
            return true;
        }
        // With nothing to cancel, Escape is passed on to the view.
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers & Qt::ControlModifier) {
            EditButtonClick();
            return true;
        }
        if ((FOptions & dgEditing) && !EditorMode()) {
            SetEditorMode(true);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- drawing ------------------------------------------------------------------------------------

QRect TDBGrid::CellRect(int column, int row) const {
    // The rectangle is in viewport coordinates, so the titles and the indicator are not part of
    // the offset.
    return View()->visualRect(FModel->index(row, column));
}

QPoint TDBGrid::MouseCoord(int X, int Y) const {
    QTableView* view = View();
    const QPoint viewport = view->viewport()->mapFrom(view, QPoint(X, Y));
    // Fixed cells count as column 0 and row 0: with both shown, the first data cell is (1, 1), and
    // without titles it is (1, 0).
    const int indicator = (FOptions & dgIndicator) ? 1 : 0;
    const int titles = (FOptions & dgTitles) ? 1 : 0;
    int col = -1;
    // X is measured from the widget's outer edge, so the frame is added: an indicator of 14 and a
    // frame of 1 make X from 0 to 14 column 0.
    if (indicator && X < view->verticalHeader()->width() + view->frameWidth())
        col = 0;
    else if (const int c = view->columnAt(viewport.x()); c >= 0)
        col = c + indicator;
    int row = -1;
    if (titles && Y < view->horizontalHeader()->height() + view->frameWidth())
        row = 0;
    else if (const int r = view->rowAt(viewport.y()); r >= 0)
        row = r + titles;
    // A point beyond the last column or row gives (-1, -1), even if the other coordinate was
    // found.
    if (col < 0 || row < 0) return QPoint(-1, -1);
    return QPoint(col, row);
}

void TDBGrid::PaintCell(QPainter* painter, const QRect& rect, int row, int column, bool selected,
                        bool focused) {
    TColumn* col = VisibleColumn(column);
    if (!col || rect.isEmpty()) return;
    // The cell is drawn into an image of its own, so a drawing handler cannot paint over its
    // neighbours. A new image has undefined pixels, so with default drawing off the handler has to
    // fill it.
    QImage image(rect.size(), QImage::Format_RGB32);
    TCanvas canvas(&image);
    // An open editor holds the focus in place of the view, yet the grid still counts as focused.
    const bool gridFocused = View()->hasFocus() || EditorMode();
    const bool showSelected = selected && (gridFocused || (FOptions & dgAlwaysShowSelection));
    TGridDrawState state = 0;
    if (showSelected) state |= gdSelected;
    if (focused && gridFocused) state |= gdFocused;
    canvas.Font.Assign(*col->Font());
    canvas.Brush.Color = col->Color();
    if (showSelected) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.SetColor(clHighlightText);
    }
    const int position = RowPosition(row);
    // These three are valid only during the drawing below. The canvas is a local, so the pointer
    // must be cleared before it goes.
    FCanvas = &canvas;
    FDrawingRecNo = position >= 0 ? position + 1 : -1;
    FDrawingCurrent = row == Row();
    const QRect local(0, 0, rect.width(), rect.height());
    // Drawing happens inside ReadRow because the field gives this row's values only for as long as
    // the callback runs.
    SafeCall([&] { ReadRow(row, [&] { DrawColumnCell(local, FVisible[column], col, state); }); });
    FCanvas = nullptr;
    FDrawingRecNo = -1;
    FDrawingCurrent = false;
    painter->drawImage(rect.topLeft(), image);
    const QColor line = ColorToQColor(clSilver);
    painter->setPen(line);
    if (FOptions & dgColLines) painter->drawLine(rect.topRight(), rect.bottomRight());
    if (FOptions & dgRowLines) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if ((state & gdFocused) && !(FOptions & dgRowSelect)) {
        QPen pen(ColorToQColor(clHighlightText));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        // A rectangle drawn with a one-pixel pen covers one pixel more than its size, so it is
        // made one smaller to stay inside the cell.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TDBGrid::DrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
    // The default drawing comes first, and the handler then paints over it.
    if (FDefaultDrawing) DefaultDrawColumnCell(Rect, DataCol, Column, State);
    if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TDBGrid::DefaultDrawColumnCell(const QRect& Rect, int, TColumn* Column, TGridDrawState) {
    // There is a canvas only while PaintCell is drawing; a call at any other time does nothing.
    if (!FCanvas) return;
    // Filled before the field is looked at, so a column without a field still gets its background.
    FCanvas->FillRect(Rect);
    TField* field = Column ? Column->Field() : nullptr;
    if (!field) return;
    const QString text = field->DisplayText();
    const int width = FCanvas->TextWidth(text);
    const int height = FCanvas->TextHeight(text);
    int x = Rect.left() + 2;
    if (Column->Alignment() == taRightJustify)
        x = Rect.right() - 2 - width;
    else if (Column->Alignment() == taCenter)
        x = Rect.left() + (Rect.width() - width) / 2;
    // The brush setting is changed for the text alone and put back, as a handler may go on drawing
    // with the same canvas.
    const bool clear = FCanvas->Brush.Clear;
    FCanvas->Brush.Clear = true;
    FCanvas->TextOut(x, Rect.top() + (Rect.height() - height) / 2, text);
    FCanvas->Brush.Clear = clear;
}
