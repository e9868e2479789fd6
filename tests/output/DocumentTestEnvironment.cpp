// The document measures and draws text, which needs the application's font
// system: one QGuiApplication for the whole test program (offscreen).

#include "ApplicationEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] testing::Environment *const environment
    = testing::AddGlobalTestEnvironment(new rzt::test::ApplicationEnvironment<QGuiApplication>);

} // namespace
