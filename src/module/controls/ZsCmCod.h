#pragma once
// TZsCmbCodigo: a combo box whose entries carry a code. Codigos holds the codes, the i-th code
// belonging to the i-th entry of Items; whoever fills Items fills Codigos at the same indices.

#include "platform/rtl/TStringList.h"
#include "platform/ui/TComboBox.h"

class TZsCmbCodigo : public TComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Codigos READ CodigosList WRITE SetCodigosList)

public:
    explicit TZsCmbCodigo(TComponent* AOwner = nullptr);
    ~TZsCmbCodigo() override;

    TStrings* Codigos() const { return FCodigos; }
    /// Copies the strings of `value` into the control's own list; the caller keeps `value`.
    void SetCodigos(const TStrings* value);
    QStringList CodigosList() const;
    void SetCodigosList(const QStringList& value);

private:
    TStringList* FCodigos;
};
