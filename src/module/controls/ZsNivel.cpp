/*
 * Opens the tree form and keeps its answer in members that the caller reads afterwards. Both
 * EjecutarFrmNiveles overloads build a form and hand it to Ejecutar, which shows it modally; they
 * return 0 either way, so BtnOK is what tells acceptance from cancel. A separate set of levels,
 * shared by all the buttons, can be cleared and copied into Niveles.
 */
#include "module/controls/ZsNivel.h"

#include "module/data/USDCOMConnection.h"
#include "platform/ui/Resources.h"

namespace {

/// The unit's saved levels: nothing in this module fills them, so they stay zero once cleared.
TArInNiveles& gArInNivelesGuardados() {
    static TArInNiveles value{};
    return value;
}

} // namespace

TZNivel::TZNivel(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetGlyph(LoadBitmapResource(QStringLiteral("ZNivel")));
    SetNumGlyphs(2);
    SetFlat(true);
    SetWidth(28);
    SetHeight(28);
}

void TZNivel::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataBaseName) FDataBaseName = nullptr;
}

void TZNivel::SetDataBaseName(SDCOMConnection* value) {
    FDataBaseName = value;
    if (value) FreeNotification(value);
}

void TZNivel::Ejecutar(TFrmGnArbol* form, bool conArbol) {
    TScopedForm<TFrmGnArbol> owned(form);
    // The answer is copied while the form still exists, as it is freed on return; a cancel leaves
    // Niveles and FArbol at their earlier values.
    BtnOK = form->ShowModal() == mrOk;
    if (BtnOK) {
        Niveles = form->gArInNiveles;
        if (conArbol) FArbol = form->gInCodArbo;
    }
}

int TZNivel::EjecutarFrmNiveles(int pInEmpr, int pInCodArbo, const QString& pStIdeArbo) {
    Ejecutar(CreateForm<TFrmGnArbol>(Owner(), pInCodArbo, pStIdeArbo, pInEmpr, FDataBaseName), false);
    return 0;
}

// With pBoActArbo, pInCodArbo goes unused; either way an accepted form sets FArbol, unlike in the
// other overload.
int TZNivel::EjecutarFrmNiveles(int pCodEmpr, int pInCodArbo, bool pBoActArbo, const QString& pStIdeArbo) {
    TFrmGnArbol* form =
        pBoActArbo ? CreateForm<TFrmGnArbol>(Owner(), pStIdeArbo, pCodEmpr, FDataBaseName)
                   : CreateForm<TFrmGnArbol>(Owner(), pInCodArbo, pStIdeArbo, pCodEmpr, FDataBaseName);
    Ejecutar(form, true);
    return 0;
}

void TZNivel::LimpiarNiveles() {
    gArInNivelesGuardados().fill(0);
}

void TZNivel::RecuperarNiveles() {
    Niveles = gArInNivelesGuardados();
}
