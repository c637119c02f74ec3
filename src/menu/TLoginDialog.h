#pragma once
// The menu's log-in: server ("host:port", or blank for the demo database on this computer), user
// and password.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TMenuSession;

class TLoginDialog : public QDialog {
    Q_OBJECT

public:
    TLoginDialog(TMenuSession& session, const QString& server, QWidget* parent = nullptr);

    QLineEdit* ServerEdit() const { return FServer; }
    QLineEdit* UserEdit() const { return FUser; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLabel* InfoLabel() const { return FInfo; }
    QLabel* ErrorLabel() const { return FError; }
    QPushButton* LogInButton() const { return FLogIn; }
    /// Proposes the user; the focus then waits in the password box.
    void SetUser(const QString& user);

    /// Logs in with what was typed; closes the dialog on success, otherwise shows why and stays.
    bool TryLogIn();

private:
    void UpdateInfo();
    /// For the demo database of this computer: creates it (and its password file) when missing.
    void PrepareEmbeddedDatabase();

    TMenuSession& FSession;
    QLineEdit* FServer;
    QLineEdit* FUser;
    QLineEdit* FPassword;
    QLabel* FInfo;
    QLabel* FError;
    QPushButton* FLogIn;
    bool FCreatedDemo = false;
};
