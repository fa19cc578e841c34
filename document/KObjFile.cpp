/*
 * Presents one engine project to the Qt side. Most queries turn a QString name into the engine's
 * key with key(), call the engine, and turn returned name arrays back into a QStringList with
 * takeNames; with no project they answer with an empty, zero or null value. Many edits run under a
 * KProjectLock, while audio files are checked and measured before that lock is taken. Playback is
 * stopped before the project is freed, replaced, reloaded or undone. Added tracks are gathered in
 * a reserved import group that getElementNames leaves out.
 */
#include "KObjFile.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "AppServices.h"
#include "EngineText.h"
#include "KAudioFile.h"
#include "KContainer.h"
#include "KEditRecord.h"
#include "KEqual.h"
#include "KFile.h"
#include "KPlayer.h"
#include "KSolver.h"
#include "KXml.h"
#include "KZarkXml.h"
#include "XmlObject.h"
#include "tvr_utils.h"

using EngineText::fromEngine;
using EngineText::key;
using EngineText::takeNames;

// Reserved names: renameElt refuses any of them as a whole new name, and refuses a new name whose
// reserved prefix differs from the old name's.
const QString KObjFile::UnvisibleGrpName = QStringLiteral("__UnvisibleGrp__");
const QString KObjFile::ImportAudioGrpName = QStringLiteral("__ImportAudioGrp__");
const QString KObjFile::DefaultCsttName = QStringLiteral("_cstt_auto_");
const QString KObjFile::NotMutePrefix = QStringLiteral("__NotMute__");
const QString KObjFile::EquivConstPrefix = QStringLiteral("__EquivConst__");
const QString KObjFile::RuleGroupPrefix = QStringLiteral("__UnusefullGrp__");

KObjFile::KObjFile() : m_file(newZark(nullptr, 2.0))
{
}

// The playback threads read the project without holding anything of the document's: playback
// ends before a project or its elements are freed. A play that ended by itself is joined too, so
// that no ended thread outlives the document.
static void stopPlayback()
{
    if (so_isPlay())
        so_stop();
    else
        so_joinEndedPlay();
}

KObjFile::~KObjFile()
{
    // With no project there is nothing to play or free.
    if (m_file) {
        stopPlayback();
        _freeZark(m_file);
    }
}

// The order matters: playback ends and aboutToReplaceProject runs while the old project still
// exists, and only then is it freed. The document then holds `project` and frees it in the
// destructor or at the next replacement.
void KObjFile::replaceProject(_KFile* project)
{
    stopPlayback();
    aboutToReplaceProject();
    if (m_file)
        _freeZark(m_file);
    m_file = project;
}

// The undo runs under the project lock after playback has stopped. The record is freed whether or
// not the undo succeeded, and only an engine result of exactly 1 counts as undone.
bool KObjFile::undoRecordedEdit(KEditRecord* record)
{
    stopPlayback();
    aboutToReplaceProject();
    const KProjectLock lock;
    const bool undone = KEditRecord_undo(record) == 1;
    KEditRecord_free(record);
    return undone;
}

KElement* KObjFile::element(const QString& name) const
{
    // Null both when no project is held and when no element has that name.
    return m_file ? giveElt(m_file, key(name).constData()) : nullptr;
}

// --- Lifetime and description -------------------------------------------------------------------

KXml* KObjFile::exportToXmlDesc(bool clean) const
{
    if (!m_file)
        return nullptr;
    // `clean` reaches the engine as 1 or 0. The caller receives the new KXml, or null when the
    // engine made no tree.
    XmlObject* tree = exportXmlDesc(m_file, clean ? 1 : 0);
    return tree ? new KXml(tree) : nullptr;
}

bool KObjFile::saveProjectFile(const char* rootTag, const QString& path, QString* cause) const
{
    // Cleared first, so a message from an earlier call does not outlive this one.
    if (cause)
        cause->clear();
    std::string text;
    if (m_file && rootTag && *rootTag) {
        // The engine's description is wrapped in the root tag: for "project" the text becomes
        // <project>…</project>. An empty or null tag, a missing project or a failed description
        // all end with the one generic cause below.
        text.append("<").append(rootTag).append(">");
        if (appendXmlDescText(m_file, 0, &text)) {
            text.append("</").append(rootTag).append(">");
            return TovraOLib::writeEngineTextInFile(std::move(text), path, cause);
        }
    }
    if (cause)
        *cause = tr("le projet n'a pas pu être décrit");
    return false;
}

