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
// A report run as a whole runs through trapRun(). Within it, a
// RunEndingFailure (a lost database session) is not handled by the trapping
// procedures the run calls: they run their exit steps and pass it on, so
// that the run ends with one entry under its own label instead of going on
// with figures it could not read.
//
//     bool ok = trap(QStringLiteral("InitGlobal"), ShowErrMsg,
//                    [&] { ...body... },
//                    [&] { recordset.close(); },      // exit steps
//                    [&] { ui.setBusyPointer(false); });

#include "shell/Failure.h"
#include "shell/UserInterface.h"

#include <exception>
#include <new>
#include <utility>

namespace rzt {

// Ends the program: thrown where a step must end the whole run (a
// head-office database that cannot be reached, a refused right). It is not a
// failure: trap() and skip() let it pass, and main() turns it into the exit
// status.
class ProgramEnd
{
public:
    explicit ProgramEnd(int exitStatus) : m_exitStatus(exitStatus) {}
    int exitStatus() const noexcept { return m_exitStatus; }

private:
    int m_exitStatus;
};

// Called with the procedure's label and the failure being handled. Writers
// never fail.
using ErrorWriter = void (*)(const QString &label, const Failure &failure);

namespace detail {
// The failure that is being handled, whatever was thrown.
Failure currentFailure() noexcept;
// Whether the exception being handled is a RunEndingFailure thrown inside
// a run (trapRun) on this thread: trap() passes it on.
bool endsTheRun() noexcept;

// Marks this thread as inside a run for its lifetime.
class RunScope
{
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    bool m_outer;
};
} // namespace detail

// Runs one statement; a failure in it is dropped without a trace.
template<typename Step> void skip(Step &&step)
{
    try {
        std::forward<Step>(step)();
    } catch (const ProgramEnd &) {
        throw;
    } catch (const RunCancelled &) {
        throw;
    } catch (...) { }
}

// Runs body under the failure rule. Returns true when the body completed,
// false when it failed (after writer and exit steps have run).
template<typename Body, typename... ExitSteps>
bool trap(const QString &label, ErrorWriter writer, Body &&body, ExitSteps &&...exitSteps)
{
    bool completed = false;
    std::exception_ptr passOn;
    try {
        std::forward<Body>(body)();
        completed = true;
    } catch (const ProgramEnd &) {
        throw;
    } catch (const RunCancelled &) {
        // The user stopped the run: the exit steps run, nothing is logged.
        passOn = std::current_exception();
    } catch (...) {
        if (detail::endsTheRun()) {
            passOn = std::current_exception();
        } else {
            const Failure failure = detail::currentFailure();
            skip([&] { writer(label, failure); });
        }
    }
    (skip(std::forward<ExitSteps>(exitSteps)), ...);
    if (passOn)
        std::rethrow_exception(passOn);
    return completed;
}

// The trap of a whole report run: as trap(), and a RunEndingFailure met
// anywhere inside the body ends the run here (in the outermost run).
template<typename Body, typename... ExitSteps>
bool trapRun(const QString &label, ErrorWriter writer, Body &&body, ExitSteps &&...exitSteps)
{
    return trap(
        label, writer,
        [&] {
            const detail::RunScope run;
            std::forward<Body>(body)();
        },
        std::forward<ExitSteps>(exitSteps)...);
}

} // namespace rzt
