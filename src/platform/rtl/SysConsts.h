#pragma once
// The run-time library's conversion error texts, in the language of the user interface; %1 is
// the text that did not convert.

#include "platform/rtl/Exceptions.h"

namespace SysConsts {
inline const char* const SInvalidInteger = "'%1' no es un valor entero válido";
inline const char* const SInvalidFloat = "'%1' no es un número válido";
inline const char* const SInvalidBoolean = "'%1' no es un valor lógico válido";
inline const char* const SInvalidDate = "'%1' no es una fecha válida";
inline const char* const SInvalidTime = "'%1' no es una hora válida";
inline const char* const SInvalidDateTime = "'%1' no es una fecha y hora válida";
inline const char* const SDateEncodeError = "Los valores no forman una fecha válida";
inline const char* const STimeEncodeError = "Los valores no forman una hora válida";
inline const char* const SInvalidFormat = "El formato '%1' no es válido o no corresponde a su argumento";
inline const char* const SArgumentMissing = "Falta el argumento del formato '%1'";
} // namespace SysConsts

/// The conversion error with one of the texts above, its %1 filled in with `arg`.
inline EConvertError ConvertError(const char* text, const QString& arg = QString()) {
    const QString message = QString::fromUtf8(text);
    return EConvertError(message.contains(QLatin1String("%1")) ? message.arg(arg) : message);
}
