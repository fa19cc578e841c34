// The widget kit's tests: one application with the editor's dark theme.
#ifndef WIDGET_TEST_ENV_H
#define WIDGET_TEST_ENV_H

#include "../PictureChecks.h"
#include "../TestApp.h"
#include "KTheme.h"

class ThemedTestApp : public TestApp
{
public:
    explicit ThemedTestApp(const char* programName = "widgets_test") : TestApp(programName) {}

protected:
    void afterApp(QApplication& app) override { KTheme::apply(app); }
};

static ::testing::Environment* const widgetTestEnv =
    ::testing::AddGlobalTestEnvironment(new ThemedTestApp);

#endif
