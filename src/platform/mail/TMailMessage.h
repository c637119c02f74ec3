#pragma once
// One e-mail: headers, plain-text body lines and attached files.

#include <QString>
#include <QStringList>

struct TMailMessage {
    QString Subject;
    QString FromAddress;
    QString FromName;
    /// Recipient addresses.
    QStringList To;
    /// The body, one entry per line.
    QStringList BodyLines;
    /// Paths of files attached under their own names.
    QStringList Attachments;
};
