// The linked-libraries list over the suite's real libraries: a versioned library shows its
// folder, version and file date, one without a version only its folder, one that does not load
// no row at all.

#include "ScreenShots.h"
#include "module/dialogs/UDlgDependInfo.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/QtPrinters.h"
#include "platform/ui/TControl.h"
#include "platform/ui/UITestFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace dialogs_test;

namespace {

// Checks the linked-libraries dialog against a folder of prepared files. SetUp names that folder
// in TESMAR_LIB_PATH, Place fills it with copies of one real library, and Rows turns the dialog's
// dataset into values that can be compared. The first test covers the whole list as shown to the
// user. The other two call the look-up and the version reader directly and check what they do for
// libraries that are absent or have no version.
struct Row {
    QString Nombre, Ruta, Version, Fecha;
    bool operator==(const Row&) const = default;
};

// The test library uses this to print a row, alone or within a list, when a check fails.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << '{' << r.Nombre.toStdString() << ", " << r.Ruta.toStdString() << ", "
               << r.Version.toStdString() << ", " << r.Fecha.toStdString() << '}';
}

class DependInfoTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        // The programs' folder, where the suite's libraries are built.
        built = QCoreApplication::applicationDirPath() + QStringLiteral("/libZelParams.so");
        ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
        // Remembers whether the variable existed at all, so that TearDown can remove it instead of
        // leaving it set to an empty value.
        had = qEnvironmentVariableIsSet("TESMAR_LIB_PATH");
        saved = qgetenv("TESMAR_LIB_PATH");
        // Searched before the programs' folder, so these stand for the suite's files.
        qputenv("TESMAR_LIB_PATH", dir.path().toLocal8Bit());
    }
    void TearDown() override {
        if (had)
            qputenv("TESMAR_LIB_PATH", saved);
        else
            qunsetenv("TESMAR_LIB_PATH");
        UITest::TearDown();
    }
    /// A copy of a real library under `name`, modified at `stamp`.
    QString Place(const QString& name, const QDateTime& stamp) {
        // The copy does not overwrite, so a name can be placed once in a test. The time is set
        // last and needs an open file; ReadWrite opens it without emptying it.
        const QString file = folder + name;
        EXPECT_TRUE(QFile::copy(built, file)) << file.toStdString();
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        return file;
    }
    // Starts from the first record on each call and leaves the cursor past the last one.
    QList<Row> Rows(TDlgDependInfo* dialog) {
        QList<Row> rows;
        TClientDataSet* cds = dialog->cdsMain;
        for (cds->First(); !cds->Eof(); cds->Next())
            rows.append({cds->FieldByName(QStringLiteral("LIB_NOMB"))->AsString(),
                         cds->FieldByName(QStringLiteral("LIB_FILE"))->AsString(),
                         cds->FieldByName(QStringLiteral("LIB_VERS"))->AsString(),
                         cds->FieldByName(QStringLiteral("LIB_FECH"))->AsString()});
        return rows;
    }

    QTemporaryDir dir;
    QString folder, built;
    QByteArray saved;
    bool had = false;
};

TEST_F(DependInfoTest, VersionedPlainAndBrokenLibraries) {
    const QDateTime stamp(QDate(2025, 3, 15), QTime(10, 20, 30));
    // The version comes from the file name at the end of the links: libZelParams.so leads to
    // libZelParams.so.14 and that to libZelParams.so.14.0.2, hence "14.0.2". The contents play no
    // part, as libZelNota.so below is a copy of the same library and shows no version.
    Place(QStringLiteral("libZelParams.so.14.0.2"), stamp);
    // The link holds a bare file name, which the system resolves from the folder the link is in.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("libZelParams.so.14.0.2"), folder + QStringLiteral("libZelParams.so.14")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("libZelParams.so.14"), folder + QStringLiteral("libZelParams.so")));
    Place(QStringLiteral("libZelNota.so"), stamp);
    QFile broken(folder + QStringLiteral("libZelCorreo.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no es una biblioteca");
    broken.close();

    auto* dialog = CreateForm<TDlgDependInfo>();
    ASSERT_TRUE(dialog->cdsMain->Active());
    // The dataset is open but has no rows until the dialog is shown.
    EXPECT_TRUE(dialog->cdsMain->IsEmpty());
    // Registered before ShowModal, which returns only when the dialog has been answered; the
    // picture is taken while it is still up.
    driver.AnswerModal(
        [&](TCustomForm& form) {
            SaveScreen(form.Widget(), QStringLiteral("dialogs_librerias"));
            return mrOk;
        },
        QStringLiteral("TDlgDependInfo"));
    dialog->ShowModal();
    const QList<Row> rows = Rows(dialog);

    const Row versioned{QStringLiteral("libZelParams.so"), folder, QStringLiteral("14.0.2"),
                        QStringLiteral("15/03/2025 10:20:30")};
    // The date is empty although the file has the same stamp as the other: it is filled in only
    // along with a version.
    const Row plain{QStringLiteral("libZelNota.so"), folder, QString(), QString()};
    EXPECT_TRUE(rows.contains(versioned)) << ::testing::PrintToString(rows);
    EXPECT_TRUE(rows.contains(plain)) << ::testing::PrintToString(rows);
    for (const Row& r : rows)
        EXPECT_NE(r.Nombre, QStringLiteral("libZelCorreo.so"));

    // The other libraries come from the programs' folder when they are built; every row keeps
    // the order of the list and names a folder.
    int last = -1;
    // Each position must be greater than the one before, so 0, 2, 5 passes and 0, 2, 2 fails as a
    // repeat. A name outside the list gives -1, which fails even on the first row because last
    // starts at -1.
    for (const Row& r : rows) {
        const int at = TDlgDependInfo::Librerias().indexOf(r.Nombre);
        EXPECT_GT(at, last) << r;
        last = at;
        EXPECT_TRUE(r.Ruta.endsWith(QLatin1Char('/'))) << r;
    }

    // Showing again lists the same rows once.
    dialog->MostrarInfoDependencias();
    // Read before Rows moves the cursor: filling the list has to leave it on the first record.
    EXPECT_EQ(dialog->cdsMain->RecNo(), 1);
    EXPECT_EQ(Rows(dialog), rows);
    dialog->Free();
}

TEST_F(DependInfoTest, UnknownLibraryGivesAnEmptyRecord) {
    auto* dialog = CreateForm<TDlgDependInfo>();
    // A library that is not found raises nothing here; the caller has to look at the empty fields.
    const TDependInfo info = dialog->getLibraryInfo(QStringLiteral("libZelNoExiste.so"));
    EXPECT_EQ(info.FileName, QString());
    EXPECT_EQ(info.Ruta, QString());
    dialog->Free();
}

TEST_F(DependInfoTest, VersionReaderFailsWithTheSystemsMessage) {
    Place(QStringLiteral("libSinVersion.so"), QDateTime::currentDateTime());
    // Code 2 is for a file that does not exist, 1813 for one that does exist but has no version in
    // its name. Both the message and the code are checked.
    const struct {
        QString file;
        QString message;
        int code;
    } cases[] = {
        {folder + QStringLiteral("libNoEsta.so"),
         QStringLiteral("El sistema no puede encontrar el archivo especificado."), 2},
        {folder + QStringLiteral("libSinVersion.so"),
         QStringLiteral("No se encuentra el tipo de recurso especificado en el archivo de imagen."), 1813},
    };
    for (const auto& c : cases) {
        try {
            GetFileVersionString(c.file);
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const EOSError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.ErrorCode, c.code);
        }
    }
}

} // namespace
