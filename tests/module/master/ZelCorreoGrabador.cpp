// A stand-in for the suite's e-mail library that keeps what its entry point was called with, so
// that a test can read the arguments back through the same library handle.

#include <QtGlobal>
#include <string>

namespace {

struct TLlamada {
    int Veces = 0;
    quintptr Ventana = 0;
    void* Servidor = nullptr;
    std::u16string Textos[4]; // program, user, password, command text
};

TLlamada gLlamada;

std::u16string Copia(const char16_t* texto) {
    return texto ? std::u16string(texto) : std::u16string();
}

} // namespace

extern "C" Q_DECL_EXPORT void FGenerarCorreo(quintptr handle, void* server, const char16_t* program,
                                             const char16_t* user, const char16_t* password,
                                             const char16_t* commandText) {
    ++gLlamada.Veces;
    gLlamada.Ventana = handle;
    gLlamada.Servidor = server;
    gLlamada.Textos[0] = Copia(program);
    gLlamada.Textos[1] = Copia(user);
    gLlamada.Textos[2] = Copia(password);
    gLlamada.Textos[3] = Copia(commandText);
}

extern "C" Q_DECL_EXPORT int GrabadorVeces() {
    return gLlamada.Veces;
}
extern "C" Q_DECL_EXPORT quintptr GrabadorVentana() {
    return gLlamada.Ventana;
}
extern "C" Q_DECL_EXPORT void* GrabadorServidor() {
    return gLlamada.Servidor;
}
/// Text argument `i` (0 program, 1 user, 2 password, 3 command text).
extern "C" Q_DECL_EXPORT const char16_t* GrabadorTexto(int i) {
    return i >= 0 && i < 4 ? gLlamada.Textos[i].c_str() : u"";
}
