#pragma once
// A fixture for tests of forms and dialogs: every dialog is answered by the test driver's script;
// an unexpected dialog fails the test at once, a script left over fails it at the end.

#include "platform/ui/TTestUIDriver.h"

#include <gtest/gtest.h>

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.OnFailure = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        previous = SetUIDriver(&driver);
    }
    void TearDown() override {
        SetUIDriver(previous);
        if (driver.Pending() > 0)
            ADD_FAILURE() << driver.Pending() << " scripted answer(s) were never asked for";
    }

    TTestUIDriver driver;

private:
    TUIDriver* previous = nullptr;
};
