#pragma once

// The one rule for run-time failures.
//
// A trapping procedure runs its body through trap(): when a statement of the
// body fails, the rest of the body is abandoned, the procedure's writer is
// called once with its fixed label, and the exit steps run - the same exit
// steps that end the procedure on its normal path. A failure inside an exit
// step is not handled again: the step is skipped.
//
// A skipping procedure runs each of its statements through skip(): a failing
// statement is abandoned silently and the next one runs.
//
//     bool ok = trap(QStringLiteral("InitGlobal"), ShowErrMsg,
//                    [&] { ...body... },
//                    [&] { recordset.close(); },      // exit steps
//                    [&] { ui.setBusyPointer(false); });

#include "shell/Failure.h"

#include <exception>
#include <new>
#include <utility>

namespace rzt {

// Called with the procedure's label and the failure being handled. Writers
// never fail.
using ErrorWriter = void (*)(const QString &label, const Failure &failure);

namespace detail {
// The failure that is being handled, whatever was thrown.
Failure currentFailure() noexcept;
} // namespace detail

// Runs one statement; a failure in it is dropped without a trace.
template<typename Step> void skip(Step &&step) noexcept
{
    try {
        std::forward<Step>(step)();
    } catch (...) { }
}

// Runs body under the failure rule. Returns true when the body completed,
// false when it failed (after writer and exit steps have run).
template<typename Body, typename... ExitSteps>
bool trap(const QString &label, ErrorWriter writer, Body &&body, ExitSteps &&...exitSteps) noexcept
{
    bool completed = false;
    try {
        std::forward<Body>(body)();
        completed = true;
    } catch (...) {
        const Failure failure = detail::currentFailure();
        skip([&] { writer(label, failure); });
    }
    (skip(std::forward<ExitSteps>(exitSteps)), ...);
    return completed;
}

} // namespace rzt
