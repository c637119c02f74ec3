/*
 * Gathers the helpers through which the libraries reach the application server and the screen.
 * Queries and updates both pass through ServerOf, which turns a null connection into an exception,
 * and use the same provider name. Callers read the returned packet by column name with
 * ZelFieldIndex and make display text of its values with ZelValueText.
 */
#include "ZelSupport.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCustomForm.h"

#include <QDateTime>
#include <QWidget>
#include <QWindow>

namespace {
const QString kGenericProvider = QStringLiteral("DtsPTemporal");

IAppServer* ServerOf(TCustomRemoteServer* server) {
    if (!server) throw EDatabaseError(QStringLiteral("No hay conexión con el servidor de aplicaciones."));
    return server->GetServer();
}
} // namespace

void ZelEnsureApplication() {
    EnsureGuiApplication();
}

void ZelAttachToParent(TCustomForm* form, WId parent) {
    if (!parent || !form) return;
    QWidget* owner = QWidget::find(parent);
    // find() knows only the widgets of this process; for any other window the dialog simply stays
    // without a parent.
    if (!owner) return;
    QWidget* window = form->Widget();
    window->winId(); // makes the window handle that carries the transient parent
    // The caller may pass the handle of a child widget, so the parent is taken from its top-level
    // window.
    if (window->windowHandle() && owner->window()->windowHandle())
        window->windowHandle()->setTransientParent(owner->window()->windowHandle());
}

void ZelShowMessage(const QString& text, const QString& caption, int flags) {
    Application->MessageBox(text, caption, flags);
}

TDataPacketData ZelOpenQuery(TCustomRemoteServer* server, const QString& sql,
                             const QList<TParamValue>& params) {
    return ServerOf(server)->AS_GetRecords(kGenericProvider, sql, params);
}

void ZelApplyDelta(TCustomRemoteServer* server, const QString& sql, const TDeltaPacket& delta) {
    int errorCount = 0;
    const QList<TRecordError> errors =
        ServerOf(server)->AS_ApplyUpdates(kGenericProvider, sql, delta, 0, errorCount);
    // The server's own message is preferred; the count matters only when records failed without
    // details.
    if (!errors.isEmpty()) throw EDatabaseError(errors.first().Message);
    if (errorCount > 0) throw EDatabaseError(QStringLiteral("El servidor no aceptó el cambio."));
}

int ZelFieldIndex(const TDataPacketData& data, const QString& name) {
    // If two columns share a name, the first one wins.
    for (int i = 0; i < data.Fields.size(); ++i)
        if (data.Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ZelValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as "no time": a value at 08:30 shows its time, one at 00:00:00 shows the
        // date alone.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

TParamValue ZelTextParam(const QString& name, const QString& value) {
    TParamValue param;
    param.Name = name;
    param.DataType = TFieldType::ftString;
    param.Value = value;
    return param;
}
