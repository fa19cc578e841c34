/*
 * Keeps the program's user settings in a per-user native QSettings store, every key under one
 * group prefix, together with the fixed export choices and the tidying of leftover update files.
 * Each getter reads with its own default, so a missing key gives that default; each setter passes
 * its value to QSettings at once, and sync forces it to storage. Recent projects are kept as one
 * flat list of name and path pairs, newest first. When the stored version differs from the running
 * one, the constructor records the new one and tidies the update work folder.
 */
#include "SonaricParams.h"

#include "AppPaths.h"
#include "AppServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#ifndef TOVRA_BUILD_DATE
#error "TOVRA_BUILD_DATE must give the build date as \"Mmm dd yyyy\""
#endif

namespace Snc {
// Prefix of every key read or written by value and setValue: "WantTips" is stored as
// "SonaricParams/WantTips".
const QString SonaricParams = QStringLiteral("SonaricParams/");
const QString CurrentVersion = QStringLiteral("CurrentVersion");
const QString CompanyName = QStringLiteral("Tovra Media");
const QString ApplicationName = QStringLiteral("Tovra Sonaric Pro");
const QString UpdateFile = QStringLiteral("SonaricUpdate");
const QString UpdateFileUrl = QStringLiteral(TOVRA_UPDATE_FILE_URL);
const QString UpdateInstallerUrl = QStringLiteral(TOVRA_UPDATE_INSTALLER_URL);
const QString UpdateTmpDir = QStringLiteral(".tvrudttmp");
// Copied for the updater when the program folder ships its own toolkit (a relocatable bundle).
const QStringList UpdateLibBinaries = {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6",
                                       "libQt6Xml.so.6", "libQt6Network.so.6"};
const QString LangDirPath = QStringLiteral("../Resources/");
const QString LangFileName = QStringLiteral("lang.ini");
const QString LangKey = QStringLiteral("LANG");
} // namespace Snc

QStringList SonaricDefines::ExportFormats()
{
    return {"OGG VORBIS", "Flac", "Raw"};
}

QString SonaricDefines::ExportDefaultFormat()
{
    // The default format is the first entry of ExportFormats.
    return "OGG VORBIS";
}

QList<double> SonaricDefines::ExportRates()
{
    return {11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0};
}

double SonaricDefines::ExportDefaultRate()
{
    // The default rate is one of the entries of ExportRates.
    return 44100.0;
}

namespace {
constexpr int MaxRecentEntries = 10;

// Removes a file, a link (never followed) or a whole folder; a missing path is no error.
void removeTree(const QString& path)
{
    const QFileInfo info(path);
    // isDir follows a link, so a link to a folder also needs the isSymLink test to be removed as a
    // link rather than emptied.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}
} // namespace

SonaricParams::SonaricParams(QObject* parent)
    : QObject(parent), currentVersion(AppServices::getVersion("1.1", TOVRA_BUILD_DATE)),
      settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope, Snc::CompanyName,
                             Snc::ApplicationName)),
      softName("Tovra Sonaric Free")
{
    // Runs only when the stored version differs, a store without the key included, so the tidying
    // happens once for each version change.
    if (settings->value(Snc::CurrentVersion, QString()).toString() != currentVersion) {
        settings->setValue(Snc::CurrentVersion, currentVersion);
        cleanUpdateFiles();
    }
}

SonaricParams::~SonaricParams()
{
    // settings is owned here; deleting it also writes changes not yet synced.
    delete settings;
}

QVariant SonaricParams::value(const char* name, const QVariant& fallback) const
{
    return settings->value(Snc::SonaricParams + QLatin1String(name), fallback);
}

void SonaricParams::setValue(const char* name, const QVariant& value)
{
    settings->setValue(Snc::SonaricParams + QLatin1String(name), value);
}

QStringList SonaricParams::getRecentPrj() const
{
    return value("RecentProjects", QStringList()).toStringList();
}

void SonaricParams::setRecentPrj(const QStringList& list)
{
    setValue("RecentProjects", list);
}

void SonaricParams::setRecentPrj(const QString& name, const QString& path)
{
    // Only an existing regular file is recorded; otherwise the list stays as it is.
    if (!QFileInfo(path).isFile())
        return;
    QStringList list = getRecentPrj();
    // A list edited by hand may end with a name that has no path: drop it, so that names
    // and paths never change places.
    if (list.size() % 2)
        list.removeLast();
    int found = -1;
    // Paths sit at odd indexes; found is the index of the name just before the matching path.
    for (int i = 1; i < list.size(); i += 2) {
        if (list[i] == path) {
            found = i - 1;
            break;
        }
    }
    // A known path is taken out so it moves to the top without a duplicate. Otherwise, in a list
    // built only here, 12 strings means six projects: the last pair goes, then the new pair is
    // prepended, so the list stays at 12.
    if (found >= 0)
        list.erase(list.begin() + found, list.begin() + found + 2);
    else if (list.size() > MaxRecentEntries)
        list.erase(list.end() - 2, list.end());
    // Path first, then name, so the list starts with the name followed by its path.
    list.prepend(path);
    list.prepend(name);
    setRecentPrj(list);
}

QString SonaricParams::getRecentPathPrj(int n) const
{
    const QStringList list = getRecentPrj();
    // n counts pairs: with 5 strings there are 2 pairs, so n = 2 gives an empty string and n = 1
    // reads index 3.
    if (n < 0 || n >= list.size() / 2)
        return QString();
    return list[2 * n + 1];
}

