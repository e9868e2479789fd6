/*
 * Builds a failure, keeping a UTF-8 copy of the description for what().
 */
#include "shell/Failure.h"

namespace rzt {

Failure::Failure(long code, QString description)
    : m_code(code)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{ }

} // namespace rzt
