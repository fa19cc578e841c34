// The one application object of a test program: made before its first test and deleted after
// its last. A program that needs more (a theme, a settings store of its own, answered prompts)
// derives from TestApp and fills in the steps around the application's life.
#ifndef TOVRA_TESTS_TEST_APP_H
#define TOVRA_TESTS_TEST_APP_H

#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "QtPrinters.h"

class TestApp : public ::testing::Environment
{
public:
    explicit TestApp(const char* programName = "tovra_test") : m_programName(programName) {}

    void SetUp() final
    {
        beforeApp();
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(m_programName), nullptr};
        m_app = new QApplication(argc, argv);
        afterApp(*m_app);
    }
    void TearDown() final
    {
        beforeQuit();
        delete m_app;
        m_app = nullptr;
        afterQuit();
    }

protected:
    // Before the application exists: environment variables Qt reads at start.
    virtual void beforeApp() {}
    // Once it exists: theme, handlers, paths.
    virtual void afterApp(QApplication&) {}
    virtual void beforeQuit() {}
    // After it is gone: temporary folders.
    virtual void afterQuit() {}

private:
    const char* m_programName;
    QApplication* m_app = nullptr;
};

#ifdef TOVRA_SCREENS_DIR
// Saves what the widget shows now as screens/<name>.png; false when it cannot be written.
inline bool saveScreen(QWidget& widget, const QString& name)
{
    return widget.grab().save(QStringLiteral(TOVRA_SCREENS_DIR) + '/' + name + ".png");
}

// Shows the widget if it is hidden and saves its picture as screens/<name>.png for people to look
// through.
inline void grabScreen(QWidget& widget, const QString& name)
{
    if (!widget.isVisible())
        widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(saveScreen(widget, name)) << name.toStdString();
}
#endif

#endif
