// The data grid over a client dataset: rows and columns, the current row in both directions,
// editing through the grid, keys, the ellipsis button, owner drawing and a large dataset.

#include "DbCtrlsTestUtil.h"

#include "platform/dbctrls/TDBGrid.h"
#include "platform/ui/Graphics.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

// Drives a real TDBGrid over the inherited client dataset and checks that grid, Qt view and
// dataset stay in step. SetUp hooks the grid to the data source and shows the form; a test then
// acts either on the dataset (cds) or on the view through simulated keys, clicks and wheel turns,
// and reads the result on the other side. The helpers read what the view's model displays and type
// into cells through the in-place editor. The starting data is three records, Ana, Beto and Carla,
// with the fields ID, NAME, ACTIVO and TIPO as columns 0 to 3.
class DBGridTest : public DbCtrlsTest {
protected:
    void SetUp() override {
        DbCtrlsTest::SetUp();
        grid = new TDBGrid(form.get());
        grid->SetName(QStringLiteral("DBGrid1"));
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 460, 200);
        grid->SetDataSource(dts);
        form->Show();
        // Lets the show and layout events run before a test begins. Editor() relies on
        // isVisible(), and the painting and coordinate tests need real sizes, so the form has to
        // be on screen by now.
        QApplication::processEvents();
    }

    QAbstractItemModel* Model() const { return grid->View()->model(); }
    QString Cell(int row, int column) const { return Model()->index(row, column).data().toString(); }
    QWidget* View() const { return grid->View(); }
    /// Makes (row, column) the grid's current cell as a user's click would.
    void ClickCell(int row, int column) const { grid->View()->setCurrentIndex(Model()->index(row, column)); }
    /// The open in-place editor (a closed one waits hidden for its deletion).
    QLineEdit* Editor() const {
        for (QLineEdit* edit : grid->View()->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    QString Title(int column) const { return Model()->headerData(column, Qt::Horizontal).toString(); }
    /// Types into the current cell: the first key opens the editor (its text selected, as on the
    /// host), the others go to the editor.
    void TypeInGrid(const QString& text) const {
        // "Al" goes in as "A" to the view, which opens the editor, then "l" to that editor. If the
        // first key opens none, the rest of the text is dropped. No Enter is sent, so the text
        // stays uncommitted in the editor.
        TypeInto(View(), text.left(1));
        if (text.size() > 1 && Editor()) TypeInto(Editor(), text.mid(1));
    }
    /// Enter in the editor; the view commits the editor's text from its event loop.
    void Enter() const {
        // Needs an open editor, because the result of Editor() is passed on unchecked. Without the
        // processEvents() that follows, the field would still hold its old value when the test
        // reads it.
        PressKey(Editor(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::processEvents();
    }
    // Objects released with deleteLater() wait for an event loop that a test body does not return
    // to, so their deletion is delivered by hand. Afterwards a search of the viewport's children
    // no longer meets old editors or their buttons.
    void DropClosedEditors() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TDBGrid* grid = nullptr;
};

TEST_F(DBGridTest, DefaultColumnsAreTheVisibleFields) {
    ASSERT_EQ(grid->Columns()->Count(), 4);
    EXPECT_EQ(grid->Columns()->State(), csDefault);
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Beto"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("3"));
    EXPECT_EQ(Title(1), QStringLiteral("NAME"));

    // Labels, widths and visibility of the fields shape the default columns.
    cds->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Nombre"));
    cds->FieldByName(QStringLiteral("ACTIVO"))->SetVisible(false);
    cds->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(30);
    // The changes to the fields are checked after an explicit rebuild. With ACTIVO hidden three
    // columns remain, and TIPO moves from column 3 to column 2.
    grid->Columns()->RebuildColumns();
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_EQ(Title(1), QStringLiteral("Nombre"));
    EXPECT_EQ(grid->Columns()->Items(2)->FieldName(), QStringLiteral("TIPO"));
    EXPECT_GT(grid->Columns()->Items(1)->Width(), grid->Columns()->Items(2)->Width() * 2);
    EXPECT_EQ(grid->View()->horizontalHeader()->sectionSize(1), grid->Columns()->Items(1)->Width());

    // Declared columns replace the default ones.
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(QStringLiteral("NAME"));
    column->Title()->SetCaption(QStringLiteral("Empleado"));
    column->SetWidth(90);
    // One Add() is enough to leave csDefault: the three default columns go and the model has a
    // single column. NAME is therefore model column 0 from here on, where it was column 1 before.
    EXPECT_EQ(grid->Columns()->State(), csCustomized);
    ASSERT_EQ(Model()->columnCount(), 1);
    EXPECT_EQ(Title(0), QStringLiteral("Empleado"));
    EXPECT_EQ(grid->View()->horizontalHeader()->sectionSize(0), 90);
    EXPECT_EQ(Cell(2, 0), QStringLiteral("Carla"));
    // They keep their field names while the grid has no data.
    grid->SetDataSource(nullptr);
    // Without a source the column stays but its Field() is null. Setting the source again finds
    // the field by the stored name, so the declaration survives the round trip.
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_EQ(column->Field(), nullptr);
    grid->SetDataSource(dts);
    EXPECT_EQ(column->Field(), cds->FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Ana"));
}

TEST_F(DBGridTest, CurrentRowFollowsTheDatasetBothWays) {
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    cds->Last();
    // No events are processed after Last(), so the view has to follow the dataset within the call
    // itself.
    EXPECT_EQ(grid->View()->currentIndex().row(), 2);
    EXPECT_EQ(grid->Row(), 2);

    ClickCell(1, 1);
    // RecNo counts from 1 and view rows from 0, so a click on row 1 makes record 2 current.
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(grid->SelectedField(), cds->FieldByName(QStringLiteral("NAME")));
    PressKey(View(), Qt::Key_Up);
    EXPECT_EQ(cds->RecNo(), 1);
    PressKey(View(), Qt::Key_Down);
    PressKey(View(), Qt::Key_Down);
    EXPECT_EQ(cds->RecNo(), 3);

    // The wheel moves the dataset a record per notch.
    auto wheel = [&](int delta) {
        const QPointF at(10, 10);
        // The event goes to the viewport, where a Qt item view receives its wheel input. The delta
        // is passed as the angle delta, in which 120 is one notch and a positive value turns
        // upwards.
        QWheelEvent event(at, grid->View()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->View()->viewport(), &event);
    };
    wheel(120);
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_EQ(grid->View()->currentIndex().row(), 1);
    // Two notches down from record 2: the first reaches record 3, and the second has no record
    // left to go to, so RecNo stays at 3.
    wheel(-240);
    EXPECT_EQ(cds->RecNo(), 3);

    // Reading rows to paint them never moves the dataset.
    int scrolls = 0;
    // Set only after the moves above, so the counter sees nothing but the reads that follow.
    cds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    // grab() renders the viewport at once, which makes the grid fetch the cells of all visible
    // rows without waiting for a paint event.
    grid->View()->viewport()->grab();
    for (int r = 0; r < 3; ++r)
        (void)Cell(r, 1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(cds->RecNo(), 3);
}

TEST_F(DBGridTest, RowsReplacedInPlaceShowWithTheColumnsAsTheUserLeftThem) {
    // Stands for the user dragging a column border. The width has to reach the TColumn as well as
    // the header, and both must still say 150 after the rows are replaced.
    grid->View()->horizontalHeader()->resizeSection(1, 150);
    // Starts from the last row, so that the return to row 0 after SetData() is a real change and
    // not just the position the grid already had.
    cds->Last();
    TDataPacketData rows = cds->Data();
    // Only the rows of the packet are replaced. The field definitions stay as they were, which is
    // the case where the grid may keep its columns and their widths.
    rows.Rows = {{7, QStringLiteral("Dora"), true, QStringLiteral("S")},
                 {8, QStringLiteral("Elsa"), false, QStringLiteral("N")}};
    cds->SetData(rows);
    EXPECT_EQ(Model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Dora"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("8"));
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), 150);
    EXPECT_EQ(grid->View()->horizontalHeader()->sectionSize(1), 150);
    // Compares the whole selection, not just the current cell: an index left over from the three
    // old rows would show up as an extra entry.
    EXPECT_EQ(grid->View()->selectionModel()->selectedIndexes(), (QModelIndexList{Model()->index(0, 0)}));
    EXPECT_EQ(grid->View()->verticalHeader()->count(), 2);
    // More rows than before, the cursor on the last one.
    rows.Rows << QVariantList{9, QStringLiteral("Fany"), true, QStringLiteral("S")}
              << QVariantList{10, QStringLiteral("Gina"), true, QStringLiteral("X")};
    cds->SetData(rows);
    cds->Last();
    EXPECT_EQ(Model()->rowCount(), 4);
    EXPECT_EQ(grid->View()->verticalHeader()->count(), 4);
    EXPECT_EQ(Cell(3, 1), QStringLiteral("Gina"));
    EXPECT_EQ(grid->View()->currentIndex().row(), 3);
    EXPECT_EQ(grid->View()->selectionModel()->selectedIndexes(), (QModelIndexList{Model()->index(3, 0)}));
    // None at all.
    cds->SetData(TDataPacketData{rows.Fields, {}});
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_EQ(grid->View()->verticalHeader()->count(), 0);
    EXPECT_TRUE(grid->View()->selectionModel()->selectedIndexes().isEmpty());
    // Going from no rows back to four checks that the grid finds a current row again after it had
    // none to select.
    cds->SetData(rows);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Dora"));
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);

    // A title is measured again when its font grows, whatever the model went through.
    const int before = grid->View()->horizontalHeader()->height();
    TFont* title = grid->Columns()->Items(0)->Title()->Font();
    // The font grows before the data is set again, so the new title height has to survive the
    // model's reload. The header is compared with its own earlier height, since the exact pixels
    // depend on the font.
    title->SetSize(title->Size() * 3);
    cds->SetData(rows);
    QApplication::processEvents();
    EXPECT_GT(grid->View()->horizontalHeader()->height(), before);
}

TEST_F(DBGridTest, TypingEditsLeavingTheRowPostsEscapeCancels) {
    ClickCell(0, 1);
    TypeInGrid(QStringLiteral("Al"));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(Editor()->text(), QStringLiteral("Al")); // the first key replaced the cell's text
    TypeInto(Editor(), QStringLiteral("ma"));
    Enter();
    EXPECT_EQ(Name(), QStringLiteral("Alma"));
    EXPECT_EQ(cds->State(), dsEdit); // the record is posted when the row is left
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Alma"));

    // Leaving the row is what posts: the state returns to dsBrowse and the cursor reaches record
    // 2. The change count of 1 below shows that the typed name was logged as a single change.
    PressKey(View(), Qt::Key_Down);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecNo(), 2);
    cds->First();
    EXPECT_EQ(Name(), QStringLiteral("Alma"));
    EXPECT_EQ(cds->ChangeCount(), 1);

    // Escape in the editor drops the edit and the dataset's edit mode.
    ClickCell(1, 1);
    TypeInto(View(), QStringLiteral("Z"));
    ASSERT_NE(Editor(), nullptr);
    PressKey(Editor(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(Name(), QStringLiteral("Beto"));

    // A post from elsewhere takes the editor's text along.
    TypeInGrid(QStringLiteral("Bruno"));
    cds->Post();
    EXPECT_EQ(Name(), QStringLiteral("Bruno"));

    // A read-only column (or grid) opens no editor and leaves the dataset alone.
    grid->Columns()->Items(1)->SetReadOnly(true);
    // Removes editors that were already closed, so that the check for no editor below concerns
    // only the key typed next.
    DropClosedEditors();
    TypeInto(View(), QStringLiteral("q"));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Name(), QStringLiteral("Bruno"));
}

TEST_F(DBGridTest, KeysAppendInsertAndDeleteWithTheQuestion) {
    ClickCell(2, 1);
    PressKey(View(), Qt::Key_Down); // past the last row: a new record at the end
    EXPECT_EQ(cds->State(), dsInsert);
    EXPECT_EQ(Model()->rowCount(), 4);
    EXPECT_EQ(grid->Row(), 3);
    TypeInGrid(QStringLiteral("Dora"));
    Enter();
    // Changing the column keeps the new record in dsInsert. NAME and ID are thus typed into the
    // same record, and it is posted only when the Up key leaves the row.
    grid->SetSelectedIndex(0);
    TypeInGrid(QStringLiteral("4"));
    Enter();
    PressKey(View(), Qt::Key_Up);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), 4);
    EXPECT_EQ(cds->RecNo(), 3);
    cds->Last();
    EXPECT_EQ(Name(), QStringLiteral("Dora"));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("Dora"));

    // Insert puts a new row before the current one; moving off an untouched one drops it.
    ClickCell(1, 1);
    PressKey(View(), Qt::Key_Insert);
    EXPECT_EQ(cds->State(), dsInsert);
    // The unposted record takes row 1 and pushes Beto down to row 2, so the model counts the
    // record being inserted as a row of its own.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(Cell(1, 1), QString());
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Beto"));
    PressKey(View(), Qt::Key_Down);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), 4);

    // Ctrl+Delete asks "¿Borrar registro?" (dgConfirmDelete); Cancel keeps the record.
    ClickCell(0, 1);
    // The answer has to be prepared before the key is pressed, because the question is asked and
    // answered inside PressKey(). After Cancel the cursor is still on row 0, so the second
    // Ctrl+Delete needs no new click.
    driver.AnswerMessage(mrCancel);
    PressKey(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds->RecordCount(), 4);
    driver.AnswerMessage(mrOk);
    PressKey(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds->RecordCount(), 3);
    EXPECT_EQ(driver.Messages(),
              (QStringList{QStringLiteral("¿Borrar registro?"), QStringLiteral("¿Borrar registro?")}));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Beto"));
    EXPECT_EQ(Model()->rowCount(), 3);
}

