#pragma once

class QObject;

namespace rzt::reports {
class ReportCriteria;
class Session;
} // namespace rzt::reports

namespace rzt::ui {

struct MainFormControls;

// Ties the criteria controls of the main window to the criteria the
// reports read: what the user types or ticks goes into criteria at once,
// and the fields check their text when the user leaves them (the dates as
// dates under "txtDateB_Validate" and "txtDateE_Validate", the year as a
// year, in the session's display form). The connections live as long as
// context. Ends by showing criteria's values in the controls.
void bindCriteria(const MainFormControls &form, const reports::Session &session,
                  reports::ReportCriteria &criteria, QObject *context);

// Puts criteria's values back into the controls.
void showCriteria(const MainFormControls &form, const reports::ReportCriteria &criteria);

} // namespace rzt::ui
