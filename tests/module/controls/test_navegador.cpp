// The suite's navigator: Spanish hints on every button, the module's pictures on the first ten,
// none on the apply-updates and cancel-updates buttons.

#include "module/controls/UZNavegador.h"
#include "platform/dbctrls/DbCtrlsTestUtil.h"
#include "platform/ui/Resources.h"

using NavegadorTest = DbCtrlsTest;

TEST_F(NavegadorTest, SpanishHintsAndOwnPictures) {
    auto* nav = new TZNavegador(form.get());
    nav->SetParent(form.get());
    const QStringList hints{QStringLiteral("Primer Registro"), QStringLiteral("Anterior"),
                            QStringLiteral("Siguiente"),       QStringLiteral("Último Registro"),
                            QStringLiteral("Insertar"),        QStringLiteral("Borrar"),
                            QStringLiteral("Editar"),          QStringLiteral("Aplicar"),
                            QStringLiteral("Cancelar"),        QStringLiteral("Refrescar"),
                            QStringLiteral("Aplicar Cambios"), QStringLiteral("Cancelar Cambios")};
    EXPECT_EQ(nav->HintList(), hints);
    for (int i = 0; i < NavButtonCount; ++i) {
        TNavButton* b = nav->Buttons(TNavigateBtn(i));
        EXPECT_EQ(b->Hint(), hints[i]);
        EXPECT_EQ(b->NumGlyphs(), 2);
        EXPECT_EQ(b->Glyph()->Empty(), i >= nbApplyUpdates) << i;
    }
    // The first button shows the bitmap "DBN_PRIMERO" (names match without regard to case).
    EXPECT_EQ(nav->Buttons(nbFirst)->Glyph()->Image(),
              LoadBitmapResource(QStringLiteral("dbn_primero")).Image());
    EXPECT_EQ(nav->Buttons(nbFirst)->Glyph()->Width(), 50);
    EXPECT_EQ(nav->Buttons(nbFirst)->Glyph()->Height(), 25);

    // Made visible by a form, the last two buttons have hints but no picture.
    nav->SetVisibleButtons(nav->VisibleButtons() | NavButtons({nbApplyUpdates, nbCancelUpdates}));
    EXPECT_TRUE(nav->Buttons(nbCancelUpdates)->Visible());
    EXPECT_TRUE(nav->Buttons(nbCancelUpdates)->Glyph()->Empty());
    EXPECT_EQ(nav->Buttons(nbCancelUpdates)->Hint(), QStringLiteral("Cancelar Cambios"));

    // It is still the platform's navigator: the buttons follow the dataset once bound.
    nav->SetDataSource(dts);
    EXPECT_FALSE(nav->Buttons(nbFirst)->Enabled());
    EXPECT_TRUE(nav->Buttons(nbLast)->Enabled());
    nav->Buttons(nbLast)->Click();
    EXPECT_EQ(cds->RecNo(), 3);
}
