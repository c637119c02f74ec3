#pragma once
// The pickers against a real in-process server on a copy of the demo database: a logged-in
// connection, a form that owns the pickers, plain reads through the generic provider, and the
// pictures people look at.

#include "module/data/DataTestFixture.h"
#include "platform/ui/TForm.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace pickers_test {

class PickersTest : public data_test::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        connection = Connect();
        form = new TForm();
        form->SetName(QStringLiteral("FrmUbicacion"));
    }
    void TearDown() override {
        form->Free();
        DataTest::TearDown();
    }

    /// The rows of a query through the generic provider, each as its values in column order.
    QList<QVariantList> Rows(const QString& sql) {
        SClientDataSet cds;
        cds.SetRemoteServer(connection);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QList<QVariantList> rows;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            QVariantList row;
            for (int i = 0; i < cds.FieldCount(); ++i)
                row << cds.Fields()[i]->Value();
            rows << row;
        }
        return rows;
    }

    /// Saves the widget as drawn now under <build>/screens/ and reads it back.
    static void SaveScreen(QWidget* widget, const QString& name) {
        const QByteArray build = qgetenv("TESMAR_BINARY_DIR");
        const QString root = build.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                             : QString::fromLocal8Bit(build);
        const QString dir = QDir(root).absolutePath() + QStringLiteral("/screens");
        QDir().mkpath(dir);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QCoreApplication::processEvents();
        ASSERT_TRUE(widget->grab().save(file, "PNG")) << file.toStdString();
        EXPECT_FALSE(QImage(file).isNull());
    }

    SDCOMConnection* connection = nullptr;
    TForm* form = nullptr;
};

} // namespace pickers_test
