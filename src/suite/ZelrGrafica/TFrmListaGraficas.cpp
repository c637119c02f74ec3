/*
 * Shows a dialog listing numbered charts and hands back the code of the chosen one. The
 * constructor lays out the controls, Cargar fills them, and Elegida turns the selected row back
 * into a code, so it gives -1 until Cargar has run. Row i of the list and FCodes[i] stand for the
 * same chart, which is why Cargar replaces both together.
 */
#include "TFrmListaGraficas.h"

#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

TFrmListaGraficas::TFrmListaGraficas(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmListaGraficas"));
    SetClientWidth(380);
    SetClientHeight(300);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblGraficas = new TLabel(this);
    LblGraficas->SetName(QStringLiteral("LblGraficas"));
    LblGraficas->SetParent(this);
    LblGraficas->SetBounds(16, 12, 348, 20);
    LblGraficas->SetCaption(QStringLiteral("Gráficas guardadas:"));

    LstGraficas = new TListBox(this);
    LstGraficas->SetName(QStringLiteral("LstGraficas"));
    LstGraficas->SetParent(this);
    LstGraficas->SetBounds(16, 36, 348, 208);

    TButtonRow buttons(this, this, 158, 258, 100, 28, 6);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"), QString());
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));
}

void TFrmListaGraficas::Cargar(const QString& caption, const QString& action, const QList<int>& codes,
                               const QStringList& names) {
    SetCaption(caption);
    BtnAceptar->SetCaption(action);
    FCodes = codes;
    QStringList items;
    // Code 12 with the name "Ventas" is shown as "12 Ventas"; a code past the end of names gets an
    // empty name and is still listed.
    for (int i = 0; i < codes.size(); ++i)
        items << QStringLiteral("%1 %2").arg(codes[i]).arg(names.value(i));
    LstGraficas->Items()->Assign(items);
    if (!items.isEmpty()) LstGraficas->SetItemIndex(0);
}

int TFrmListaGraficas::Elegida() const {
    const int index = LstGraficas->ItemIndex();
    return index >= 0 && index < FCodes.size() ? FCodes[index] : -1;
}
