// The reconcile dialog on its own: what it lists for a refused record, its filters, the answer it
// gives, and a picture of it under <build>/screens/ for people to look at.

#include "DataTestFixture.h"
#include "module/data/RecError.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/LayoutLook.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TStringGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

using namespace data_test;

namespace {

// Feeds the dialog a real open dataset and an error built by hand, so its contents can be checked
// against known values without first making the server refuse a change.
class ReconcileDialog : public DataTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it installs the in-process server that Connect logs in
        // to.
        DataTest::SetUp();
        FCds = Locations(Connect(), QStringLiteral("QrySoUbifi"));
        // A modification of DIR_UBIC and EXT_CORP that met a row whose DIR_UBIC someone else changed.
        const QVariantList old{1, 3, QStringLiteral("Calle 26 # 68-35"), QStringLiteral("2210")};
        // After the message and code come three lists in field order: the original values, the
        // user's values and the server's present values. Unassigned marks a field the user left
        // alone, while Null is a real change to no value, so EXT_CORP counts as changed although
        // nothing is shown for it.
        FError = std::make_unique<EReconcileError>(
            QStringLiteral("Registro no encontrado o modificado por otro usuario"), 0, old,
            QVariantList{Unassigned(), Unassigned(), QStringLiteral("Avenida Boyacá 12"), Null()},
            QVariantList{1, 3, QStringLiteral("Calle 26 # 68-35, piso 2"), QStringLiteral("2210")});
    }

    // Starts at row 1 because row 0 holds no field. The length of the result also tells how many
    // fields the current filters let through.
    static QStringList Column(TStringGrid* grid, int col) {
        QStringList values;
        for (int r = 1; r < grid->RowCount(); ++r)
            values << grid->Cells(col, r);
        return values;
    }

    // Owned by the fixture's FOwner, so no test deletes it.
    SClientDataSet* FCds = nullptr;
    std::unique_ptr<EReconcileError> FError;
};

TEST_F(ReconcileDialog, ListsTheRecordAndFiltersItsFields) {
    TReconcileErrorForm form(nullptr, FCds, ukModify, *FError);
    form.AfterConstruction();
    EXPECT_EQ(form.UpdateType->Caption(), QStringLiteral("Modificado"));
    EXPECT_EQ(form.ErrorMessage->Lines()->Text().trimmed(), FError->Message());
    EXPECT_EQ(form.ActionGroup->ItemList(),
              (QStringList{"Omitir", "Cancelar", "Corregir", "Refrescar", "Combinar", "Abortar"}));
    // With no choice made yet the answer is raSkip, which matches the first item, "Omitir".
    EXPECT_EQ(form.Action(), raSkip);

    EXPECT_EQ(Column(form.UpdateData, 0), (QStringList{"COD_EMPR", "RMT_UBIF", "DIR_UBIC", "EXT_CORP"}));
    // The two placeholders must stay distinct: an untouched field reads "<Sin cambios>", one set
    // to Null reads "<Nulo>".
    EXPECT_EQ(Column(form.UpdateData, 1),
              (QStringList{"<Sin cambios>", "<Sin cambios>", "Avenida Boyacá 12", "<Nulo>"}));
    EXPECT_EQ(Column(form.UpdateData, 2), (QStringList{"1", "3", "Calle 26 # 68-35, piso 2", "2210"}));
    EXPECT_EQ(Column(form.UpdateData, 3), (QStringList{"1", "3", "Calle 26 # 68-35", "2210"}));

    form.ChangedOnly->SetChecked(true);
    // COD_EMPR and RMT_UBIF drop out because their user values are Unassigned; EXT_CORP stays
    // because its Null is a change.
    EXPECT_EQ(Column(form.UpdateData, 0), (QStringList{"DIR_UBIC", "EXT_CORP"}));
    form.ConflictsOnly->SetChecked(true);
    // A conflict is a server value that differs from the original. EXT_CORP is "2210" in both
    // lists, so DIR_UBIC alone remains, with or without the other filter.
    EXPECT_EQ(Column(form.UpdateData, 0), QStringList{"DIR_UBIC"});
    form.ChangedOnly->SetChecked(false);
    EXPECT_EQ(Column(form.UpdateData, 0), QStringList{"DIR_UBIC"});
}

