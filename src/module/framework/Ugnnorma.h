#pragma once
// The master form every maintenance form of the module inherits from. This unit holds what the
// library's exports rely on: the borderless client-aligned window handed to the host and the size
// limits the host asks for.

#include "platform/ui/TForm.h"

class TfrmFormaMaestro : public TForm {
    Q_OBJECT

public:
    explicit TfrmFormaMaestro(TComponent* AOwner = nullptr);
    ~TfrmFormaMaestro() override;

    /// Size limits requested by the host: maximum height `Alto` - 18 (the host's caption strip).
    void CambiarAltura(int Alto);
    /// Maximum height `Alto` - 18 and maximum width `Ancho` - 2 (the host's borders).
    void CambiarTamano(int Alto, int Ancho);

    /// The form's size limits; 0 means the size is not limited that way.
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxHeight(int value);
    void SetMaxWidth(int value);

private:
    void ApplyConstraints();

    int FMaxHeight = 0;
    int FMaxWidth = 0;
};

/// Set only by the library's form-creation export.
extern TfrmFormaMaestro* frmFormaMaestro;
