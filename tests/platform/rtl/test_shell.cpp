/*
 * Checks opening files and addresses through an external opener, starting programs with a command
 * line, and queries about the machine and session. The fixture puts a recording script in the
 * opener's place. As the script runs detached, tests wait for its record file and compare the
 * arguments it received.
 */
#include "platform/rtl/Shell.h"
#include "platform/rtl/SysInfo.h"

#include "QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A stand-in opener and program: a script that writes its arguments, one a line, to a file.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The old values are collected before they are overridden below, so TearDown can restore
        // them or unset the variable again.
        for (const char* name : {"TESMAR_OPENER", "TESMAR_ROOT"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        script = dir.filePath("registrar.sh");
        record = dir.filePath("argumentos.txt");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it when done, so once the record
        // exists it is complete. The arg call replaces only %1, in all three places, and leaves
        // the %s for printf.
        f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(record)
                    .toUtf8());
        // Closing flushes the text, and Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("TESMAR_OPENER", script.toUtf8());
        qputenv("TESMAR_ROOT", dir.filePath("raiz").toUtf8());
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // The recorded arguments once the detached script has run (it renames its file when done).
    QStringList recorded() {
        // Polls every 20 milliseconds for up to 20 seconds. If no record appears, the marker it
        // returns makes the comparison fail with a clear text.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(record) && clock.elapsed() < 20000)
            QThread::msleep(20);
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return {"<never ran>"};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        // The last line also ends in a newline, so splitting leaves one empty part that is no
        // argument.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    struct Saved {
        const char* name;
        QByteArray value;
        bool had;
    };
    QList<Saved> saved;
    QTemporaryDir dir;
    QString script, record;
};

TEST_F(ShellTest, OpensExistingFilesThroughTheOpener) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("raiz/Ayuda")));
    QFile page(dir.filePath("raiz/Ayuda/ubicacion.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // Starts with old text to show that success clears it.
    QString error = "previo";
    ASSERT_TRUE(ShellOpen("c:\\Tesmar\\Ayuda\\ubicacion.html", &error)) << error.toStdString();
    EXPECT_EQ(error, "");
    EXPECT_EQ(recorded(), QStringList({dir.filePath("raiz/Ayuda/ubicacion.html")}));
}

TEST_F(ShellTest, AddressesPassThrough) {
    // The question mark and ampersand must arrive unchanged in one argument, which a command line
    // interpreted by a shell would not ensure.
    ASSERT_TRUE(ShellOpen("https://ejemplo.test/ayuda?x=1&y=2"));
    EXPECT_EQ(recorded(), QStringList({"https://ejemplo.test/ayuda?x=1&y=2"}));
}

TEST_F(ShellTest, MissingFilesAndProgramsAreNotFound) {
    struct Case {
        QString target;
        QString named;
    };
    // A Windows path, a local path and a file address are all refused with the same message, which
    // names the local path that was looked for.
    const Case cases[] = {
        {"c:\\Tesmar\\Ayuda\\falta.html", dir.filePath("raiz/Ayuda/falta.html")},
        {dir.filePath("falta.docx"), dir.filePath("falta.docx")},
        {"file://" + dir.filePath("falta.pdf"), dir.filePath("falta.pdf")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ShellOpen(c.target, &error)) << c.target.toStdString();
        EXPECT_EQ(error, "El sistema no puede encontrar el archivo especificado: " + c.named);
    }
    QString error;
    EXPECT_FALSE(ShellExecuteProgram("programa-que-no-existe.exe", "a b", &error));
    EXPECT_EQ(error, "El sistema no puede encontrar el archivo especificado: programa-que-no-existe.exe");
    EXPECT_FALSE(ShellExecuteProgram(dir.filePath("no-esta.sh"), "", &error));
    // Now the target exists but the opener does not, so the failure has to come from starting the
    // opener.
    qputenv("TESMAR_OPENER", dir.filePath("sin-abridor").toUtf8());
    QFile file(dir.filePath("existe.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(ShellOpen(file.fileName(), &error)); // the opener itself cannot start
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(record));
}

TEST_F(ShellTest, ProgramsGetTheirCommandLineSplit) {
    QString error;
    // Quotes group words and are removed, backslashes stay, and the double space does not produce
    // an empty argument.
    ASSERT_TRUE(ShellExecuteProgram(script, "\"C:\\Plantillas\\CW Plan01.docx\" /n  otro", &error))
        << error.toStdString();
    EXPECT_EQ(recorded(), QStringList({"C:\\Plantillas\\CW Plan01.docx", "/n", "otro"}));
}

TEST(SysInfo, MachineAndSession) {
    EXPECT_EQ(GetFileVersion(), "1.0.0.0");
    EXPECT_FALSE(GetComputerName().isEmpty());
    EXPECT_FALSE(GetUserName().isEmpty());
    const bool hadComputer = qEnvironmentVariableIsSet("COMPUTERNAME");
    const QByteArray computer = qgetenv("COMPUTERNAME");
    // Without the variable, the lookup falls back to the computer name; once it is set, its value
    // wins.
    qunsetenv("COMPUTERNAME");
    EXPECT_EQ(GetEnvironmentVariable("COMPUTERNAME"), GetComputerName());
    SetEnvironmentVariable("COMPUTERNAME", "PUESTO-7");
    EXPECT_EQ(GetEnvironmentVariable("COMPUTERNAME"), "PUESTO-7");
    if (hadComputer)
        qputenv("COMPUTERNAME", computer);
    else
        qunsetenv("COMPUTERNAME");
    // The fallback to the home folder can only be seen where the variable is not already set.
    if (!qEnvironmentVariableIsSet("USERPROFILE")) {
        EXPECT_EQ(GetEnvironmentVariable("USERPROFILE"), QDir::homePath());
    }
    EXPECT_EQ(GetEnvironmentVariable("TESMAR_VARIABLE_QUE_NO_EXISTE"), "");
    // Every interface address is a dotted quad; loopback is there and comes last.
    const QStringList local = LocalIPv4Addresses();
    // The list must not be empty before its last entry is read.
    ASSERT_FALSE(local.isEmpty());
    EXPECT_TRUE(local.last().startsWith("127."));
    for (const QString& a : local)
        EXPECT_EQ(a.split('.').size(), 4) << a.toStdString();
    for (const QString& a : HostIPv4Addresses())
        EXPECT_EQ(a.split('.').size(), 4) << a.toStdString();
}

} // namespace
