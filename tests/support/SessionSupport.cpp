/*
 * Builds a reports::Session over the shared globals() record. Before building, it overwrites the
 * calendar, the date separator and the head-office connection, but only those that the test
 * actually passed in.
 */
#include "SessionSupport.h"

#include "db/Connection.h"
#include "shell/GlobalSettings.h"

namespace rzt::test {

namespace {

GlobalSettings &settingsWith(const std::optional<DateDisplay> &dates,
                             std::shared_ptr<db::Connection> headOffice)
{
    GlobalSettings &settings = globals();
    // An empty optional leaves gCalendar and gDateSep as the fixture set them, and a null
    // connection leaves gCnn unchanged.
    if (dates) {
        settings.gCalendar = dates->calendar;
        settings.gDateSep = dates->separator;
    }
    if (headOffice)
        settings.gCnn = std::move(headOffice);
    return settings;
}

} // namespace

std::unique_ptr<reports::Session> makeSession(UserInterface &ui,
                                              const std::optional<DateDisplay> &dates,
                                              std::shared_ptr<db::Connection> headOffice)
{
    return std::make_unique<reports::Session>(settingsWith(dates, std::move(headOffice)), ui);
}

std::unique_ptr<reports::Session> makeSession(UserInterface &ui, output::PreviewPresenter &previews,
                                              const std::optional<DateDisplay> &dates)
{
    // Passing {} keeps whatever connection the fixture left in gCnn.
    return std::make_unique<reports::Session>(settingsWith(dates, {}), ui, previews);
}

} // namespace rzt::test
