#pragma once
// Notes against a real server on a copy of the demo database: rows written and read straight in
// the database file as another program would, and a notes form answered by the test driver.

#include "appserver/SqlBackend.h"
#include "module/data/DataTestFixture.h"
#include "module/notes/UNotas.h"
#include "platform/db/TField.h"

#include <QDateTime>
#include <QVariant>

namespace notes_test {

class NotesTest : public data_test::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        connection = Connect();
        // The demo database comes with notes of its own; each test starts from none.
        for (const char* table : {"GN_NOTAS", "GN_NFILE", "GN_CONOT"})
            Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    void Sql(const QString& sql, const QList<TParamValue>& params = {}) {
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        db->Execute(sql, params);
    }
    QList<QVariantList> Rows(const QString& sql, const QList<TParamValue>& params = {}) {
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        return db->Execute(sql, params).Rows;
    }
    static TParamValue Text(const QString& name, const QVariant& value) {
        return TParamValue{name, TFieldType::ftString, value};
    }
    static TParamValue Int(const QString& name, int value) {
        return TParamValue{name, TFieldType::ftInteger, value};
    }

    /// A note stored by another client. An empty field makes it a note about the whole form.
    void AddNote(int rmt, const QString& user, const QString& type, const QString& field = QString(),
                 const QString& value = QString(), const QString& form = QStringLiteral("FrmPelmar"),
                 const QString& topic = QStringLiteral("Tema")) {
        const QVariant null = QVariant::fromValue(nullptr);
        Sql(QStringLiteral(
                "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, ALE_NOTA, TIP_ALER, TEM_NOTA, "
                "USU_NOTA, USU_ALTE, MOS_NOTA, COR_ALER, CUM_ALER, ACT_USUA, ACT_ESTA) VALUES (:PST_FOR, "
                ":PIN_RMT, :PST_CAM, :PST_CON, 'N', :PST_TIP, :PST_TEM, :PST_USU, :PST_USU, 'N', 'N', 'N', "
                ":PST_USU, 'A')"),
            {Text("PST_FOR", form), Int("PIN_RMT", rmt),
             Text("PST_CAM", field.isEmpty() ? null : QVariant(field)),
             Text("PST_CON", field.isEmpty() ? null : QVariant(value)), Text("PST_TIP", type),
             Text("PST_TEM", topic), Text("PST_USU", user)});
    }
    void AddFile(int rmt, const QString& path, const QString& description,
                 const QString& form = QStringLiteral("FrmPelmar")) {
        Sql(QStringLiteral(
                "INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE, ACT_USUA, ACT_ESTA) VALUES "
                "(:PST_FOR, :PIN_RMT, :PST_RUT, :PST_DES, 'ADMIN', 'A')"),
            {Text("PST_FOR", form), Int("PIN_RMT", rmt), Text("PST_RUT", path),
             Text("PST_DES", description)});
    }
    QList<int> StoredNumbers(const QString& form = QStringLiteral("FrmPelmar")) {
        QList<int> numbers;
        for (const QVariantList& row :
             Rows(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE FOR_NOTA = :PST_FOR ORDER BY RMT_NOTA"),
                  {Text("PST_FOR", form)}))
            numbers << row[0].toInt();
        return numbers;
    }

    /// A notes form that the fixture frees.
    TFrmNotas* NewForm() {
        auto* form = new TFrmNotas(&FOwner);
        return form;
    }

    /// Lists the notes of FrmPelmar for ADMIN (form-level, or of COD_EMPR = value) and runs `act` on the
    /// form while it is shown.
    void WithNotes(const std::function<void(TFrmNotas&)>& act, const QString& field = QString(),
                   const QString& value = QString(), const QString& user = QStringLiteral("ADMIN")) {
        driver.AnswerModal(
            [act](TCustomForm& f) {
                act(static_cast<TFrmNotas&>(f));
                return mrOk;
            },
            QStringLiteral("TFrmNotas"));
        TFrmNotas* form = NewForm();
        form->PGenerarNotas(&FOwner, connection, user, QStringLiteral("FrmPelmar"),
                            QStringLiteral("Ubicaciones"), field,
                            field.isEmpty() ? QString() : QStringLiteral("Empresa"), value);
    }

    static TField* F(TFrmNotas& form, const char* name) {
        return form.QryGnNotas->FieldByName(QString::fromLatin1(name));
    }

    SDCOMConnection* connection = nullptr;
};

} // namespace notes_test