QStringList SonaricParams::getCleanRecentPrj() const
{
    const QStringList list = getRecentPrj();
    QStringList texts;
    // The test i + 1 < size stops before a trailing name that has no path.
    for (int i = 0; i + 1 < list.size(); i += 2)
        texts << list[i] + " (\"" + list[i + 1] + "\")";
    return texts;
}

QString SonaricParams::getLastPrjDirectory() const
{
    return value("LastProjectDir", QString()).toString();
}

void SonaricParams::setLastPrjDirectory(const QString& dir)
{
    setValue("LastProjectDir", dir);
}

QString SonaricParams::getLastExportDirectory() const
{
    return value("LastExportDir", QString()).toString();
}

void SonaricParams::setLastExportDirectory(const QString& dir)
{
    setValue("LastExportDir", dir);
}

QString SonaricParams::getLastImportDirectory() const
{
    return value("LastImportDir", QString()).toString();
}

void SonaricParams::setLastImportDirectory(const QString& dir)
{
    setValue("LastImportDir", dir);
}

bool SonaricParams::getWantTips() const
{
    return value("WantTips", true).toBool();
}

void SonaricParams::setWantTips(bool want)
{
    setValue("WantTips", want);
}

int SonaricParams::getImportStereoMode() const
{
    return value("ImportStereo", int(ImportAsk)).toInt();
}

void SonaricParams::setImportStereoMode(int mode)
{
    setValue("ImportStereo", mode);
}

int SonaricParams::getImportStereoConvert() const
{
    return value("ImportStereoConvert", int(ConvertAsk)).toInt();
}

void SonaricParams::setImportStereoConvert(int mode)
{
    setValue("ImportStereoConvert", mode);
}

QString SonaricParams::getImportStereoSuffix() const
{
    return value("ImportStereoSuffix", QString("_mono")).toString();
}

void SonaricParams::setImportStereoSuffix(const QString& suffix)
{
    setValue("ImportStereoSuffix", suffix);
}

int SonaricParams::getUpdateSearch() const
{
    return value("UpdateSearch", int(UpdateCheckOnly)).toInt();
}

void SonaricParams::setUpdateSearch(int mode)
{
    setValue("UpdateSearch", mode);
}

bool SonaricParams::getUseCnsttSelection() const
{
    return value("UseCnsttSelection", true).toBool();
}

void SonaricParams::setUseCnsttSelection(bool use)
{
    const bool old = getUseCnsttSelection();
    setValue("UseCnsttSelection", use);
    if (old != use)
        emit useCnsttSelectionChanged(use);
}

bool SonaricParams::getUseCnsttLevel() const
{
    return value("UseCnsttLevel", true).toBool();
}

void SonaricParams::setUseCnsttLevel(bool use)
{
    const bool old = getUseCnsttLevel();
    setValue("UseCnsttLevel", use);
    if (old != use)
        emit useCnsttLevelChanged(use);
}

int SonaricParams::getNotMuteLevelMode() const
{
    return value("NotMuteLevelMode", int(NotMuteAsk)).toInt();
}

void SonaricParams::setNotMuteLevelMode(int mode)
{
    setValue("NotMuteLevelMode", mode);
}

int SonaricParams::getNotMuteMinLevel() const
{
    return value("NotMuteMinLevel", -120).toInt();
}

void SonaricParams::setNotMuteMinLevel(int level)
{
    setValue("NotMuteMinLevel", level);
}

QString SonaricParams::getAudioFileFilter() const
{
    // Entries are joined with ";;", the separator of file dialog filters; the first entry lists
    // every extension of the others.
    return QStringList{
        tr("Fichiers audio")
            + " (*.wav *.wave *.aif *.aiff *.flac *.ogg *.mp3 *.mp2 *.mpeg *.au *.caf)",
        tr("Fichiers Wave") + " (*.wav *.wave)",
        tr("Fichiers AIFF") + " (*.aif *.aiff)",
        tr("Fichiers FLAC") + " (*.flac)",
        tr("Fichiers OGG-Vorbis") + " (*.ogg)",
        tr("Fichiers MPEG") + " (*.mp3 *.mp2 *.mpeg)",
        tr("Fichiers AU") + " (*.au)",
        tr("Fichiers CAF") + " (*.caf)"}
        .join(";;");
}

QString SonaricParams::updateWorkDir()
{
    // The work folder sits inside the program folder.
    return AppPaths::programDir() + "/" + Snc::UpdateTmpDir;
}

void SonaricParams::cleanUpdateFiles()
{
    // Links are removed as links and never followed (QDir::removeRecursively does the same
    // inside a folder), so an unpacked archive cannot make the tidying reach outside the work
    // folder; emptied sub-folders go too.
    const QString work = updateWorkDir();
    // An installation that was stopped half way keeps its journal, its prepared files and the
    // files it set aside: the updater finishes or undoes it on its next start.
    const QFileInfo journal(work + "/install.journal");
    // exists follows a link and reports false for one that points nowhere, so isSymLink is checked
    // as well.
    if (journal.exists() || journal.isSymLink())
        return;
    // Known parts go first, then the work folder itself with whatever is left in it.
    removeTree(work + "/TovraMedia");
    for (const QString& name : Snc::UpdateLibBinaries)
        QFile::remove(work + "/" + name);
    QFile::remove(work + "/" + Snc::UpdateFile);
    removeTree(work);
}

void SonaricParams::sync()
{
    // Writes pending changes to storage and reads back changes made by other processes.
    settings->sync();
}
