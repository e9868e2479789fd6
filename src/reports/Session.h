#pragma once

#include "dates/DateForms.h"

#include <QString>

#include <memory>

namespace rzt {

struct GlobalSettings;
class UserInterface;

namespace db {
class Connection;
}

namespace output {
class BatchPreviewPresenter;
class PreviewPresenter;
} // namespace output

namespace reports {

// One session of the program: the settings record that start-up filled
// once (InitGlobal, InitGCNT, SetDBType, SetRight), the head-office
// connection it holds, the user interface and the way reports show their
// documents. app/ makes one - the desktop program with its windows, the
// batch mode with the console - and hands it to the main window, which
// gives it to every ReportRun. The reports pass on to the layers below
// only what those need: a DateDisplay to the date forms, a connection or a
// value of the record to the database code, a UserInterface to what talks
// to the user.
//
// It lives here, beside ReportRun, and not in src/shell: it holds a
// db::Connection and an output::PreviewPresenter, and only the floors from
// src/reports up may know both. The record itself stays the plain value
// type of src/shell that start-up fills.
class Session
{
public:
    // Nothing is owned; each must outlive the session. Without a presenter
    // the documents are kept without being shown (the batch mode's
    // BatchPreviewPresenter).
    Session(GlobalSettings &settings, UserInterface &ui);
    Session(GlobalSettings &settings, UserInterface &ui, output::PreviewPresenter &previews);
    ~Session();
    Q_DISABLE_COPY_MOVE(Session)

    GlobalSettings &settings() const { return m_settings; }
    UserInterface &ui() const { return m_ui; }
    output::PreviewPresenter &previews() const { return *m_previews; }
    // The windows make their presenter once the main window exists.
    void setPreviews(output::PreviewPresenter &previews) { m_previews = &previews; }

    // How dates are shown and typed: gCalendar and gDateSep.
    DateDisplay dates() const;

    // The head-office connection gCnn; a Failure ("Object variable not
    // set") when it has not been made.
    db::Connection &headOffice() const;
    // The start of every report run: when the head-office session went
    // away while the program was idle (a server restart, an idle time-out),
    // gCnn is opened again, so that the run reads through a session that
    // answers. A Failure when it cannot be. Nothing when gCnn was never made.
    void checkHeadOffice() const;

    // The program id of the page footer: the executable's name without its
    // extension.
    QString programName() const;

private:
    GlobalSettings &m_settings;
    UserInterface &m_ui;
    std::unique_ptr<output::BatchPreviewPresenter> m_keptPreviews;
    output::PreviewPresenter *m_previews;
};

} // namespace reports
} // namespace rzt
