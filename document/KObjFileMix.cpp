// Stored mixes on the document: naming, selection, master values, mastering curves, mix files and
// rendering a mix to an audio file.
// The mixer header names a field "slots", which Qt defines as a keyword: it comes before Qt.
#include "KMixer.h"

#include "KObjFile.h"

#include <cerrno>

#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "AppServices.h"
#include "EngineText.h"
#include "KAudioConvert.h"
#include "KEqual.h"
#include "KFile.h"
#include "KPlayer.h"
#include "KMix.h"
#include "KMixFile.h"
#include "KOMix.h"
#include "KObjProgress.h"
#include "KRender.h"
#include "tvr_utils.h"

using EngineText::fromEngine;
using EngineText::key;

namespace {

// The stored mix of that name, or null.
KMix* storedMix(_KFile* file, const QString& name)
{
    // A null document gives null without asking the engine; otherwise the lookup uses the engine's
    // key form of the name.
    return file ? findThisSlct(file, key(name).constData()) : nullptr;
}

// Temporary AU file with float samples that Ogg and MP3 targets are rendered to first.
const int TemporaryRenderFormat = 0x30006;
// Vorbis quality of a target code without quality bits.
const float DefaultVorbisQuality = 0.3f;

// "<complete base>_<n>.tmp" in the target's folder, the first n that is free.
QString freeRenderTemporary(const QString& target)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + '/' + info.completeBaseName() + '_';
    // The loop has no upper bound and ends only at the first free index. For a target
    // "/music/song.ogg" with "song_0.tmp" already present, it returns "/music/song_1.tmp".
    for (int n = 0;; ++n) {
        const QString candidate = stem + QString::number(n) + ".tmp";
        // QFileInfo::exists follows links, so a dangling symbolic link reads as absent; the
        // separate isSymLink test skips such names as well.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// The quality that a Vorbis target code carries in its low word (256..266 for 0.0..1.0); a code
// without it gets the default rather than a value the encoder refuses after the whole render.
float vorbisQuality(int code)
{
    // Only the sub-format bits are examined; the major format bits are masked off.
    const int low = code & KAUDIOFMT_SUB_MASK;
    if (low < KAUDIOFMT_VORBIS_QUALITY_BASE || low > KAUDIOFMT_VORBIS_QUALITY_BASE + 10)
        return DefaultVorbisQuality;
    // Each step above the base adds 0.1: base + 3 gives 0.3 and base + 10 gives 1.0.
    return static_cast<float>(low - KAUDIOFMT_VORBIS_QUALITY_BASE) / 10.0f;
}

} // namespace

int KObjFile::mixCount() const
{
    // A negative count from the manager reads as zero.
    return m_file ? qMax(0, MixManager_getMixNbr(m_file->mixes)) : 0;
}

QStringList KObjFile::getMixNames() const
{
    if (!m_file)
        return {};
    int count = 0;
    // The engine fills count with the number of entries; takeNames turns that many entries into
    // QStrings.
    const char** names = giveSlctName(m_file, &count);
    return EngineText::takeNames(names, count);
}

QString KObjFile::getDefaultMixName() const
{
    // No document and no default mix both end as an empty name.
    const KMix* mix = m_file ? MixManager_getDefaultMix(m_file->mixes) : nullptr;
    return mix ? fromEngine(mix->name) : QString();
}

bool KObjFile::isMix(const QString& name) const
{
    return storedMix(m_file, name) != nullptr;
}

bool KObjFile::saveCurrentMix(const QString& name)
{
    // The project lock is held across the engine call, so the mix list does not change under
    // another user of the project.
    const KProjectLock lock;
    // An empty name is refused before the engine is called. Only a positive engine result counts
    // as success.
    return m_file && !name.isEmpty() && saveCurrentSlct(m_file, key(name).constData()) > 0;
}

bool KObjFile::removeMix(const QString& name)
{
    const KProjectLock lock;
    // The pointer is fetched before removal because the manager only unlinks the mix. A failed
    // removal returns before the delete, so the mix stays with the manager.
    KMix* mix = storedMix(m_file, name);
    if (!mix || MixManager_removeMix(m_file->mixes, key(name).constData()) <= 0)
        return false;
    // The manager only unlinks it.
    KMix_delete(&mix);
    return true;
}

bool KObjFile::renameMix(const QString& oldName, const QString& newName)
{
    const KProjectLock lock;
    // Only the new name is checked here; an unknown old name is left to the manager, whose result
    // must be positive.
    return m_file && !newName.isEmpty()
           && MixManager_renameMix(m_file->mixes, key(oldName).constData(),
                                   key(newName).constData())
                  > 0;
}

bool KObjFile::setCurrentMix(const QString& name)
{
    const KProjectLock lock;
    KMix* mix = storedMix(m_file, name);
    // An unknown name fails without reaching the engine.
    return mix && setMixAsCurrentMix(m_file, mix, 1) > 0;
}

bool KObjFile::setKmixAsCurrent(KMix* mix)
{
    const KProjectLock lock;
    // Unlike setCurrentMix, the mix is not looked up among the stored mixes; any non-null pointer
    // is handed on.
    return m_file && mix && setMixAsCurrentMix(m_file, mix, 1) > 0;
}

KMix* KObjFile::getCurrentKmix() const
{
    // The caller gets a clone, not the manager's mix, and so owns the result. The live levels are
    // written into the clone. A clone that cannot take them is deleted, and null is returned.
    KMix* current = m_file ? MixManager_getCurrentMix(m_file->mixes) : nullptr;
    KMix* clone = current ? KMix_clone(current) : nullptr;
    if (clone && k_setCurrentLevelsInMix(m_file, clone) != 1)
        KMix_delete(&clone);
    return clone;
}

void KObjFile::setMixOnPlay(const QString& name)
{
    const KProjectLock lock;
    // The name goes to the manager as given; its result is not checked.
    if (m_file)
        MixManager_setMixOnPlay(m_file->mixes, key(name).constData());
}

bool KObjFile::addTrackInCurMix(const QString& name)
{
    const KProjectLock lock;
    // Only names that isTrack accepts reach the engine.
    return isTrack(name) && addTrackInCurrentMix(m_file, key(name).constData()) > 0;
}

bool KObjFile::removeTrackFromCurMix(const QString& name)
{
    const KProjectLock lock;
    return isTrack(name) && removeTrackFromCurrentMix(m_file, key(name).constData()) > 0;
}

int KObjFile::getMixLevel(const QString& mix) const
{
    const KMix* stored = storedMix(m_file, mix);
    // The stored gain is converted with doubleToCB; an unknown mix reads as 0.
    return stored ? doubleToCB(stored->masterGain) : 0;
}

double KObjFile::getMixPan(const QString& mix) const
{
    const KMix* stored = storedMix(m_file, mix);
    return stored ? stored->masterPan : 0.0;
}

// The stored mix of that name, or the current mix for an empty or unknown name.
static KMix* storedOrCurrentMix(_KFile* file, const QString& name)
{
    // Unlike the getters, the setters fall back to the current mix. For example, setMixLevel("",
    // level) changes the current mix.
    if (!file)
        return nullptr;
    KMix* mix = name.isEmpty() ? nullptr : storedMix(file, name);
    return mix ? mix : file->mixes->current;
}

void KObjFile::setMixLevel(const QString& mix, int level)
{
    const KProjectLock lock;
    if (KMix* target = storedOrCurrentMix(m_file, mix))
        target->masterGain = cBToDouble(level);
}

void KObjFile::setMixPan(const QString& mix, double pan)
{
    const KProjectLock lock;
    if (KMix* target = storedOrCurrentMix(m_file, mix))
        target->masterPan = pan;
}

QMap<int, double> KObjFile::getMixMastering(const QString& mix) const
{
    QMap<int, double> points;
    // The lookup goes to the engine with the key of the name as given, even when the name is
    // empty.
    const _KEqualization* curve = m_file ? k_getMixMastering(m_file, key(mix).constData())
                                         : nullptr;
    // Frequencies are rounded to whole hertz for the map keys, and amplitudes become decibels. Two
    // points at 99.6 Hz and 100.4 Hz both round to 100, and the later one replaces the earlier.
    for (int i = 0; i < KEqual_getNbFreq(curve); ++i)
        points.insert(static_cast<int>(std::lround(KEqual_getFreqAt(curve, i))),
                      AppServices::amplitudeToDecibel(KEqual_getAmplAt(curve, i)));
    return points;
}

// Copies the curve into the mix, releases it and tells the player; true when the mix took it.
static bool storeMastering(_KFile* file, const QString& mix, _KEqualization* curve)
{
    const QByteArray mixKey = key(mix);
    // A null curve counts as not stored, without asking the engine.
    const bool stored = curve && k_setMixMastering(file, mixKey.constData(), curve) == 1;
    // The curve is released whether or not the mix took it, because the mix keeps its own copy.
    KEqual_delete(&curve);
    if (stored)
        so_mixEqualMoved(mixKey.constData());
    return stored;
}

bool KObjFile::setMixMastering(const QString& mix, const QMap<int, double>& hzToDb)
{
    const KProjectLock lock;
    // An empty map or an empty mix name is refused; the single-point overload below does not check
    // the mix name.
    if (!m_file || hzToDb.isEmpty() || mix.isEmpty())
        return false;
    _KEqualization* curve = KEqual_new();
    if (!curve)
        return false;
    // QMap iterates in ascending key order, so points are set from the lowest frequency up.
    for (auto it = hzToDb.constBegin(); it != hzToDb.constEnd(); ++it)
        KEqual_setAmplitude(curve, it.key(), AppServices::decibelToAmplitude(it.value()));
    return storeMastering(m_file, mix, curve);
}

bool KObjFile::setMixMastering(const QString& mix, int hz, double db, int index)
{
    const KProjectLock lock;
    if (!m_file || hz < 0 || index < 0)
        return false;
    const QByteArray mixKey = key(mix);
    const double gain = AppServices::decibelToAmplitude(db);
    // An existing curve is edited in place at that index. Without one, a new one-point curve is
    // built and stored, and index then has no effect.
    if (_KEqualization* curve = k_getMixMastering(m_file, mixKey.constData())) {
        // A refused edit returns false, and the player is not notified.
        if (KEqual_setAmplitudeAt(curve, hz, gain, index) != 1)
            return false;
        so_mixEqualMoved(mixKey.constData());
        return true;
    }
    // The hertz value is widened to double because the initialiser takes arrays of frequencies and
    // gains, here each of length 1.
    const double frequency = hz;
    return storeMastering(m_file, mix, KEqual_initAmplitudes(&frequency, &gain, 1));
}

void KObjFile::removeMixMasteringFreq(const QString& mix, int hz)
{
    const KProjectLock lock;
    // The result of erasing is not checked, so an unknown mix or frequency changes nothing and
    // reports nothing.
    if (_KEqualization* curve = m_file ? k_getMixMastering(m_file, key(mix).constData()) : nullptr)
        KEqual_eraseFreq(curve, hz);
}

bool KObjFile::loadTovixFile(const QString& path)
{
    const KProjectLock lock;
    // QFile::encodeName gives the path in the local file-system encoding that the engine's file
    // calls take.
    return m_file && loadTovraMixFile(m_file, QFile::encodeName(path).constData()) > 0;
}

bool KObjFile::exportTovixFile(const QString& mix, const QString& path, bool fresh, QString* cause)
{
    // errno is cleared first, so a nonzero value afterwards comes from this export. That separates
    // a write failure from a mix that could not be described.
    errno = 0;
    // fresh starts a new file; otherwise the mix is added to the existing one.
    const int result = m_file ? exportTovraMixToFile(m_file, QFile::encodeName(path).constData(),
                                                     key(mix).constData(),
                                                     fresh ? KMIXFILE_NEW : KMIXFILE_ADD)
                              : KMIXFILE_ERR_PARAM;
    if (result > 0)
        return true;
    if (cause) {
        // errno is read once, before tr() and string building, which may change it.
        const int error = errno;
        if (error != 0)
            *cause = tr("Impossible d'écrire \"%1\" : %2").arg(path, TovraOLib::causeText(error));
        else
            *cause = tr("Le mixage \"%1\" n'a pas pu être décrit").arg(mix);
    }
    return false;
}

QString KObjFile::getTovixFileId(const QString& path) const
{
    char* id = getIdFromMixTovraFile(QFile::encodeName(path).constData());
    // No id gives an empty string rather than a null QString.
    const QString text = id ? fromEngine(id) : QString("");
    // The engine's string is released only after it has been copied into text.
    EngineText::release(id);
    return text;
}

KOMix* KObjFile::getKOMix(const QString& name)
{
    // Null for an unknown name; the handle is built from the name and this document.
    return isMix(name) ? new KOMix(name, this) : nullptr;
}

bool KObjFile::addMixLink(KOMix* mix)
{
    const KProjectLock lock;
    if (!m_file || !mix || mix->isNull())
        return false;
    // The manager gets a copy: the handle keeps (and frees) its own mix.
    KMix* copy = KMix_clone(mix->getKMix());
    if (!copy)
        return false;
    // Only a positive result hands the copy to the manager. On refusal the copy is deleted here,
    // and the handle's mix is left alone.
    if (MixManager_addMix(m_file->mixes, copy) > 0)
        return true;
    KMix_delete(&copy);
    return false;
}

bool KObjFile::removeMixLink(KOMix* mix)
{
    const KProjectLock lock;
    if (!m_file || !mix || mix->isNull())
        return false;
    // The name comes from the handle's own mix. The stored mix of that name is fetched before
    // unlinking so that it can be deleted afterwards, while the handle keeps its mix.
    const char* name = mix->getKMix()->name;
    KMix* stored = MixManager_getMix(m_file->mixes, name);
    if (!stored || MixManager_removeMixLink(m_file->mixes, name) <= 0)
        return false;
    KMix_delete(&stored);
    return true;
}

bool KObjFile::exportTovixToAudioFile(const QString& mix, const QString& path,
                                      KStreamFormat* format, KObjProgress* progress)
{
    if (!m_file || !format || path.isEmpty())
        return false;
    // The progress record is optional; null is passed on when there is none.
    KProgress* record = progress ? progress->getKProg() : nullptr;
    const QByteArray mixKey = key(mix);
    const QByteArray target = QFile::encodeName(path);
    // Formats the engine can write directly are rendered straight to the target. Any other format
    // needs a temporary render followed by a conversion.
    if (KAudioFmt_isSndFileFmt(format->code) == 1) {
        const bool rendered = k_exportTovixToAudioFile(m_file, mixKey.constData(),
                                                       target.constData(), format, record)
                              == 1;
        if (!rendered)
            reportExportFailure(m_file, path, progress);
        return rendered;
    }

    // Only Vorbis and MPEG targets take the two-stage path. Any other major format fails without a
    // failure report.
    const int major = format->code & KAUDIOFMT_MAJOR_MASK;
    if (major != KAUDIOFMT_VORBIS && major != KAUDIOFMT_MPEG)
        return false;
    // The temporary file sits in the target's folder, under a name not yet used.
    const QString temporary = freeRenderTemporary(path);
    const QByteArray kTemporary = QFile::encodeName(temporary);
    // A clone is changed, so the caller's format keeps its code and bits.
    KStreamFormat* floatFormat = KStreamFormat_clone(format);
    if (!floatFormat)
        return false;
    floatFormat->code = TemporaryRenderFormat;
    // The bit depth is derived from the temporary format, so the code and bits agree.
    floatFormat->bits = KAudioFmt_getNumberBits(TemporaryRenderFormat);
    const int rendered = k_renderTovixStage(m_file, mixKey.constData(), kTemporary.constData(),
                                            floatFormat, record);
    // The cloned format is released right after the render; the conversion needs only the file
    // names.
    KStreamFormat_delete(&floatFormat);
    bool converted = false;
    if (rendered == 1) {
        if (major == KAUDIOFMT_VORBIS) {
            converted = convertSndfileToOgg(kTemporary.constData(), target.constData(),
                                            vorbisQuality(format->code), record)
                        == 1;
        } else {
            // The bitrate is taken from the format's extra values, and is 0 when the format has
            // none.
            const int bitrate = format->extra ? format->extra->values[2] : 0;
            converted = k_waveToMp3Stage(kTemporary.constData(), target.constData(), bitrate,
                                         record)
                        == 1;
        }
    }
    // Never leave the large float render behind, whatever happened.
    QFile::remove(temporary);
    // A failed render and a failed conversion are reported the same way.
    if (!converted)
        reportExportFailure(m_file, path, progress);
    return converted;
}
