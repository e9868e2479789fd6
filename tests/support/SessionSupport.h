#pragma once

#include "dates/DateForms.h"
#include "reports/Session.h"

#include <memory>
#include <optional>

namespace rzt {
class UserInterface;
namespace db {
class Connection;
}
namespace output {
class PreviewPresenter;
}
} // namespace rzt

namespace rzt::test {

// A session as the program's start-up leaves one, for a test: the settings
// record with the given date display (gCalendar, gDateSep) and head-office
// connection (gCnn), talking through ui, its documents kept without being
// shown. What is not given stays as the test's fixture (InitGlobal on its
// suite folder, an opened head office, or nothing) left it.
std::unique_ptr<reports::Session> makeSession(UserInterface &ui,
                                              const std::optional<DateDisplay> &dates = {},
                                              std::shared_ptr<db::Connection> headOffice = {});
// The same, showing its documents through previews.
std::unique_ptr<reports::Session> makeSession(UserInterface &ui, output::PreviewPresenter &previews,
                                              const std::optional<DateDisplay> &dates = {});

} // namespace rzt::test
