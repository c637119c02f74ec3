#include "module/host/CPelmar.h"

#include "module/framework/Ugnnorma.h"
#include "module/host/Gn_globa.h"
#include "module/location/DLLUFORM.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/location/UPelmar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TApplication.h"

#include <QPointer>

namespace {

// The identity texts handed out by address: constants in static storage, never changed or freed.
constexpr TCountedStringConstant kServerGUIDNet(u"{2C112C9A-E741-4559-A6C6-6398F24C4979}");
constexpr TCountedStringConstant kServerNameNet(u"ZPelmarBD.ZPelmar");
constexpr TCountedStringConstant kPublicKeyToken(u"5b07d19e84c6a0f3");

QPointer<TfrmFormaMaestro> gFrmPrincipal;

struct TArgumentosCarga {
    QString Protocolo, Sesion, Servidor, Usuario, Clave, Empresa, Criterio, VersionFecha;
};

/// "version;date[;anything]": the text before the first ";" and the one up to the next.
void SepararVersionFecha(const QString& texto, QString& version, QString& fecha) {
    const QStringList partes = texto.split(QLatin1Char(';'));
    version = partes.value(0);
    fecha = partes.value(1);
}

/// Runs one creation step; a failure is shown through the module's application and the load goes
/// on, so that the host still receives the form when it exists.
void Paso(const std::function<void()>& paso) {
    Application->Protect(nullptr, paso);
}

std::uintptr_t Cargar(const TArgumentosCarga& a) {
    // A host that did not install Qt's Spanish texts still gets Spanish standard buttons.
    LoadSpanishQtTranslations();
    gStServidor = a.Servidor;
    gStUsuarioHost = a.Usuario;
    gStClaveHost = a.Clave;
    gStEmpresaHost = a.Empresa;
    gStCriterio = a.Criterio;
    gStSesion = a.Sesion;
    if (!Trim(gStCriterio).isEmpty()) ParseCriteria(gStCriterio);
    gStProtocolo = a.Protocolo;
    // The server identity is constant in the session context itself (Gn_globa).
    SepararVersionFecha(a.VersionFecha, gStVersionCliente, gStFechaCliente);

    // A second load without an unload replaces the references; the earlier objects stay with the
    // application object that owns them.
    DtmPelmar = nullptr;
    FrmPelmar = nullptr;
    FrmMenu = nullptr;
    Captura = nullptr;
    Paso([] {
        DtmPelmar = new TDtmPelmar(Application);
        DtmPelmar->AfterConstruction();
    });
    Paso([] {
        FrmPelmar = new TFrmPelmar(Application);
        Application->SetMainForm(FrmPelmar);
        // Visible from its resource: the whole start-up of the form runs here.
        FrmPelmar->AfterConstruction();
    });
    Paso([] {
        FrmMenu = new TFrmMenu(Application);
        FrmMenu->AfterConstruction();
    });
    Paso([] {
        Captura = new TCaptura(Application);
        Captura->AfterConstruction();
    });

    gFrmPrincipal = FrmPelmar;
    std::uintptr_t handle = 0;
    if (FrmPelmar) Paso([&handle] { handle = FrmPelmar->Handle(); });
    return handle;
}

/// Holds a reference to a counted-string argument for the length of the call.
class TReferenciaContada {
public:
    explicit TReferenciaContada(const char16_t* texto) : FTexto(texto) { CountedStringAddRef(FTexto); }
    ~TReferenciaContada() { CountedStringRelease(FTexto); }
    TReferenciaContada(const TReferenciaContada&) = delete;
    TReferenciaContada& operator=(const TReferenciaContada&) = delete;
    QString Texto() const { return CountedStringToQString(FTexto); }

private:
    const char16_t* FTexto;
};

void CopiarEn(BSTR* variable, const QString& valor) {
    if (!variable) return;
    SysFreeString(*variable);
    *variable = QStringToBSTR(valor);
}

template <std::size_t N>
const char16_t* EntregarConstante(const TCountedStringConstant<N>& constante, const char16_t** variable) {
    if (variable) *variable = constante.Ptr();
    return constante.Ptr();
}

/// The body of an export: nothing may unwind into a host that is not C++. A failure is shown as
/// every failure of the module is (the application's exception handling, the suite's error
/// dialog); one that is not even an exception of the system still is reported.
void Exportar(const std::function<void()>& cuerpo) {
    try {
        try {
            Application->Protect(nullptr, cuerpo);
        } catch (...) {
            Application->Protect(nullptr, [] { throw Exception(QStringLiteral("Error inesperado en el módulo.")); });
        }
    } catch (...) {
        // Nothing is left that could report it.
    }
}

/// Finalisation of the library: the session context does not outlive it.
struct TFinalizacion {
    ~TFinalizacion() { ClearSessionContext(); }
} gFinalizacion;

} // namespace

