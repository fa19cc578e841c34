/*
 * Forwards each getter and setter to the engine's KProgress functions, acting on one record
 * created in the constructor and deleted in the destructor.
 */
#include "KObjProgress.h"

#include "AppServices.h"
#include "KTypes.h"

KObjProgress::KObjProgress() : m_progress(KProgress_new())
{
}

KObjProgress::~KObjProgress()
{
    KProgress_delete(&m_progress);
}

double KObjProgress::getProg() const
{
    return KProgress_getProg(m_progress);
}

QString KObjProgress::getMsg() const
{
    return AppServices::KStringToQString(KProgress_getMsg(m_progress));
}

int KObjProgress::getState() const
{
    return KProgress_getState(m_progress);
}

KProgress* KObjProgress::getKProg() const
{
    return m_progress;
}

void KObjProgress::setProg(double fraction)
{
    KProgress_setDProg(m_progress, fraction);
}

void KObjProgress::setMsg(const QString& text)
{
    // The converted buffer lives only for this call and is freed as soon as the engine call
    // returns.
    char* bytes = AppServices::QStringToKString(text);
    KProgress_setMsg(m_progress, bytes);
    AppServices::freeKString(bytes);
}

void KObjProgress::setState(EProgress state)
{
    KProgress_setState(m_progress, state);
}

void KObjProgress::cancel()
{
    KProgress_cancel(m_progress);
}
