#include "module/framework/Ugnnorma.h"

#include <QWidget>

TfrmFormaMaestro* frmFormaMaestro = nullptr;

TfrmFormaMaestro::TfrmFormaMaestro(TComponent* AOwner) : TForm(AOwner) {
    // The host embeds the form into its own window, so the form brings no frame of its own.
    SetBorderStyle(bsNone);
    SetAlign(alClient);
    // Embedded as a child, the form must paint its own background rather than show the host's.
    ColorChanged();
}

void TfrmFormaMaestro::CambiarAltura(int Alto) {
    SetMaxHeight(Alto - 18);
}

void TfrmFormaMaestro::CambiarTamano(int Alto, int Ancho) {
    SetMaxHeight(Alto - 18);
    SetMaxWidth(Ancho - 2);
}

// A host smaller than its own frame leaves nothing to limit to; such a limit reads as none rather
// than as a negative size Qt would refuse.
void TfrmFormaMaestro::SetMaxHeight(int value) {
    FMaxHeight = qMax(0, value);
    ApplyConstraints();
}

void TfrmFormaMaestro::SetMaxWidth(int value) {
    FMaxWidth = qMax(0, value);
    ApplyConstraints();
}

void TfrmFormaMaestro::ApplyConstraints() {
    QWidget* widget = Widget();
    if (!widget) return;
    widget->setMaximumSize(FMaxWidth > 0 ? FMaxWidth : QWIDGETSIZE_MAX,
                           FMaxHeight > 0 ? FMaxHeight : QWIDGETSIZE_MAX);
    if ((FMaxWidth > 0 && Width() > FMaxWidth) || (FMaxHeight > 0 && Height() > FMaxHeight))
        SetBounds(Left(), Top(), FMaxWidth > 0 ? qMin(Width(), FMaxWidth) : Width(),
                  FMaxHeight > 0 ? qMin(Height(), FMaxHeight) : Height());
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
    // The unit's reference never outlives the object, however it was freed.
    if (frmFormaMaestro == this) frmFormaMaestro = nullptr;
}