TEST_F(ReconcileDialog, AnswersTheCheckedActionOrAbortWhenDismissed) {
    struct Case {
        int item; // radio item checked by the user
        int button;
        TReconcileAction expected;
    };
    // The item is an index into the action list: 4 is "Combinar" and 1 is "Cancelar". The last
    // case checks 2, "Corregir", but closes with mrCancel, and the checked item must then give way
    // to raAbort.
    const Case cases[] = {{4, mrOk, raMerge}, {1, mrOk, raCancel}, {2, mrCancel, raAbort}};
    for (const Case& c : cases) {
        // The answer has to be queued before the call below, which runs the dialog modally and
        // returns only once it is closed. An answer left unused would fail the test in TearDown.
        driver.AnswerModal(
            [&](TCustomForm& form) {
                dynamic_cast<TReconcileErrorForm&>(form).ActionGroup->SetItemIndex(c.item);
                return c.button;
            },
            QStringLiteral("TReconcileErrorForm"));
        EXPECT_EQ(HandleReconcileError(FCds, ukModify, *FError), c.expected) << c.item;
    }
}

TEST_F(ReconcileDialog, GrowsItsFieldGridWithTheWindowAndKeepsTheRestBelowIt) {
    TReconcileErrorForm form(nullptr, FCds, ukModify, *FError);
    form.AfterConstruction();
    form.Show();
    TStringGrid* grid = form.UpdateData;
    // Sizes and positions are taken before the resize, since the checks compare against them as
    // differences.
    const QSize drawn(form.Width(), form.Height());
    const QRect gridBefore = grid->BoundsRect(), actionsBefore = form.ActionGroup->BoundsRect(),
                okBefore = form.OKBtn->BoundsRect();

    // The user drags the window larger: the grid takes all of it, the actions and buttons follow.
    form.Widget()->resize(form.Widget()->width() + 200, form.Widget()->height() + 150);
    // Lets the pending resize events be handled before the layout is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Width(), gridBefore.width() + 200);
    EXPECT_EQ(grid->Height(), gridBefore.height() + 150);
    // The extra 150 pixels of height go to the grid, so the action group moves down by 150 and
    // gets wider by 200. The OK button keeps its distance to the bottom right corner instead.
    EXPECT_EQ(form.ActionGroup->Top(), actionsBefore.top() + 150);
    EXPECT_EQ(form.ActionGroup->Width(), actionsBefore.width() + 200);
    EXPECT_EQ(form.OKBtn->BoundsRect().topLeft(), okBefore.topLeft() + QPoint(200, 150));
    EXPECT_TRUE(layout_look::ColumnsFillTheGrid(grid));

    // Never smaller than it was drawn.
    form.Widget()->resize(100, 100);
    QCoreApplication::processEvents();
    // Asking for 100 by 100 must leave at least the size the form had when first shown.
    EXPECT_GE(form.Width(), drawn.width());
    EXPECT_GE(form.Height(), drawn.height());
    form.Hide();
}

TEST_F(ReconcileDialog, RendersToAPicture) {
    TReconcileErrorForm form(nullptr, FCds, ukModify, *FError);
    form.AfterConstruction();
    form.Show();
    const QByteArray build = qgetenv("TESMAR_BINARY_DIR");
    // Without TESMAR_BINARY_DIR in the environment the picture goes below the current folder.
    const QString dir =
        (build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build)) + QStringLiteral("/screens");
    // Saving an image does not create folders, so the path has to exist first.
    QDir().mkpath(dir);
    const QImage image = form.Widget()->grab().toImage();
    EXPECT_EQ(image.size(), QSize(form.Width(), form.Height()));
    ASSERT_TRUE(image.save(dir + QStringLiteral("/reconcile-error.png")));
    // Every control lies inside the window.
    for (TComponent* c : form.Components())
        if (auto* control = qobject_cast<TControl*>(c)) {
            // Compared with the client size, as the controls are placed inside the window's frame.
            // Components that are not controls have no bounds and are passed over by the cast.
            EXPECT_LE(control->Left() + control->Width(), form.ClientWidth())
                << control->Name().toStdString();
            EXPECT_LE(control->Top() + control->Height(), form.ClientHeight())
                << control->Name().toStdString();
        }
    form.Hide();
}

} // namespace