TfrmFormaMaestro* FormaPrincipal() {
    return gFrmPrincipal.data();
}

extern "C" {

std::uintptr_t ZelLoadDll(std::int32_t, BSTR pStProtocolo, BSTR pStSesion, BSTR pStServidor, BSTR pStUsuario,
                          BSTR pStClave, BSTR pStEmpresa, BSTR pStCriterio, BSTR pStVersionFecha) {
    std::uintptr_t handle = 0;
    Exportar([&] {
        handle = Cargar({BSTRToQString(pStProtocolo), BSTRToQString(pStSesion), BSTRToQString(pStServidor),
                         BSTRToQString(pStUsuario), BSTRToQString(pStClave), BSTRToQString(pStEmpresa),
                         BSTRToQString(pStCriterio), BSTRToQString(pStVersionFecha)});
    });
    if (!handle) Exportar([&] { handle = gFrmPrincipal ? gFrmPrincipal->Handle() : 0; });
    return handle;
}

std::uintptr_t ZelLoadDllW(std::int32_t, const char16_t* pStProtocolo, const char16_t* pStSesion,
                           const char16_t* pStServidor, const char16_t* pStUsuario, const char16_t* pStClave,
                           const char16_t* pStEmpresa, const char16_t* pStCriterio,
                           const char16_t* pStVersionFecha) {
    std::uintptr_t handle = 0;
    Exportar([&] {
        handle = Cargar({WidePtrToQString(pStProtocolo), WidePtrToQString(pStSesion),
                         WidePtrToQString(pStServidor), WidePtrToQString(pStUsuario),
                         WidePtrToQString(pStClave), WidePtrToQString(pStEmpresa),
                         WidePtrToQString(pStCriterio), WidePtrToQString(pStVersionFecha)});
    });
    if (!handle) Exportar([&] { handle = gFrmPrincipal ? gFrmPrincipal->Handle() : 0; });
    return handle;
}

void ZelUnLoadDll() {
    Exportar([] {
        if (FrmPelmar) {
            Paso([] { FrmPelmar->Close(); });
            FrmPelmar->Free();
            FrmPelmar = nullptr;
        }
        if (Captura) {
            Captura->Free();
            Captura = nullptr;
        }
        if (FrmMenu) {
            Paso([] { FrmMenu->Close(); });
            FrmMenu->Free();
            FrmMenu = nullptr;
        }
        if (DtmPelmar) {
            DtmPelmar->Free();
            DtmPelmar = nullptr;
        }
        ClearModuleSession();
    });
}

TfrmFormaMaestro* PFormCreate(std::uintptr_t) {
    TfrmFormaMaestro* creada = nullptr;
    Exportar([&creada] {
        auto* form = new TfrmFormaMaestro(Application);
        form->AfterConstruction();
        frmFormaMaestro = form;
        creada = form;
    });
    return creada;
}

void getServerGuidNet(BSTR* pStValor) {
    Exportar([pStValor] { CopiarEn(pStValor, gStServerGUIDNet); });
}
void getServerNameNet(BSTR* pStValor) {
    Exportar([pStValor] { CopiarEn(pStValor, gStServerNameNet); });
}
void getServerPublicT(BSTR* pStValor) {
    Exportar([pStValor] { CopiarEn(pStValor, gStPublicKeyToken); });
}

const char16_t* getServerGuidNetW(const char16_t** pStValor) {
    return EntregarConstante(kServerGUIDNet, pStValor);
}
const char16_t* getServerNameNetW(const char16_t** pStValor) {
    return EntregarConstante(kServerNameNet, pStValor);
}
const char16_t* getServerPublicTW(const char16_t** pStValor) {
    return EntregarConstante(kPublicKeyToken, pStValor);
}

void CambiarTamano(std::int32_t Alto, std::int32_t Ancho) {
    Exportar([=] {
        if (gFrmPrincipal) gFrmPrincipal->CambiarTamano(Alto, Ancho);
    });
}

void CambiarTamanoW(const char16_t* Alto, const char16_t* Ancho) {
    Exportar([=] {
        const TReferenciaContada alto(Alto);
        const TReferenciaContada ancho(Ancho);
        // Both texts are converted before any limit changes.
        const int inAlto = StrToInt(alto.Texto());
        const int inAncho = StrToInt(ancho.Texto());
        if (gFrmPrincipal) gFrmPrincipal->CambiarTamano(inAlto, inAncho);
    });
}

void CambiarAltura(std::int32_t Alto) {
    Exportar([=] {
        if (gFrmPrincipal) gFrmPrincipal->CambiarAltura(Alto);
    });
}
}
