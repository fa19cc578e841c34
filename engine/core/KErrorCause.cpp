/*
 * Keeps one readable cause per thread in a thread-local string: a refusal formats, stores and
 * prints it, and the other calls replace, read or empty it.
 */
#include "KErrorCause.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

thread_local std::string t_cause;

} // namespace

void k_refuse(const char *function, const char *format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // A longer cause is cut to 1023 characters; vsnprintf still ends the buffer with a null.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    t_cause = text;
    std::fprintf(stderr, "*** ERROR %s : %s\n", function ? function : "", text);
}

void k_setErrorCause(const char *cause)
{
    t_cause = cause ? cause : "";
}

const char *k_errorCause(void)
{
    return t_cause.c_str();
}

void k_clearErrorCause(void)
{
    t_cause.clear();
}
