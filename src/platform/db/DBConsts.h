#pragma once
// The dataset engine's own error texts, in the language of the user interface, and the helpers
// that raise them prefixed with the component's name.

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

// A forward declaration is enough here because the helpers take the component by pointer; the
// source file includes the full class to read its name.
class TComponent;

namespace DBConsts {
inline const char* const SFieldNotFound = "No se encontró el campo '%1'";
inline const char* const SNotEditing = "El conjunto de datos no está en modo de edición o inserción";
inline const char* const SDataSetReadOnly = "No se puede modificar un conjunto de datos de solo lectura";
inline const char* const SDataSetClosed = "No se puede realizar esta operación con el conjunto de datos cerrado";
inline const char* const SDataSetOpen = "No se puede realizar esta operación con el conjunto de datos abierto";
inline const char* const SDataSetEmpty = "No se puede realizar esta operación con el conjunto de datos vacío";
inline const char* const SFieldReadOnly = "El campo '%1' no se puede modificar";
inline const char* const SFieldRequired = "El campo '%1' debe tener un valor";
inline const char* const SFieldAccessError = "No se puede leer o escribir el campo '%1' como %2";
inline const char* const SFieldTypeMismatch = "El tipo del campo '%1' no corresponde: se esperaba %2 y es %3";
inline const char* const SInvalidIntegerValue = "'%1' no es un valor entero válido para el campo '%2'";
inline const char* const SInvalidFloatValue = "'%1' no es un número válido para el campo '%2'";
inline const char* const SInvalidBoolValue = "'%1' no es un valor lógico válido para el campo '%2'";
inline const char* const SFieldRangeError =
    "%1 no es un valor válido para el campo '%2'. El rango permitido es de %3 a %4";
inline const char* const SParameterNotFound = "No se encontró el parámetro '%1'";
inline const char* const SFieldNameMissing = "Falta el nombre del campo";
inline const char* const SDuplicateFieldName = "El nombre de campo '%1' está repetido";
inline const char* const SDataSetMissing = "El campo '%1' no tiene conjunto de datos";
inline const char* const SRecordNotFound = "No se encontró el registro";
inline const char* const SNoDataProvider = "Falta el proveedor de datos o el paquete de datos";
inline const char* const SNoFieldDefs = "No hay campos definidos. No se puede crear el conjunto de datos";
inline const char* const SRefreshError = "Debe aplicar las actualizaciones antes de refrescar los datos";
inline const char* const SKeyViol = "Violación de llave";
} // namespace DBConsts

/// Raises EDatabaseError with the message, prefixed "<name>: " when the component has a name.
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);
/// DatabaseError with one of the texts above, its %1, %2 ... filled in from args in order.
[[noreturn]] void DatabaseErrorFmt(const char* text, const QStringList& args = {},
                                   const TComponent* component = nullptr);

/// The message of DatabaseError without raising it.
QString DatabaseErrorText(const QString& message, const TComponent* component);
