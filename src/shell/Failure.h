#pragma once

#include <QString>

#include <exception>

namespace rzt {

// Codes of the failures the program raises itself. Failures coming from a
// database or another library carry that library's own code unchanged.
namespace FailureCode {
inline constexpr long InvalidCall = 5; // an argument the callee cannot use
inline constexpr long SubscriptOutOfRange = 9; // a cell, row or item that does not exist
inline constexpr long TypeMismatch = 13; // a text that does not read as the value needed
inline constexpr long FileNotFound = 53; // a file that must exist does not
inline constexpr long FileAccess = 75; // a file or folder that cannot be read or written
inline constexpr long ObjectNotSet = 91; // a connection or object that is not there
inline constexpr long Internal = 51; // anything else, e.g. a std::exception
} // namespace FailureCode

// A run-time failure: its code and its description, as they are written to
// the error log. Every procedure that can fail throws this type; the
// procedures that handle failures do so through trap() and skip()
// (FailureRule.h), never by catching it themselves.
class Failure : public std::exception
{
public:
    Failure(long code, QString description);

    long code() const noexcept { return m_code; }
    const QString &description() const noexcept { return m_description; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    long m_code;
    QString m_description;
    QByteArray m_what;
};

// A failure after which nothing more of the run it happens in can be right:
// the session to a database was lost (a server stopped, a network cut).
// Inside a report run the procedures that would go on after a failure pass
// it on, so that the run itself ends (trapRun, FailureRule.h).
class RunEndingFailure : public Failure
{
public:
    explicit RunEndingFailure(const Failure &failure)
        : Failure(failure)
    { }
};

} // namespace rzt
