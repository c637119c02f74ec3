/*
 * Gives GoogleTest PrintTo overloads for Qt types, which it finds through argument-dependent
 * lookup because they share the global namespace with those types. Strings are quoted so that
 * empty text and outer spaces show.
 */
#pragma once
// Readable failure output for Qt values in this test program.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
// Milliseconds are printed so that times differing only below the second do not look alike.
inline void PrintTo(const QTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QDateTime& dt, std::ostream* os) {
    *os << dt.toString(Qt::ISODateWithMs).toStdString();
}
