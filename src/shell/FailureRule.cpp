/*
 * Turns any exception in flight into a Failure, and keeps a per-thread flag that marks code
 * running inside a report run.
 */
#include "shell/FailureRule.h"

namespace rzt::detail {

Failure currentFailure() noexcept
{
    try {
        // The bare rethrow sorts the exception being handled by type; called outside a handler, it
        // terminates the program.
        throw;
    } catch (const Failure &failure) {
        return failure;
    } catch (const std::bad_alloc &) {
        return Failure(7, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return Failure(FailureCode::Internal, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Failure(FailureCode::Internal, QStringLiteral("Unknown failure"));
    }
}

namespace {
thread_local bool insideRun = false;
} // namespace

bool endsTheRun() noexcept
{
    if (!insideRun)
        return false;
    try {
        throw;
    } catch (const RunEndingFailure &) {
        return true;
    } catch (...) {
        return false;
    }
}

RunScope::RunScope()
    : m_outer(insideRun)
{
    // Saving the outer flag lets nested scopes restore it on exit.
    insideRun = true;
}

RunScope::~RunScope()
{
    insideRun = m_outer;
}

} // namespace rzt::detail