bool KObjFile::loadFromXmlObj(KXml* description)
{
    if (!m_file || !description || description->isNull())
        return false;
    // The engine builds the new contents aside: a refused description leaves the project as it was.
    // It reads the tree as it is, with no text written and parsed again in between.
    stopPlayback();
    return LoadFromXmlTree(m_file, description->getXmlObj()) > 0;
}

bool KObjFile::loadTovraFile(const QString& path)
{
    // A file that does not open leaves the current project untouched. An opened one goes through
    // replaceProject, so playback stops and the old project is freed.
    KFile* opened = OpenTovraFile(QFile::encodeName(path).constData());
    if (!opened)
        return false;
    replaceProject(opened);
    return true;
}

// --- Element queries ----------------------------------------------------------------------------

bool KObjFile::contains(const QString& name) const
{
    return element(name) != nullptr;
}

bool KObjFile::isGroup(const QString& name) const
{
    const KElement* elt = element(name);
    return elt && elt->type == KELT_GROUP;
}

bool KObjFile::isTrack(const QString& name) const
{
    const KElement* elt = element(name);
    return elt && elt->type == KELT_TRACK;
}

KTrack* KObjFile::getKTrack(const QString& name) const
{
    return m_file ? giveTrack(m_file, key(name).constData()) : nullptr;
}

QString KObjFile::getParent(const QString& name) const
{
    return m_file ? fromEngine(getParentName(m_file, key(name).constData())) : QString();
}

QStringList KObjFile::getParentList(const QString& name) const
{
    // The chain runs from the outermost parent down to `name` itself: for C under B under A it is
    // [A, B, C]. A name with no parent gives just [name].
    QStringList chain{name};
    QSet<QString> seen{name};
    // A parent already met ends the walk, so a cycle read from a damaged file cannot loop.
    for (QString parent = getParent(name); !parent.isEmpty() && !seen.contains(parent);
         parent = getParent(parent)) {
        seen.insert(parent);
        chain.prepend(parent);
    }
    return chain;
}

QStringList KObjFile::getAllParents(const QString& name) const
{
    if (!m_file)
        return {};
    int count = 0;
    // Unlike getParentList, which follows getParent one step at a time, this takes the engine's
    // whole list of fathers in one call.
    const char** names = k_getAllFathers(m_file, key(name).constData(), &count);
    return takeNames(names, count);
}

bool KObjFile::isParent(const QString& ancestor, const QString& name) const
{
    // Only an engine result of exactly 1 counts as true. Without a project the answer is false.
    return m_file && k_isParent(m_file, key(ancestor).constData(), key(name).constData()) == 1;
}

bool KObjFile::isFather(const QString& group, const QString& name) const
{
    return m_file && k_isFather(m_file, key(group).constData(), key(name).constData()) == 1;
}

QStringList KObjFile::getSubElt(const QString& name) const
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = subEltName(m_file, key(name).constData(), &count);
    return takeNames(names, count);
}

int KObjFile::getSubEltNbr(const QString& name) const
{
    // Without a project this gives -1, where getPlaySubEltNb gives 0.
    return m_file ? subEltNbr(m_file, key(name).constData()) : -1;
}

int KObjFile::getPlaySubEltNb(const QString& name) const
{
    return m_file ? subPlayEltNbr(m_file, key(name).constData()) : 0;
}

int KObjFile::getElementDepth(const QString& name) const
{
    return m_file ? getLevelFamily(m_file, key(name).constData()) : 0;
}

int KObjFile::getTreeDepth() const
{
    return m_file ? k_getTreeDepth(m_file) : 0;
}

QStringList KObjFile::getEltsInNthDepth(int depth) const
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = k_getEltsInNthDepth(m_file, depth, &count);
    return takeNames(names, count);
}

bool KObjFile::hasGroupInNthDepth(int depth) const
{
    if (!m_file)
        return false;
    int count = 0;
    // The array is walked in place rather than through takeNames, so it is released here. The walk
    // stops at the first group found.
    const char** names = k_getEltsInNthDepth(m_file, depth, &count);
    bool found = false;
    for (int i = 0; names && i < count && !found; ++i) {
        const KElement* elt = giveElt(m_file, names[i]);
        found = elt && elt->type == KELT_GROUP;
    }
    EngineText::release(static_cast<void*>(names));
    return found;
}

