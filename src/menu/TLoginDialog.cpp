/*
 * Asks for server, user and password and accepts once the menu session has logged in with them.
 * With a blank server box the constructor starts the demo database of this computer before the
 * dialog is shown, and the info label says where its initial password is. That label follows the
 * server box as it changes. TryLogIn hands the boxes to the session, turns exceptions into text
 * for the error label and leaves the dialog open for another try.
 */
#include "menu/TLoginDialog.h"

#include "menu/TMenuSession.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to the session, which must therefore outlive the dialog.
TLoginDialog::TLoginDialog(TMenuSession& session, const QString& server, QWidget* parent)
    : QDialog(parent), FSession(session) {
    setWindowTitle(QStringLiteral("Ingreso - Tesmar HCM"));
    FServer = new QLineEdit(server, this);
    FServer->setPlaceholderText(QStringLiteral("en blanco: base de demostración de este equipo"));
    FUser = new QLineEdit(this);
    FPassword = new QLineEdit(this);
    FPassword->setEchoMode(QLineEdit::Password);
    FInfo = new QLabel(this);
    FInfo->setWordWrap(true);
    FInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FError = new QLabel(this);
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #b00020"));
    FError->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Servidor:"), FServer);
    form->addRow(QStringLiteral("&Usuario:"), FUser);
    form->addRow(QStringLiteral("&Clave:"), FPassword);
    auto* buttons = new QDialogButtonBox(this);
    FLogIn = buttons->addButton(QStringLiteral("&Ingresar"), QDialogButtonBox::AcceptRole);
    FLogIn->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryLogIn(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FServer, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FInfo);
    layout->addWidget(FError);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    // Needs the server and error widgets, and comes before UpdateInfo because it sets
    // FCreatedDemo, which chooses the wording there.
    PrepareEmbeddedDatabase();
    UpdateInfo();
    FUser->setFocus();
}

void TLoginDialog::SetUser(const QString& user) {
    FUser->setText(user);
    // With the user given, what is left to type is the password.
    (user.trimmed().isEmpty() ? FUser : FPassword)->setFocus();
}

void TLoginDialog::PrepareEmbeddedDatabase() {
    if (!FServer->text().trimmed().isEmpty()) return;
    // Must be asked before the start, which creates the file when it is missing.
    const bool existed = QFileInfo::exists(TMenuSession::EmbeddedDatabaseFile());
    // The first start creates the demo database now, so that its password file is there to read
    // before the user has to type it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TMenuSession::StartEmbeddedDatabase();
        FCreatedDemo = !existed;
    } catch (const Exception& e) {
        // A failure is only shown: the dialog still opens, and the user can name a server instead.
        FError->setText(e.Message());
        FError->show();
    }
    QApplication::restoreOverrideCursor();
}

void TLoginDialog::UpdateInfo() {
    if (!FServer->text().trimmed().isEmpty()) {
        FInfo->hide();
        return;
    }
    const QString file = TMenuSession::EmbeddedPasswordFile();
    // Looked up on each call, because a log-in attempt can create the file while the dialog is
    // open.
    if (QFileInfo::exists(file))
        FInfo->setText(QStringLiteral("%1 La clave inicial de los usuarios de demostración está en el archivo:\n%2")
                           .arg(FCreatedDemo ? QStringLiteral("Se acaba de crear la base de demostración de este "
                                                              "equipo.")
                                             : QStringLiteral("Base de demostración de este equipo."),
                                file));
    else
        FInfo->setText(
            QStringLiteral("Base de demostración de este equipo: se crea al ingresar por primera vez, "
                           "y su clave inicial queda en el archivo:\n%1")
                .arg(file));
    FInfo->show();
}

// An error text left empty by the handlers below means success. The password box is not cleared
// after a failure, only selected, so that typing replaces it.
bool TLoginDialog::TryLogIn() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        FSession.LogIn(FServer->text(), FUser->text(), FPassword->text());
    } catch (const EAbort&) {
        // Gets a text of its own instead of the exception's message. Keep this handler ahead of
        // the general one.
        error = QStringLiteral("Se canceló la conexión con el servidor de aplicaciones.");
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    // The attempt may just have created the demo database and its password file, so the label is
    // refreshed before the error refers to it.
    UpdateInfo();
    if (!error.isEmpty()) {
        // Two flags, as the database can be created when the dialog opens or, if the server box
        // was emptied later, by the log-in itself.
        if (FCreatedDemo || FSession.CreatedEmbeddedDatabase())
            error += QStringLiteral("\nSe acaba de crear la base de demostración: use la clave inicial del "
                                    "archivo indicado arriba.");
        FError->setText(error);
        FError->show();
        FPassword->selectAll();
        FPassword->setFocus();
        return false;
    }
    FError->hide();
    accept();
    return true;
}
