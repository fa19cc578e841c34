// The updater's installation of 3,000 files (new versions of files in 8 folders) as the update
// window meets it: the journaled commit on its worker thread, its step lines carried to the shown
// window by the program's own step log, beside the same commit posting one line per step and the
// same renames done by Qt on the GUI thread. Each reports the longest time the event loop went
// without its 10 ms timer (the goal: under 100 ms).
#include <benchmark/benchmark.h>

#include "UpdateInstaller.h"
#include "UpdateWindowUi.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

constexpr int FileCount = 3000;
constexpr int FolderCount = 8;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_updater_install";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

// An editor folder with the old files and a download folder with their new versions.
struct Install {
    Install()
    {
        for (int i = 0; i < FileCount; ++i) {
            write(editor() + relative(i), "old " + QByteArray::number(i));
            write(staged(i), "new " + QByteArray::number(i));
        }
    }
    QString editor() const { return QDir::cleanPath(dir.path()) + QStringLiteral("/app"); }
    QString work() const { return editor() + QStringLiteral("/.tvrudttmp"); }
    static QString relative(int i)
    {
        return QStringLiteral("/lib%1/file%2.so").arg(i % FolderCount).arg(i);
    }
    QString staged(int i) const { return work() + QStringLiteral("/TovraMedia/file%1.so").arg(i); }
    QTemporaryDir dir;
};

// Runs work while the event loop turns; the longest gap between two 10 ms ticks, in ms.
template <typename Work>
qint64 longestStallWhile(Work work)
{
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer tick;
    qint64 longest = 0;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, clock.restart()); });
    clock.start();
    tick.start();
    QTimer::singleShot(0, [&] { work(loop); });
    loop.exec();
    return qMax(longest, clock.elapsed());
}

// Commits the install on a worker while the shown window receives each step's line: through the
// program's step log (batched), or posted one by one; the longest stall of the event loop, in ms.
qint64 installWithWindow(bool batched, bool* installed)
{
    Install install;
    UpdateWindowUi window(QStringLiteral("1.0"), QStringLiteral("2.0"));
    window.show();
    UpdateStepLog log(&window);
    const auto toWindow = [&](const UpdateInstaller::Step& step) {
        if (batched) {
            log.step(step);
            return;
        }
        const QString line = QStringLiteral("Install: ") + step.label;
        QMetaObject::invokeMethod(
            &window, [&window, line] { window.addLine(line); }, Qt::QueuedConnection);
    };
    return longestStallWhile([&](QEventLoop& loop) {
        QThread* worker = QThread::create([&] {
            UpdateInstaller installer(install.editor(), install.work());
            QString error;
            QStringList failures;
            for (int i = 0; i < FileCount; ++i)
                *installed = installer.addFile(install.staged(i), Install::relative(i).mid(1),
                                               QStringLiteral("f"), QStringLiteral("2"), &error)
                             && *installed;
            *installed = installer.commit(toWindow, &failures) && *installed;
        });
        // Queued after every line the worker posted, so the window has them all at the end.
        QObject::connect(
            worker, &QThread::finished, &loop,
            [&] {
                log.flush();
                loop.quit();
            },
            Qt::QueuedConnection);
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
    });
}

void BM_UpdaterInstallOnItsWorker(benchmark::State& state)
{
    app();
    qint64 longest = 0;
    bool installed = true;
    for (auto _ : state)
        longest = qMax(longest, installWithWindow(true, &installed));
    if (!installed)
        state.SkipWithError("the installation failed");
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_UpdaterInstallOnItsWorker)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The comparison: the same commit posting one line, and so one repaint, per step.
void BM_UpdaterInstallPostingEachLine(benchmark::State& state)
{
    app();
    qint64 longest = 0;
    bool installed = true;
    for (auto _ : state)
        longest = qMax(longest, installWithWindow(false, &installed));
    if (!installed)
        state.SkipWithError("the installation failed");
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_UpdaterInstallPostingEachLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The comparison: Qt's renames of the same files, old ones set aside first, on the GUI thread.
void BM_QtRenamesOnTheGuiThread(benchmark::State& state)
{
    app();
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Install install;
        state.ResumeTiming();
        longest = qMax(longest, longestStallWhile([&](QEventLoop& loop) {
            QDir().mkpath(install.work() + QStringLiteral("/backup"));
            for (int i = 0; i < FileCount; ++i) {
                QFile::rename(install.editor() + Install::relative(i),
                              install.work() + QStringLiteral("/backup/%1").arg(i));
                QFile::rename(install.staged(i), install.editor() + Install::relative(i));
            }
            loop.quit();
        }));
    }
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_QtRenamesOnTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