QString KObjFile::getEltDesc(const QString& name) const
{
    if (!m_file)
        return QString();
    const QString text = fromEngine(getEltComment(m_file, key(name).constData()));
    // No project gives a null string, while an element without a comment gives an empty but
    // non-null one.
    return text.isNull() ? QString("") : text;
}

QColor KObjFile::getEltColor(const QString& name) const
{
    KElement* elt = element(name);
    // The engine keeps QColor::rgb() whole (alpha included), so white is its "no colour" -1.
    return elt ? QColor::fromRgb(static_cast<QRgb>(KElement_getColor(elt))) : QColor();
}

// --- Name lists ---------------------------------------------------------------------------------

QStringList KObjFile::getTrackNames() const
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = tracksName(m_file, &count);
    return takeNames(names, count);
}

QStringList KObjFile::getPlayedTracks() const
{
    // Keeps getTrackNames' order and drops each track for which elementPlays is false.
    QStringList played;
    for (const QString& track : getTrackNames())
        if (elementPlays(track))
            played.append(track);
    return played;
}

QStringList KObjFile::getElementNames() const
{
    QStringList result;
    // m_file is used unchecked below because getConstNames gives nothing without a project. Only
    // visible groups and visible tracks are kept, and tracks under the import group are left out.
    // Any other element type is dropped.
    for (const QString& name : getConstNames()) {
        const QByteArray k = key(name);
        if (!isVisible(m_file, k.constData()))
            continue;
        if (isGroup(name) || (isTrack(name) && !isParent(ImportAudioGrpName, name)))
            result.append(name);
    }
    return result;
}

QStringList KObjFile::getGroupNames() const
{
    // Same visibility and import-group rules as getElementNames, limited to groups.
    QStringList result;
    for (const QString& name : getElementNames())
        if (isGroup(name))
            result.append(name);
    return result;
}

QStringList KObjFile::getConstNames() const
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = allEltsNames(m_file, &count);
    return takeNames(names, count);
}

QStringList KObjFile::getTopElement() const
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = structureEltsName(m_file, &count);
    QStringList result;
    // An element is top-level when it has no visible parent, so one whose only parents are hidden
    // groups still shows at the top.
    for (const QString& name : takeNames(names, count))
        if (hasVisibleParent(m_file, key(name).constData()) == 0)
            result.append(name);
    return result;
}

QStringList KObjFile::getAllElements() const
{
    QStringList result;
    if (!m_file)
        return result;
    // Reads the engine's id table directly, in id order. An empty slot or a missing table is
    // skipped. Tracks are listed whether visible or not, and other elements only when visible.
    for (int id = 0; id < m_file->eltCount; ++id) {
        const KElement* elt = m_file->eltsById ? m_file->eltsById[id] : nullptr;
        if (elt && (elt->type == KELT_TRACK || elt->visible != 0))
            result.append(fromEngine(elt->name));
    }
    return result;
}

// --- Tracks -------------------------------------------------------------------------------------

QString KObjFile::getTrackPath(const QString& name) const
{
    if (!m_file)
        return QString();
    const char* path = getTrackFilePath(m_file, key(name).constData());
    return path ? QFile::decodeName(path) : QString();
}

bool KObjFile::setTrackPath(const QString& name, const QString& path)
{
    if (path.isEmpty())
        return false;
    {
        // A first check under the lock avoids measuring a file for a name that is not a track. The
        // check is repeated under the second lock, because the lock is released while measuring.
        const KProjectLock lock;
        if (!isTrack(name))
            return false;
    }
    // Measured before the project lock is taken, as an imported file is (see addTrack).
    const QByteArray encoded = QFile::encodeName(path);
    // The ignore marker is not measured and reaches the engine with no sample info.
    const bool ignored = encoded == KTRACK_IGNORE_AUDIO;
    KSampleInfo sample{};
    if (!ignored && measureSamplePath(encoded.constData(), &sample) != 1)
        return false;
    const KProjectLock lock;
    if (!isTrack(name))
        return false;
    // The engine gets its own copy of the path. If the engine refuses the path, that copy is
    // released below.
    char* kPath = _tvr_strcpy(encoded.constData());
    if (!kPath)
        return false;
    if (addMeasuredSamplePath(m_file, key(name).constData(), kPath, ignored ? nullptr : &sample)
        > 0)
        return true; // the track took the string over
    EngineText::release(kPath);
    return false;
}

