/*
 * Runs the updater program: it builds the application, reads the command line into an
 * UpdaterCommand, loads the translators, then starts the update controller and its event loop.
 * readCommandLine has two outcomes. It can apply "-p" and "-c" to the shared controller and ask
 * for a run. It can also end the program at once, after the compressor mode "-a" or after printing
 * the usage. The language step must come after the command line, because "-p" can change the
 * folder it reads from. An environment variable can arm a step hook that kills the process at a
 * chosen installation change.
 */
#include "UpdaterMain.h"

#include "QtComp.h"
#include "UpdateInstaller.h"
#include "UpdateSonaricPro.h"
#include "UpdaterPrompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

#include <csignal>
#include <cstdio>

namespace {

const QString LangKey;
const QString LangFileName;
const QString LangDirPath;

void warningLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Shadows QObject::tr inside this file, so the free functions below translate in the
// "UpdateSonaricPro" context.
QString tr(const char* text)
{
    return QCoreApplication::translate("UpdateSonaricPro", text);
}

} // namespace

QString updaterTestCode()
{
    return QStringLiteral("EssaiDeMiseAJour");
}

int usage(const QString& program)
{
    warningLine(QStringLiteral("Usage : "));
    warningLine(
        QStringLiteral("   ") + program
        + QStringLiteral(" [[-p tovrasonaric_exec_path] [-c mdp]] | [-a src_file dst_file]"));
    // The negative value becomes the process exit code through readCommandLine and updaterMain.
    return -1;
}

bool qt_compress(const QString& source, const QString& target, int level)
{
    QString error;
    // On failure the error text is printed on its own line first, then readCommandLine adds the "
    // ERROR !" line.
    if (QtComp::compressFile(source, target, level, &error))
        return true;
    warningLine(error);
    return false;
}

UpdaterCommand readCommandLine(const QStringList& arguments, UpdateSonaricPro& controller)
{
    UpdaterCommand command;
    command.base = QCoreApplication::applicationDirPath();
    // value(0) gives an empty program name on an empty list; the loop then does nothing and the
    // run goes ahead.
    const QString program = arguments.value(0);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // "-p" and "-c" take the next argument; without one they fall to the usage branch.
        const bool hasValue = i + 1 < arguments.size();
        if (option == QLatin1String("-p") && hasValue) {
            QString folder = arguments[++i];
            // Strips one pair of surrounding quotes: a 6-character argument "/opt" written with
            // its quotes becomes /opt through mid(1, 4).
            if (folder.size() >= 2 && folder.startsWith(QLatin1Char('"'))
                && folder.endsWith(QLatin1Char('"')))
                folder = folder.mid(1, folder.size() - 2);
            controller.setApplicationDirPath(folder);
            // The language files are then looked for under this folder instead of the updater's
            // own.
            command.base = folder;
        } else if (option == QLatin1String("-c") && hasValue) {
            // The controller learns whether the code matched, and a box tells the user either way.
            const bool test = arguments[++i] == updaterTestCode();
            UpdaterPrompt::information(&controller, tr("Update Sonaric"),
                                       test ? tr("Test en cours !") : tr("Code Inconnu !"));
            controller.setTest(test);
        } else if (option == QLatin1String("-a") && i == 1 && arguments.size() >= 4) {
            const QString source = arguments[2];
            const QString target = arguments[3];
            std::fprintf(stderr, "Compress : %s to %s ... ", source.toLocal8Bit().constData(),
                         target.toLocal8Bit().constData());
            // The level is the fifth argument when given, else 9; a non-numeric level becomes 0
            // through toInt.
            const int level = arguments.size() > 4 ? arguments[4].toInt() : 9;
            const bool ok = qt_compress(source, target, level);
            warningLine(ok ? QStringLiteral(" Ok !") : QStringLiteral(" ERROR !"));
            command.exitCode = ok ? 0 : -1;
            return command;
        } else {
            // Also "-p" or "-c" without their value.
            command.exitCode = usage(program);
            return command;
        }
    }
    // Reached only when every option was consumed without error, or when there were no options at
    // all.
    command.run = true;
    return command;
}

bool langInit(const QString& base)
{
    // With no key configured the language is the default one.
    QString language = QStringLiteral("EN");
    // With a key, the language comes from the INI file at base/LangDirPath+LangFileName, and a
    // missing entry keeps EN.
    if (!LangKey.isEmpty()) {
        const QSettings file(base + QLatin1Char('/') + LangDirPath + LangFileName,
                             QSettings::IniFormat);
        language = file.value(LangKey, language).toString();
    }
    QTranslator program;
    QTranslator qt;
    // Both translators come from Qt resources named after the language; either one missing stops
    // the start-up after an error box.
    if (!program.load(QStringLiteral(":/TovraTr/") + language)) {
        UpdaterPrompt::critical(nullptr, tr("Error"), tr("Cannot open Tovra languages files!"));
        return false;
    }
    if (!qt.load(QStringLiteral(":/QtTr/") + language)) {
        UpdaterPrompt::critical(nullptr, tr("Error"), tr("Cannot open Qt languages files!"));
        return false;
    }
    QCoreApplication::installTranslator(&program);
    QCoreApplication::installTranslator(&qt);
    return true;
}

int updaterMain(int argc, char** argv)
{
    // QApplication must exist before QCoreApplication::arguments() and before any box opens.
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    UpdateSonaricPro* controller = UpdateSonaricPro::getInstance();
    const UpdaterCommand command = readCommandLine(arguments, *controller);
    if (!command.run)
        return command.exitCode;
    // A failed language load ends with exit code 0 after its error box.
    if (!langInit(command.base))
        return 0;
    // The test of interrupted installations stops the program the hard way after the given
    // change of the installation, as a power cut or a kill would.
    bool killAt = false;
    // killAt stays false when the variable is unset or not an integer, so the hook is armed only
    // for a numeric value; with 3, the process dies when the step count reaches 3.
    const int change = qEnvironmentVariableIntValue("TOVRA_UPDATER_KILL_AT_CHANGE", &killAt);
    if (killAt) {
        UpdateInstaller::setStepHook([change](int done) {
            if (done == change)
                std::raise(SIGKILL);
        });
    }
    app.setQuitOnLastWindowClosed(true);
    // Queued, so a closed signal sent before exec() starts is delivered once the loop runs, and
    // quit() then takes effect.
    QObject::connect(controller, &UpdateSonaricPro::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A failed start ends with exit code 0 without entering the event loop.
    if (!controller->start())
        return 0;
    return app.exec();
}
