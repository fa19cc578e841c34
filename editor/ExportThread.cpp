/*
 * Runs the two exports off the GUI thread. Each run() asks the document to write the file and
 * turns the returned flag into exactly one success() or failure() signal. A null document counts
 * as a failure, and then the export call is never made.
 */
#include "ExportThread.h"

#include "KCtrlFile.h"
#include "ZazuzoziZadiviDU.h"

// Looks up the main window's document at construction time, on the calling thread, so run() never
// touches the window itself. Without a window the document is null and run() emits failure().
ExportThread::ExportThread(const QString& path, KStreamFormat* format, KObjProgress* progress,
                           KObjFile::EDefMix policy, QObject* parent)
    : ExportThread(path, format, progress, policy,
                   ZazuzoziZadiviDU::hasInstance() ? ZazuzoziZadiviDU::getInstance()->getTovraFile()
                                                   : nullptr,
                   parent)
{
}

ExportThread::ExportThread(const QString& path, KStreamFormat* format, KObjProgress* progress,
                           KObjFile::EDefMix policy, KCtrlFile* document, QObject* parent)
    : KObjThread(progress, parent), m_path(path), m_format(format), m_policy(policy),
      m_document(document)
{
}

ExportThread::~ExportThread()
{
    // Stopping here, in the derived destructor, keeps run() from outliving the members it reads,
    // because they are destroyed right after this body.
    stopAndWait();
}

void ExportThread::run()
{
    const bool ok = m_document
                    && m_document->exportToTovraFile(m_path, m_format, progress, m_policy);
    if (ok)
        emit success();
    else
        emit failure();
}

ExportTovixThread::ExportTovixThread(const QString& mix, const QString& path, KStreamFormat* format,
                                     KObjProgress* progress, KCtrlFile* document, QObject* parent)
    : KObjThread(progress, parent), m_mix(mix), m_path(path), m_format(format), m_document(document)
{
}

ExportTovixThread::~ExportTovixThread()
{
    stopAndWait();
}

void ExportTovixThread::run()
{
    const bool ok = m_document
                    && m_document->exportTovixToAudioFile(m_mix, m_path, m_format, progress);
    if (ok)
        emit success();
    else
        emit failure();
}
