#pragma once
// TZsListCodigo: a list box whose entries carry a code. Codigos holds the codes, the i-th code
// belonging to the i-th entry of Items; whoever fills Items fills Codigos at the same indices.

#include "platform/rtl/TStringList.h"
#include "platform/ui/TListBox.h"

class TZsListCodigo : public TListBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Codigos READ CodigosList WRITE SetCodigosList)

public:
    explicit TZsListCodigo(TComponent* AOwner = nullptr);
    ~TZsListCodigo() override;

    TStrings* Codigos() const { return FCodigos; }
    /// Copies the strings of `value` into the control's own list; the caller keeps `value`.
    void SetCodigos(const TStrings* value);
    QStringList CodigosList() const;
    void SetCodigosList(const QStringList& value);

    /// Indices of the selected entries, or of every entry, from the top down.
    QList<int> Elegidos(bool pBoTodos) const;
    /// Moves entry `pInIndice` with its code to the end of `pDestino`; an index out of range
    /// moves nothing.
    void MoverA(TZsListCodigo* pDestino, int pInIndice);

private:
    TStringList* FCodigos;
};
