// Readable Qt values in GoogleTest's failure messages.
#ifndef TOVRA_TESTS_QT_PRINTERS_H
#define TOVRA_TESTS_QT_PRINTERS_H

#include <QString>
#include <QStringList>

#include <ostream>

// Quotes the text, so empty and space-padded values stay visible.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Bracketed and comma-joined: ["a","b"] prints as [a, b].
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(", ").toStdString() << ']';
}

#endif
