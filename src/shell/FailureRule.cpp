#include "shell/FailureRule.h"

namespace rzt::detail {

Failure currentFailure() noexcept
{
    try {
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

} // namespace rzt::detail