TEST_F(DBGridTest, EllipsisButtonRaisesOnEditButtonClick) {
    TColumn* id = grid->Columns()->Add();
    id->SetFieldName(QStringLiteral("ID"));
    TColumn* name = grid->Columns()->Add();
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetButtonStyle(cbsEllipsis);
    QStringList clicks;
    grid->OnEditButtonClick = [&](TComponent* sender) {
        // Records the field and the record at the moment of the click: "NAME@2" proves that both
        // the selected column and the dataset's cursor are right while the handler runs.
        clicks << static_cast<TDBGrid*>(sender)->SelectedField()->FieldName() + QLatin1Char('@') +
                      QString::number(cds->RecNo());
    };
    ClickCell(1, 1);
    // The button is looked up among the viewport's children once the editor is open, so editor
    // mode has to come first.
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    auto* button = grid->View()->viewport()->findChild<QToolButton*>(QStringLiteral("EllipsisButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(clicks, QStringList{QStringLiteral("NAME@2")});
    // Ctrl+Enter in the editor does the same.
    PressKey(Editor(), Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    EXPECT_EQ(clicks.size(), 2);
    // A column without the button shows none.
    PressKey(Editor(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    // findChild() also returns hidden widgets. Without this the button of the closed NAME editor
    // could still be found, and the final check on the ID column would fail for the wrong reason.
    DropClosedEditors();
    ClickCell(1, 0);
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->View()->viewport()->findChild<QToolButton*>(QStringLiteral("EllipsisButton")), nullptr);
}

TEST_F(DBGridTest, OwnerDrawSeesEachRowsRecord) {
    struct Drawn {
        QString text;
        int recNo;
        bool current;
        bool selected;
    };
    QList<Drawn> drawn;
    grid->OnDrawColumnCell = [&](TComponent*, const QRect& rect, int, TColumn* column, TGridDrawState state) {
        // The handler runs for each painted cell; keeping only NAME leaves one entry per row,
        // hence the three expected below.
        if (column->FieldName() != QStringLiteral("NAME")) return;
        // column->Field() gives the value of the row being painted, although the dataset itself
        // rests on the last record. DrawingRecNo() and DrawingCurrentRow() likewise speak of the
        // painted row.
        drawn << Drawn{column->Field()->AsString(), grid->DrawingRecNo(), grid->DrawingCurrentRow(),
                       bool(state & gdSelected)};
        if (column->Field()->AsString() == QStringLiteral("Beto")) {
            grid->Canvas()->Brush.Color = clRed;
            grid->Canvas()->FillRect(rect);
        }
    };
    // The selection must be drawn whether or not the grid has the focus, and NAME must be the
    // selected column. Otherwise gdSelected would not appear in the one column that the handler
    // records.
    grid->SetOptions(grid->Options() | dgAlwaysShowSelection);
    grid->SetSelectedIndex(1);
    cds->Last();
    const QImage shot = grid->View()->viewport()->grab().toImage();
    ASSERT_EQ(drawn.size(), 3);
    // Sorted by record number so that the checks below do not depend on the order in which the
    // view paints its rows.
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.recNo < b.recNo; });
    EXPECT_EQ(drawn[0].text, QStringLiteral("Ana"));
    EXPECT_EQ(drawn[1].text, QStringLiteral("Beto"));
    EXPECT_EQ(drawn[2].text, QStringLiteral("Carla"));
    EXPECT_EQ(drawn[1].recNo, 2);
    EXPECT_FALSE(drawn[0].current);
    EXPECT_FALSE(drawn[0].selected);
    EXPECT_TRUE(drawn[2].current);
    EXPECT_TRUE(drawn[2].selected); // the current cell
    // What the handler drew is what the grid shows.
    const QRect beto = grid->CellRect(1, 1);
    EXPECT_EQ(QColorToColor(shot.pixelColor(beto.center())), clRed);
    EXPECT_NE(QColorToColor(shot.pixelColor(grid->CellRect(1, 0).center())), clRed);
}

TEST_F(DBGridTest, TitlesPaintInTheirColourOrTheFixedColour) {
    grid->SetFixedColor(clSilver);
    grid->Columns()->Items(1)->Title()->SetColor(clYellow);
    // A title without a colour of its own reports the grid's fixed colour, so column 0 follows
    // SetFixedColor() while column 1 keeps its yellow.
    EXPECT_EQ(grid->Columns()->Items(0)->Title()->Color(), clSilver);
    QHeaderView* titles = grid->View()->horizontalHeader();
    const QImage shot = titles->viewport()->grab().toImage();
    auto colourAt = [&](int section) {
        // Samples two pixels in from the section's left edge and from the top, close to the
        // corner, to read the background and not the caption. The position is relative to the
        // header's viewport, the same widget that was grabbed.
        return QColorToColor(shot.pixelColor(titles->sectionViewportPosition(section) + 2, 2));
    };
    EXPECT_EQ(colourAt(1), clYellow);
    EXPECT_EQ(colourAt(0), clSilver);
    EXPECT_EQ(colourAt(2), clSilver);
}

TEST_F(DBGridTest, KeyAndMouseHandlersOfTheForm) {
    // A form's OnKeyDown that drops the down arrow keeps the grid from appending.
    grid->OnKeyDown = [](TComponent*, Word& key, TShiftState) {
        // The key is passed by reference, and setting it to 0 swallows it before the grid acts. On
        // the last row Down would otherwise append a record and give a fourth row; Up is left
        // alone and still moves to record 2.
        if (key == VK_DOWN) key = 0;
    };
    ClickCell(2, 1);
    PressKey(View(), Qt::Key_Down);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(Model()->rowCount(), 3);
    PressKey(View(), Qt::Key_Up);
    EXPECT_EQ(cds->RecNo(), 2);

    int doubleClicks = 0;
    grid->OnDblClick = [&](TComponent*) { ++doubleClicks; };
    const QPoint at = grid->CellRect(1, 0).center();
    // The double click is built by hand and sent alone, without the press and release that a real
    // mouse would produce around it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->View()->viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->View()->viewport(), &dbl);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DBGridTest, EventsOptionsAndColumnSelection) {
    QStringList events;
    grid->OnTitleClick = [&](TColumn* c) { events << QStringLiteral("title ") + c->FieldName(); };
    grid->OnCellClick = [&](TColumn* c) { events << QStringLiteral("cell ") + c->FieldName(); };
    grid->OnColEnter = [&](TComponent*) { events << QStringLiteral("enter %1").arg(grid->SelectedIndex()); };
    // Both handlers note SelectedIndex() to pin the order: the exit still sees the old column 0,
    // and the enter already sees the new column 3.
    grid->OnColExit = [&](TComponent*) { events << QStringLiteral("exit %1").arg(grid->SelectedIndex()); };
    // Emits the header's signal directly instead of simulating a mouse click. Section 2 is ACTIVO,
    // which gives the first expected entry.
    emit grid->View()->horizontalHeader()->sectionClicked(2);
    grid->SetSelectedField(cds->FieldByName(QStringLiteral("TIPO")));
    emit grid->View()->clicked(Model()->index(0, 3));
    EXPECT_EQ(events, (QStringList{QStringLiteral("title ACTIVO"), QStringLiteral("exit 0"),
                                   QStringLiteral("enter 3"), QStringLiteral("cell TIPO")}));
    EXPECT_EQ(grid->View()->currentIndex().column(), 3);

    grid->SetOptions(grid->Options() & ~(dgTitles | dgIndicator));
    EXPECT_FALSE(grid->View()->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid->View()->verticalHeader()->isVisible());
    // Row selection excludes editing: typing does not edit.
    grid->SetOptions(grid->Options() | dgRowSelect);
    // Turning on dgRowSelect clears dgEditing in the stored options, so the typed key finds
    // editing off and the dataset stays in dsBrowse.
    EXPECT_FALSE(grid->Options() & dgEditing);
    TypeInto(View(), QStringLiteral("x"));
    EXPECT_EQ(cds->State(), dsBrowse);
}

TEST_F(DBGridTest, LargeDatasetPaintsOnlyVisibleRows) {
    auto* big = new TClientDataSet(form.get());
    // The field definitions have to be complete before CreateDataSet(), which builds the dataset
    // from them.
    big->FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    big->FieldDefs().Add(QStringLiteral("T"), TFieldType::ftString, 12);
    big->CreateDataSet();
    // Switched off before the loop, so that the 100000 appended records are not also kept as
    // pending changes.
    big->SetLogChanges(false);
    const int count = 100000;
    for (int i = 1; i <= count; ++i)
        big->AppendRecord({i, QStringLiteral("fila %1").arg(i)});
    big->First();
    auto* source = new TDataSource(form.get());
    source->SetDataSet(big);
    int painted = 0;
    grid->OnDrawColumnCell = [&](TComponent*, const QRect&, int, TColumn*, TGridDrawState) { ++painted; };
    // The grid is connected only after the dataset is filled, so it does not have to follow every
    // single append.
    grid->SetDataSource(source);
    EXPECT_EQ(Model()->rowCount(), count);

    big->SetRecNo(76543);
    EXPECT_EQ(grid->View()->currentIndex().row(), 76542);
    // Reset here so that paints caused by connecting the source or moving the cursor do not count;
    // only the grab below does.
    painted = 0;
    grid->View()->viewport()->grab();
    // One visible page of rows, two columns: far below the dataset's size.
    EXPECT_GT(painted, 0);
    // Two columns times a generous 40 rows gives a limit of 80 cells, while painting everything
    // would take 200000.
    EXPECT_LT(painted, 2 * 40);
    EXPECT_EQ(big->RecNo(), 76543);
    const QModelIndex shown = grid->View()->indexAt(QPoint(4, grid->View()->viewport()->height() / 2));
    ASSERT_TRUE(shown.isValid());
    // Row r must show record r + 1; row 76542, for example, shows "fila 76543". This catches a
    // grid that paints few rows but reads them from the wrong place.
    EXPECT_EQ(Cell(shown.row(), 1), QStringLiteral("fila %1").arg(shown.row() + 1));
}

TEST_F(DBGridTest, MouseCoordCountsTitleRowAndIndicator) {
    QTableView* view = grid->View();
    const QRect cell = grid->CellRect(1, 2); // viewport coordinates
    const QPoint inView = view->viewport()->mapTo(view, cell.center());
    // MouseCoord() takes coordinates of the whole view, headers included, hence the mapping from
    // the viewport. The indicator counts as column 0 and the titles as row 0, so data cell (1, 2)
    // becomes (2, 3).
    EXPECT_EQ(grid->MouseCoord(inView.x(), inView.y()), QPoint(2, 3));
    const QPoint title = view->horizontalHeader()->mapTo(view, QPoint(cell.center().x(), 4));
    EXPECT_EQ(grid->MouseCoord(title.x(), title.y()), QPoint(2, 0));
    EXPECT_EQ(grid->MouseCoord(2, inView.y()), QPoint(0, 3));
    EXPECT_EQ(grid->MouseCoord(inView.x(), view->height() - 3), QPoint(-1, -1)); // below the last row
    grid->SetOptions(grid->Options() & ~(dgTitles | dgIndicator));
    // Hiding both headers moves the viewport inside the view. The layout has to settle before the
    // cell is measured again, and with nothing left to count the result is plain (1, 2).
    QApplication::processEvents();
    const QRect moved = grid->CellRect(1, 2);
    const QPoint again = view->viewport()->mapTo(view, moved.center());
    EXPECT_EQ(grid->MouseCoord(again.x(), again.y()), QPoint(1, 2));
}

TEST_F(DBGridTest, MultiSelectAndCancelOnExit) {
    grid->SetOptions(grid->Options() | dgMultiSelect);
    QItemSelectionModel* selection = grid->View()->selectionModel();
    selection->select(Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Moving the cursor to record 2 must not disturb the marks on rows 0 and 2. It also places the
    // cursor on an unmarked row, so a change made by SelectedRows() would be noticed.
    cds->Next();
    const QList<QByteArray> marks = grid->SelectedRows();
    EXPECT_EQ(cds->RecNo(), 2); // reading the marks left the cursor where it was
    ASSERT_EQ(marks.size(), 2);
    cds->GotoBookmark(marks[1]);
    EXPECT_EQ(Name(), QStringLiteral("Carla"));

    // Leaving the grid drops a new record nobody typed into (dgCancelOnExit), not a typed one.
    PressKey(View(), Qt::Key_Insert);
    ASSERT_EQ(cds->State(), dsInsert);
    LeaveControl(View());
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), 3);
    PressKey(View(), Qt::Key_Insert);
    // Setting a field is enough for the record to count as filled in, even without a key typed in
    // the grid. Leaving then neither cancels nor posts it, and the dataset stays in dsInsert.
    cds->FieldByName(QStringLiteral("ID"))->SetAsInteger(8);
    LeaveControl(View());
    EXPECT_EQ(cds->State(), dsInsert);
}
