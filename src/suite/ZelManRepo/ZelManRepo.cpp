// Entry points of libZelManRepo.so, with the C calling convention. Texts are COM wide strings.
//
// The master form calls "MostrarPantalla" without arguments, so the manager works on the
// connection and program it was last given through "AsignarConexion".

#include "TFrmManRepo.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TUIDriver.h"

#include <QPointer>

ZEL_DEFINE_UI_DRIVER_HOOK()

namespace {
// A QPointer, so that a connection freed by its form is never used afterwards.
QPointer<TCustomRemoteServer> gServer;
QString gProgram;

const QString kCaption = QStringLiteral("Administrador de Reportes");
} // namespace

/// The connection and program code the report manager works on; a null server forgets them.
ZEL_EXPORT void AsignarConexion(TCustomRemoteServer* server, BSTR program) {
    gServer = server;
    gProgram = BSTRToQString(program).trimmed();
}

/// Shows the reports stored for the program.
ZEL_EXPORT void MostrarPantalla() {
    ZelEnsureApplication();
    if (!gServer || gProgram.isEmpty()) {
        ZelShowMessage(QStringLiteral("No se ha indicado la conexión ni el programa de los reportes."),
                       kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    TDataPacketData reports;
    try {
        reports =
            ZelOpenQuery(gServer,
                         QStringLiteral("SELECT FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP, ACT_USUA, ACT_HORA "
                                        "FROM GN_DREPO WHERE UPPER(FOR_DREP) = UPPER(:P_FOR_DREP) "
                                        "ORDER BY RMT_DREP"),
                         {ZelTextParam(QStringLiteral("P_FOR_DREP"), gProgram)});
    } catch (const Exception& e) {
        ZelShowMessage(QStringLiteral("No fue posible leer los reportes: ") + e.Message(), kCaption,
                       MB_OK | MB_ICONERROR);
        return;
    }
    TFrmManRepo form;
    form.MostrarReportes(gProgram, reports);
    form.ShowModal();
}