int KObjFile::getTrackSize(const QString& name) const
{
    return m_file ? static_cast<int>(tvr_getTrackSize(m_file, key(name).constData())) : 0;
}

double KObjFile::getTrackLength(const QString& name) const
{
    return m_file ? tvr_getTrackLength(m_file, key(name).constData()) : 0.0;
}

double KObjFile::getTrackRate(const QString& name) const
{
    KTrack* track = getKTrack(name);
    return track ? k_getTrackRate(m_file, track) : 0.0;
}

QList<double> KObjFile::getTracksRates() const
{
    QList<double> rates;
    if (!m_file)
        return rates;
    int count = 0;
    double* values = k_getTracksRates(m_file, &count);
    // A track without a rate of its own is stored as -1: it is no rate.
    for (int i = 0; values && i < count; ++i)
        if (values[i] > 0)
            rates.append(values[i]);
    EngineText::release(values);
    return rates;
}

int KObjFile::getTrackChannels(const QString& name) const
{
    KTrack* track = getKTrack(name);
    return track ? k_getTrackChannels(m_file, track) : 0;
}

bool KObjFile::setTrackChannels(const QString& name, int channels)
{
    const KProjectLock lock;
    KTrack* track = getKTrack(name);
    return track && k_setTrackChannels(track, channels) > 0;
}

int KObjFile::getTrackBitrate(const QString& name) const
{
    return isTrack(name) ? k_getTrackBitrate(m_file, key(name).constData()) : 0;
}

