#pragma once
// The charts a program has stored, to choose the one to edit or delete.

#include "platform/ui/TForm.h"

class TListBox;
class TButton;
class TLabel;

class TFrmListaGraficas : public TForm {
    Q_OBJECT

public:
    explicit TFrmListaGraficas(TComponent* AOwner = nullptr);

    /// `items` are shown as "<code> <name>"; `action` captions the confirming button.
    void Cargar(const QString& caption, const QString& action, const QList<int>& codes,
                const QStringList& names);
    /// The code of the chosen chart; -1 when none is selected.
    int Elegida() const;

    TLabel* LblGraficas;
    TListBox* LstGraficas;
    TButton* BtnAceptar;
    TButton* BtnCancelar;

private:
    QList<int> FCodes;
};
