#pragma once
// What the links started: a stand-in program and a stand-in browser opener (TESMAR_OPENER), both
// a script that writes the arguments it received, NUL-separated, to its own file. The suite root
// and the library search are pointed at temporary folders for the test.

#include "module/controls/ZInfoAyuda.h"
#include "platform/rtl/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace links_test {

class LinkRecorder {
public:
    LinkRecorder() {
        EXPECT_TRUE(FDir.isValid());
        for (const char* name : {"TESMAR_OPENER", "TESMAR_ROOT", "TESMAR_LIB_PATH"})
            FSaved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        Program = Script(QStringLiteral("programa"));
        qputenv("TESMAR_OPENER", Script(QStringLiteral("navegador")).toLocal8Bit());
        qputenv("TESMAR_ROOT", FDir.filePath(QStringLiteral("raiz")).toLocal8Bit());
        qunsetenv("TESMAR_LIB_PATH");
    }
    ~LinkRecorder() {
        for (const Saved& s : FSaved) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    /// The arguments the stand-in program received, once it has run.
    QStringList ProgramArguments() { return Recorded(QStringLiteral("programa")); }
    /// The arguments the browser opener received.
    QStringList OpenedAddresses() { return Recorded(QStringLiteral("navegador")); }
    /// What the parameter library was last given (it keeps it below the suite root).
    QString LaunchParameters() const {
        const QDir dir(FDir.filePath(QStringLiteral("raiz/zdblocal/Parametros")));
        const QStringList files = dir.entryList(QDir::Files);
        if (files.isEmpty()) return QStringLiteral("<nothing>");
        QFile f(dir.filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
    }
    /// A folder searched for libraries before the programs' folder.
    QString LibraryFolder() {
        const QString folder = FDir.filePath(QStringLiteral("bibliotecas"));
        QDir().mkpath(folder);
        qputenv("TESMAR_LIB_PATH", folder.toLocal8Bit());
        return folder;
    }
    /// Forgets what the scripts recorded, for the next start.
    void Clear() {
        for (const QString& name : {QStringLiteral("programa"), QStringLiteral("navegador")})
            QFile::remove(RecordFile(name));
    }

    QString Program;

private:
    QString RecordFile(const QString& name) const { return FDir.filePath(name + QStringLiteral(".args")); }
    QString Script(const QString& name) {
        const QString file = FDir.filePath(name + QStringLiteral(".sh"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(RecordFile(name))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    QStringList Recorded(const QString& name) {
        const QString file = RecordFile(name);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(file) && clock.elapsed() < 20000)
            QThread::msleep(10);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<never ran>")};
        // The count first, so that no argument and one empty argument differ.
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
        args.removeLast(); // after the last terminator
        if (args.isEmpty() || args.takeFirst().toInt() != args.size()) return {QStringLiteral("<garbled>")};
        return args;
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool had;
    };
    QList<Saved> FSaved;
    QTemporaryDir FDir;
};

/// The parameters of an address built by the links, decoded.
inline QString DecodedParameters(const QString& address) {
    const qsizetype k = address.indexOf(QStringLiteral("K="), 0, Qt::CaseInsensitive);
    return k < 0 ? QStringLiteral("<no K=>") : DecodificarK(address.mid(k + 2));
}

} // namespace links_test
