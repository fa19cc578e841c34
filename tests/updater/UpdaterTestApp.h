// One QApplication for a whole test program and a recorder of the updater's message boxes.
#ifndef UPDATER_TEST_APP_H
#define UPDATER_TEST_APP_H

#include "../PollUntil.h"
#include "../TestApp.h"
#include "UpdaterPrompt.h"

#include <QDir>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

class UpdaterAppEnvironment : public TestApp
{
public:
    UpdaterAppEnvironment() : TestApp("updater_test") {}

protected:
    void beforeApp() override
    {
        // Qt's own event dispatcher: GLib's wake-up descriptor is not visible to ThreadSanitizer.
        qputenv("QT_NO_GLIB", "1");
        // The editor's settings store of this run only.
        m_config = QDir::tempPath() + QStringLiteral("/updater_test_config_")
                   + QString::number(QCoreApplication::applicationPid());
        qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
    }
    void afterQuit() override { QDir(m_config).removeRecursively(); }

private:
    QString m_config;
};

static ::testing::Environment* const updaterAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new UpdaterAppEnvironment);

// Records the text of every box shown while it lives.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previous = UpdaterPrompt::setHandler([this](const UpdaterPrompt::Request& r) {
            texts << r.text;
            titles << r.title;
            if (r.yes)
                *r.yes = answerYes;
        });
    }
    ~BoxRecorder() { UpdaterPrompt::setHandler(m_previous); }

    QStringList texts;
    QStringList titles;
    bool answerYes = false; // the answer to every question

private:
    UpdaterPrompt::Handler m_previous;
};

#endif
