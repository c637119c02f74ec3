#include "platform/mail/TCurlMailSender.h"

#include "platform/mail/MailExceptions.h"
#include "platform/mail/MimeMessage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

void GlobalInit() {
    // Thread-safe once: a function-local static.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) throw EMailConnectError(QString::fromUtf8(curl_easy_strerror(init)), init);
}

/// One libcurl transfer: the easy handle and the buffer it writes its error text to.
struct Session {
    CurlEasy Handle{curl_easy_init()};
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

/// The host as a URL authority part; anything but a name or an address is refused, so the setting
/// cannot change the rest of the URL.
QByteArray UrlHost(const QString& host) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9_.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[?([0-9A-Fa-f:.]+)\\]?$"));
    if (name.match(host).hasMatch()) return host.toLatin1();
    const QRegularExpressionMatch m = ipv6.match(host);
    if (m.hasMatch() && m.captured(1).contains(QLatin1Char(':'))) return '[' + m.captured(1).toLatin1() + ']';
    return {};
}

/// The name we give in EHLO: this machine's host name when it is a valid one.
QByteArray HeloName() {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    const QString local = QSysInfo::machineHostName();
    return valid.match(local).hasMatch() ? local.toLatin1() : QByteArrayLiteral("localhost");
}

QString ErrorText(CURLcode code, const Session& session, const QString& password) {
    QString text = QString::fromUtf8(session.ErrorBuffer).trimmed();
    if (text.isEmpty()) text = QString::fromUtf8(curl_easy_strerror(code));
    // libcurl does not put credentials in its messages; this guards against a server echoing one.
    // Very short passwords are left alone: masking them would garble the text and hide nothing.
    if (password.size() >= 4) text.replace(password, QStringLiteral("****"));
    return text;
}

template <typename T> void SetOpt(CURL* handle, CURLoption option, T value) {
    const CURLcode rc = curl_easy_setopt(handle, option, value);
    if (rc != CURLE_OK) throw EMailConnectError(QString::fromUtf8(curl_easy_strerror(rc)), rc);
}

/// The options shared by the probe and the transfer: address, TLS, checks and time limits.
void Configure(Session& session, const TMailSettings& settings, const QByteArray& url) {
    CURL* h = session.Handle.get();
    SetOpt(h, CURLOPT_ERRORBUFFER, session.ErrorBuffer);
    SetOpt(h, CURLOPT_URL, url.constData());
    SetOpt(h, CURLOPT_PROTOCOLS_STR, settings.UseSSL ? "smtps" : "smtp");
    SetOpt(h, CURLOPT_NOSIGNAL, 1L);
    if (settings.UseTLS) SetOpt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // The best version both sides speak, never below TLS 1.2.
    SetOpt(h, CURLOPT_SSLVERSION,
           static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_DEFAULT));
    static_assert(TMailSettings::VerifyPeer, "the server's certificate is always checked");
    SetOpt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOpt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.CaFile.isEmpty()) {
        const QByteArray ca = settings.CaFile.toLocal8Bit();
        SetOpt(h, CURLOPT_CAINFO, ca.constData()); // libcurl copies strings it is given
    }
    const long timeout = settings.TimeoutSeconds > 0 ? settings.TimeoutSeconds : 30;
    SetOpt(h, CURLOPT_CONNECTTIMEOUT, timeout);
    SetOpt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A stalled transfer ends; a slow large attachment does not.
    SetOpt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    SetOpt(h, CURLOPT_LOW_SPEED_TIME, timeout);
}

QByteArray ServerUrl(const TMailSettings& settings) {
    const QByteArray host = UrlHost(settings.Host.trimmed());
    if (host.isEmpty())
        throw EMailConnectError(
            QStringLiteral("Nombre de servidor de correo no válido: \"%1\"").arg(settings.Host.simplified()));
    QByteArray url = settings.UseSSL ? "smtps://" : "smtp://";
    url += host;
    if (settings.Port > 0) url += ':' + QByteArray::number(settings.Port);
    return url + '/' + HeloName();
}

struct Upload {
    const QByteArray* Data;
    qsizetype Position = 0;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->Data->size() - upload->Position;
    const qsizetype n = qMin<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->Data->constData() + upload->Position, static_cast<size_t>(n));
    upload->Position += n;
    return static_cast<size_t>(n);
}

} // namespace

TCurlMailSender::TCurlMailSender() {
    GlobalInit();
}

void TCurlMailSender::Connect(const TMailSettings& settings) {
    Disconnect();
    const QByteArray url = ServerUrl(settings);
    Session probe;
    if (!probe.Handle) throw EMailConnectError(QStringLiteral("Out of memory"), CURLE_OUT_OF_MEMORY);
    Configure(probe, settings, url);
    // Without credentials libcurl stops after EHLO / STARTTLS: the login belongs to sending.
    SetOpt(probe.Handle.get(), CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode rc = curl_easy_perform(probe.Handle.get());
    if (rc != CURLE_OK) throw EMailConnectError(ErrorText(rc, probe, settings.Password), rc);
    FSettings = settings;
    FConnected = true;
}

void TCurlMailSender::Send(const TMailMessage& message) {
    if (!FConnected) throw EMailSendError(QStringLiteral("No hay conexión con el servidor de correo."));
    if (message.To.isEmpty()) throw EMailSendError(QStringLiteral("El mensaje no tiene destinatarios."));
    const QByteArray data = BuildMimeMessage(message, QDateTime::currentDateTime());

    // Declared before the handle so that libcurl never holds a list that is already gone.
    CurlList recipients;
    Upload upload{&data};
    Session session;
    if (!session.Handle) throw EMailSendError(QStringLiteral("Out of memory"), CURLE_OUT_OF_MEMORY);
    CURL* h = session.Handle.get();
    const QByteArray from = '<' + message.FromAddress.toLatin1() + '>';
    try {
        Configure(session, FSettings, ServerUrl(FSettings));
        if (FSettings.Authenticate && !FSettings.User.isEmpty()) {
            const QByteArray user = FSettings.User.toUtf8();
            QByteArray password = FSettings.Password.toUtf8();
            SetOpt(h, CURLOPT_USERNAME, user.constData());
            SetOpt(h, CURLOPT_PASSWORD, password.constData());
            // libcurl keeps its own copy; do not leave another one behind.
            password.fill('\0');
        }
        SetOpt(h, CURLOPT_MAIL_FROM, from.constData());
        for (const QString& to : message.To) {
            const QByteArray address = '<' + to.toLatin1() + '>';
            curl_slist* head = curl_slist_append(recipients.get(), address.constData());
            if (!head) throw EMailConnectError(QStringLiteral("Out of memory"), CURLE_OUT_OF_MEMORY);
            (void)recipients.release(); // the head stays the same once the list exists
            recipients.reset(head);
        }
        SetOpt(h, CURLOPT_MAIL_RCPT, recipients.get());
        SetOpt(h, CURLOPT_READFUNCTION, &ReadMessage);
        SetOpt(h, CURLOPT_READDATA, static_cast<void*>(&upload));
        SetOpt(h, CURLOPT_UPLOAD, 1L);
        SetOpt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    } catch (const EMailConnectError& e) {
        // Setting up this transfer is part of sending.
        throw EMailSendError(e.Message(), e.ErrorCode);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        QString text = ErrorText(rc, session, FSettings.Password);
        long reply = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
        if (reply > 0) text += QStringLiteral(" (SMTP %1)").arg(reply);
        throw EMailSendError(text, rc);
    }
}

void TCurlMailSender::Disconnect() {
    FConnected = false;
    FSettings = TMailSettings();
}
