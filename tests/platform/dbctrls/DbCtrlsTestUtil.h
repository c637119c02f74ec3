#pragma once
// Shared pieces of the data-aware control tests: a small client dataset on a form with a data
// source, and the keyboard and focus events a user would send.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TUIDriver.h"
#include "platform/ui/UITestFixture.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

/// Types the text into the widget, one key press per character.
inline void TypeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isLetter() ? c.toUpper().unicode() : c.unicode(), Qt::NoModifier,
                        QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
}

/// What leaving a control does (the focus moved elsewhere).
inline void LeaveControl(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

inline void EnterControl(QWidget* widget) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &in);
}

/// A form holding "Cds" (ID integer key, NAME string(10), ACTIVO boolean, TIPO string(1)) and the
/// data source "Dts" over it, with the UI test driver installed.
class DbCtrlsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        form = std::make_unique<TForm>();
        form->SetBounds(0, 0, 480, 320);
        cds = new TClientDataSet(form.get());
        cds->SetName(QStringLiteral("Cds"));
        cds->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
        cds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
        cds->FieldDefs().Add(QStringLiteral("ACTIVO"), TFieldType::ftBoolean);
        cds->FieldDefs().Add(QStringLiteral("TIPO"), TFieldType::ftString, 1);
        cds->CreateDataSet();
        cds->AppendRecord({1, QStringLiteral("Ana"), true, QStringLiteral("S")});
        cds->AppendRecord({2, QStringLiteral("Beto"), false, QStringLiteral("N")});
        cds->AppendRecord({3, QStringLiteral("Carla"), true, QStringLiteral("X")});
        cds->MergeChangeLog();
        cds->First();
        dts = new TDataSource(form.get());
        dts->SetName(QStringLiteral("Dts"));
        dts->SetDataSet(cds);
    }
    void TearDown() override {
        form.reset();
        UITest::TearDown();
    }

    QString Name() const { return cds->FieldByName(QStringLiteral("NAME"))->AsString(); }

    std::unique_ptr<TForm> form;
    TClientDataSet* cds = nullptr;
    TDataSource* dts = nullptr;
};
