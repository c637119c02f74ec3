/*
 * Sets up a navigator once, in its constructor: it registers the module's bitmaps, replaces the
 * hint list and then gives each button its place, picture and hint from one table.
 */
#include "module/controls/UZNavegador.h"

#include "module/controls/ControlsResources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Resources.h"

namespace {

// The picture name is plain ASCII and read as Latin-1; the hint holds accents, as in "Último", and
// must be read as UTF-8.
struct TNavegadorBoton {
    const char* Imagen;
    const char* Hint;
};

// The index in this table is also the TNavigateBtn value, so the rows must stay in the order of
// that type.
const TNavegadorBoton Botones[NavButtonCount] = {{"PRIMERO", "Primer Registro"},
                                                 {"ANTERIOR", "Anterior"},
                                                 {"PROXIMO", "Siguiente"},
                                                 {"ULTIMO", "Último Registro"},
                                                 {"INSERTAR", "Insertar"},
                                                 {"BORRAR", "Borrar"},
                                                 {"EDITAR", "Editar"},
                                                 {"APLICAR", "Aplicar"},
                                                 {"CANCELAR", "Cancelar"},
                                                 {"REFRESCAR", "Refrescar"},
                                                 {"APLICAR CAMBIOS", "Aplicar Cambios"},
                                                 {"CANCELAR CAMBIOS", "Cancelar Cambios"}};

} // namespace

TZNavegador::TZNavegador(TComponent* AOwner) : TDBNavigator(AOwner) {
    // The bitmaps must be registered before the loop asks for them by name.
    RegisterControlsBitmaps();
    Hints()->BeginUpdate();
    Hints()->Clear();
    for (const TNavegadorBoton& b : Botones)
        Hints()->Add(QString::fromUtf8(b.Hint));
    Hints()->EndUpdate();
    int x = 0;
    for (int i = 0; i < NavButtonCount; ++i) {
        TNavButton* button = Buttons(TNavigateBtn(i));
        button->SetEnabled(true);
        // Button i starts at 24 * i, so the third one lies at 48.
        button->SetBounds(x, 0, 24, 18);
        // The first button, for example, looks for "dbn_PRIMERO".
        const QString resource = Format(QStringLiteral("dbn_%s"), {QString::fromLatin1(Botones[i].Imagen)});
        // Only the first ten pictures exist; the other buttons show none.
        if (HasBitmapResource(resource))
            button->Glyph()->LoadFromResourceName(resource);
        else
            button->Glyph()->Clear();
        // Each picture holds two images side by side, the normal and the disabled one.
        button->SetNumGlyphs(2);
        button->GlyphChanged();
        button->SetEnabled(false);
        button->SetEnabled(true);
        button->SetHint(QString::fromUtf8(Botones[i].Hint));
        x += 24;
    }
    LayoutButtons();
}