int KObjFile::getTrackBPS(const QString& name) const
{
    KTrack* track = getKTrack(name);
    // An unknown track gives 0 and an MPEG track -1, so callers can tell both from a real bit
    // depth.
    if (!track)
        return 0;
    if ((k_getTrackAudioFmt(m_file, track) & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_MPEG)
        return -1;
    return k_getTrackBits(m_file, track);
}

// The MPEG fields of a stream format's extra record: version code, layer, bit rate, mode.
enum { MpegVersion = 0, MpegLayer = 1, MpegBitrate = 2, MpegMode = 3 };

QString KObjFile::getTrackMpgKBPS(const QString& name) const
{
    KTrack* track = getKTrack(name);
    if (!track || !track->format || !track->format->extra)
        return QString();
    const int* values = track->format->extra->values;
    static const char* const modes[] = {"", "CBR", "VBR", "ABR"};
    // Bit rate 192 with mode 2 gives "192 (VBR)"; a mode outside 1 to 3 gives "192 ()".
    const int mode = values[MpegMode];
    return QString::number(values[MpegBitrate]) + " (" + (mode >= 1 && mode <= 3 ? modes[mode] : "")
           + ")";
}

QString KObjFile::getTrackAudioFormat(const QString& name) const
{
    KTrack* track = getKTrack(name);
    if (!track)
        return QString();
    const int code = k_getTrackAudioFmt(m_file, track);
    const QString major = fromEngine(KAudioFmt_getMajorFmtName(code));
    // MPEG is recognised by comparing major format names. Version codes 4, 5 and 6 read as 1.0,
    // 2.0 and 2.5: code 5 with layer 3 gives "<major>  Version 2.0  Layer 3". Other formats give
    // "major (sub)", or just the major name when there is no sub-format.
    if (major == fromEngine(KAudioFmt_getMajorFmtName(KAUDIOFMT_MPEG))) {
        if (!track->format || !track->format->extra)
            return major;
        const int* values = track->format->extra->values;
        static const char* const versions[] = {"1.0", "2.0", "2.5"};
        const int version = values[MpegVersion];
        return major + "  Version " + (version >= 4 && version <= 6 ? versions[version - 4] : "")
               + "  Layer " + QString::number(values[MpegLayer]);
    }
    const QString sub = fromEngine(KAudioFmt_getSubFmtName(code));
    return sub.isEmpty() ? major : major + " (" + sub + ")";
}

QTime KObjFile::getFileLength() const
{
    if (!m_file)
        return QTime();
    double seconds = 0.0;
    {
        // The player works the length out again under the lock when it starts.
        const KProjectLock lock;
        seconds = lengthInSec(m_file);
    }
    // Milliseconds are truncated: 83.2507 s becomes 00:01:23.250.
    return QTime(0, 0).addMSecs(static_cast<int>(seconds * 1000.0));
}

QString KObjFile::addTrack(const QString& name, const QString& path, const KStreamFormat* format)
{
    const QFileInfo info(path);
    // Only a regular file: a FIFO or a device would block the importing thread in the reader.
    if (!m_file || path.isEmpty() || !info.isFile() || !info.isReadable())
        return QString();
    // The file is read and measured before the project lock is taken: measuring an MPEG stream
    // decodes it whole, and the playback threads wait on the lock while it is held.
    const QByteArray encoded = QFile::encodeName(path);
    // A file the player cannot read would fail every play, render and export of the project.
    if (!k_audioFilePlayable(encoded.constData(), nullptr, 0))
        return QString();
    KSampleInfo sample{};
    if (!checkAudioPath(encoded.constData(), format)
        || measureSamplePath(encoded.constData(), &sample) != 1)
        return QString();
    const KProjectLock lock;
    if (!m_file)
        return QString();
    // With no name given, the file's base name is used. A taken name gets a numbered suffix from
    // getNewEltName.
    const QString unique = getNewEltName(name.isEmpty() ? info.baseName() : name);
    char* kPath = _tvr_strcpy(encoded.constData());
    if (!kPath)
        return QString();
    // On failure the path copy is released here.
    if (addMeasuredTrackWithFilePath(m_file, key(unique).constData(), 0, nullptr, -1, kPath,
                                     &sample)
        <= 0) {
        EngineText::release(kPath);
        return QString();
    }
    // The new track joins the import group, which keeps it out of getElementNames.
    createImportGroup();
    addEltInGroup(ImportAudioGrpName, unique);
    return unique;
}

QStringList KObjFile::addTracks(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        // A path that fails is skipped without a message, so the result can be shorter than
        // `paths`. It keeps the order of the paths that succeeded.
        const QString name = addTrack(QString(), path, nullptr);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// --- Levels, pan and curves ---------------------------------------------------------------------

int KObjFile::getElementLevel(const QString& name) const
{
    return element(name) ? getLevel(m_file, key(name).constData()) : 0;
}

void KObjFile::setEltLevel(const QString& name, int level)
{
    const KProjectLock lock;
    // The engine takes a change rather than a target: asking for -100 when the level is -300
    // passes +200.
    if (KElement* elt = element(name))
        changeLevel(elt, level - getLevel(m_file, key(name).constData()));
}

int KObjFile::getDefEltLevel(const QString& name) const
{
    return element(name) ? getDefLevel(m_file, key(name).constData()) : 0;
}

int KObjFile::getMinEltLevel(const QString& name) const
{
    return element(name) ? getMinLevel(m_file, key(name).constData()) : 0;
}

int KObjFile::getMaxEltLevel(const QString& name) const
{
    return element(name) ? getMaxLevel(m_file, key(name).constData()) : 0;
}

void KObjFile::setDefEltLevel(const QString& name, int level)
{
    const KProjectLock lock;
    if (KElement* elt = element(name))
        changeDefLevel(elt, level);
}

void KObjFile::setEltMinLevel(const QString& name, int level)
{
    const KProjectLock lock;
    if (KElement* elt = element(name))
        changeMinLevel(elt, level);
}

void KObjFile::setEltMaxLevel(const QString& name, int level)
{
    const KProjectLock lock;
    if (KElement* elt = element(name))
        changeMaxLevel(elt, level);
}

double KObjFile::getPan(const QString& name) const
{
    KElement* elt = element(name);
    return elt ? KElement_getPan(elt) : 0.0;
}

void KObjFile::setPan(const QString& name, double pan)
{
    const KProjectLock lock;
    if (KElement* elt = element(name))
        KElement_setPan(elt, qBound(-1.0, pan, 1.0));
}

int KObjFile::getMasterLvl() const
{
    // The engine's double is converted with doubleToCB here and back with cBToDouble in
    // setMasterLvl.
    return doubleToCB(k_getMasterLvl(m_file));
}

void KObjFile::setMasterLvl(int level)
{
    const KProjectLock lock;
    if (m_file)
        k_setMasterLvl(m_file, cBToDouble(level));
}

double KObjFile::getMasterPan() const
{
    return k_getMasterPan(m_file);
}

void KObjFile::setMasterPan(double pan)
{
    const KProjectLock lock;
    if (m_file)
        k_setMasterPan(m_file, pan);
}

QMap<int, double> KObjFile::getEqualization(const QString& track) const
{
    QMap<int, double> points;
    KTrack* kTrack = getKTrack(track);
    const _KEqualization* curve = kTrack ? KTrack_getEqual(kTrack) : nullptr;
    // Each point's own amplitude under its rounded frequency: reading the spline at a truncated
    // frequency would give another value.
    for (int i = 0; i < KEqual_getNbFreq(curve); ++i)
        points.insert(static_cast<int>(std::lround(KEqual_getFreqAt(curve, i))),
                      KEqual_getAmplAt(curve, i));
    return points;
}

void KObjFile::removeEqualFreq(const QString& track, int hz)
{
    KTrack* kTrack = getKTrack(track);
    // `hz` goes to the engine unrounded, while getEqualization keys each point by its rounded
    // frequency.
    if (_KEqualization* curve = kTrack ? KTrack_getEqual(kTrack) : nullptr)
        KEqual_eraseFreq(curve, hz);
}

bool KObjFile::setEqualization(const QString&, const QMap<int, double>&)
{
    fprintf(stdout, "*** WARNING : function not yet implemented in %s on line %d\n", __FILE__,
            __LINE__);
    return false;
}

bool KObjFile::setEqualization(const QString&, int, double, int)
{
    fprintf(stdout, "*** WARNING : function not yet implemented in %s on line %d\n", __FILE__,
            __LINE__);
    return false;
}

// --- Visibility and colour ----------------------------------------------------------------------

void KObjFile::show(const QString& name)
{
    const KProjectLock lock;
    if (m_file)
        showElt(m_file, key(name).constData());
}

void KObjFile::hide(const QString& name)
{
    const KProjectLock lock;
    if (m_file)
        hideElt(m_file, key(name).constData());
}

void KObjFile::hideRec(const QString& name)
{
    const KProjectLock lock;
    if (KElement* elt = element(name))
        _hideEltRec(elt);
}

void KObjFile::setEltColor(const QString& name, const QColor& colour, bool recursive)
{
    // An invalid colour or an unknown element changes nothing.
    if (!colour.isValid() || !element(name))
        return;
    const int rgb = static_cast<int>(colour.rgb());
    // Each element of the subtree once, even when groups share members.
    QSet<QString> seen;
    // Depth-first over sub-elements. Tracks are coloured but not descended into, and a member
    // shared by groups G1 and G2 is coloured once. Without `recursive`, only `name` is coloured.
    QStringList pending{name};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        if (seen.contains(current))
            continue;
        seen.insert(current);
        if (KElement* elt = element(current)) {
            KElement_setColor(elt, rgb);
            if (recursive && elt->type != KELT_TRACK)
                pending.append(getSubElt(current));
        }
    }
}

// --- Song metadata ------------------------------------------------------------------------------

QString KObjFile::getMediaInfo(const QString& key_) const
{
    if (!m_file)
        return QString();
    // As with getEltDesc, no project gives a null string and a missing field an empty one.
    const QString value = fromEngine(giveSongField(m_file, key(key_).constData()));
    return value.isNull() ? QString("") : value;
}

QString KObjFile::getTitle() const
{
    return getMediaInfo("TITLE");
}
QString KObjFile::getAuthor() const
{
    return getMediaInfo("AUTHOR");
}
QString KObjFile::getAlbum() const
{
    return getMediaInfo("ALBUM");
}
QString KObjFile::getCopyright() const
{
    return getMediaInfo("COPYRIGHT");
}
QString KObjFile::getStyle() const
{
    return getMediaInfo("STYLE");
}

unsigned KObjFile::getYear() const
{
    bool ok = false;
    // A missing or non-decimal field gives 0: "1999" gives 1999, and "99a" gives 0.
    const unsigned year = getMediaInfo("YEAR").toUInt(&ok, 10);
    return ok ? year : 0;
}

bool KObjFile::setMediaInfo(const QString& key_, const QString& value)
{
    // An empty value is refused, so a field cannot be cleared through this call.
    if (!m_file || key_.isEmpty() || value.isEmpty())
        return false;
    return addSong(m_file, key(key_).constData(), key(value).constData()) > 0;
}

bool KObjFile::setGenMediaInfo(const QString& title, const QString& author,
                               const QString& copyright, const QString& album, const QString& style,
                               int year)
{
    const QPair<const char*, QString> fields[] = {{"TITLE", title},
                                                  {"AUTHOR", author},
                                                  {"COPYRIGHT", copyright},
                                                  {"ALBUM", album},
                                                  {"STYLE", style}};
    // Empty fields are skipped rather than cleared. The first refused field stops the call, and
    // the fields already written stay. The year is always written, so 0 is stored as "0".
    for (const auto& field : fields)
        if (!field.second.isEmpty() && !setMediaInfo(field.first, field.second))
            return false;
    return setMediaInfo("YEAR", QString::number(year));
}

void KObjFile::clearMediaInfo()
{
    if (m_file)
        deleteMediaSongs(m_file);
}

QStringList KObjFile::getOtherMediaInfos() const
{
    static const QStringList known{"AUTHOR", "TITLE", "ALBUM", "YEAR", "COPYRIGHT", "STYLE"};
    if (!m_file)
        return {};
    int count = 0;
    // The engine gives a flat key, value list. ["TITLE", "X", "MOOD", "calm"] gives ["MOOD",
    // "calm"]. A trailing key without a value is ignored.
    const QStringList pairs = takeNames(giveCompleteSongInfos(m_file, &count), count);
    QStringList others;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        if (!known.contains(pairs[i]))
            others << pairs[i] << pairs[i + 1];
    return others;
}

// --- Other --------------------------------------------------------------------------------------

QString KObjFile::getNewEltName(const QString& base) const
{
    // An empty base becomes "Element". A free stem is returned as it is, while a taken "Drums"
    // gives "Drums_0", then "Drums_1", the first number not taken.
    const QString stem = base.isEmpty() ? QStringLiteral("Element") : base;
    if (!contains(stem))
        return stem;
    for (int n = 0;; ++n) {
        const QString candidate = stem + '_' + QString::number(n);
        if (!contains(candidate))
            return candidate;
    }
}

// The reserved prefix a name begins with ("_cstt_auto_" included), or the reserved group name it
// is; empty for a plain name.
static QString reservedPart(const QString& name)
{
    // Prefixes are tried before the two whole group names, so a name beginning with a prefix
    // reports that prefix.
    for (const QString* prefix : {&KObjFile::NotMutePrefix, &KObjFile::EquivConstPrefix,
                                  &KObjFile::RuleGroupPrefix, &KObjFile::DefaultCsttName})
        if (name.startsWith(*prefix))
            return *prefix;
    if (name == KObjFile::ImportAudioGrpName || name == KObjFile::UnvisibleGrpName)
        return name;
    return QString();
}

bool KObjFile::renameElt(const QString& oldName, const QString& newName)
{
    const KProjectLock lock;
    // A taken name would make two elements share one table key; "|" separates dragged names; a
    // reserved name would give the element a role it does not have.
    if (!m_file || newName.isEmpty() || newName.contains('|') || contains(newName))
        return false;
    const QString reserved = reservedPart(newName);
    // "__NotMute__a" may become "__NotMute__b", but "x" may not become "__NotMute__b", and nothing
    // may become exactly "__NotMute__" or "__ImportAudioGrp__".
    if (!reserved.isEmpty() && (reserved == newName || reserved != reservedPart(oldName)))
        return false;
    return changeEltName(m_file, key(oldName).constData(), key(newName).constData()) > 0;
}

QString KObjFile::getId() const
{
    const QString id = m_file ? fromEngine(m_file->fileId) : QString();
    // A project without an id gives an empty string, and no project a null one.
    return id.isNull() ? QString("") : id;
}

QString KObjFile::getPath() const
{
    // Only the base name of the stored project name is kept: "dir/song.xml" gives "song", and
    // "a.b.c" gives "a".
    return m_file ? QFileInfo(fromEngine(m_file->name)).baseName() : QString();
}

QString KObjFile::textError(EReturn code) const
{
    return TovraOLib::getMsgError(code);
}

bool KObjFile::canMixTracks() const
{
    // Every project the engine makes can mix its tracks; only a missing project cannot.
    return m_file != nullptr;
}

bool KObjFile::improvize()
{
    // Only a positive engine result counts as success.
    return m_file && randomSlct(m_file) > 0;
}
