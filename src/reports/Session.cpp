/*
 * Gives the reports one handle on the settings record, the user interface and the preview
 * presenter, and derives small values from the record. The two-argument constructor creates and
 * owns a BatchPreviewPresenter and points m_previews at it. This works because m_keptPreviews is
 * declared, and so initialised, first.
 */
#include "reports/Session.h"

#include "db/Connection.h"
#include "db/HeadOffice.h"
#include "output/PreviewPresenter.h"
#include "shell/GlobalSettings.h"

namespace rzt::reports {

Session::Session(GlobalSettings &settings, UserInterface &ui)
    : m_settings(settings)
    , m_ui(ui)
    , m_keptPreviews(std::make_unique<output::BatchPreviewPresenter>())
    , m_previews(m_keptPreviews.get())
{ }

Session::Session(GlobalSettings &settings, UserInterface &ui, output::PreviewPresenter &previews)
    : m_settings(settings)
    , m_ui(ui)
    , m_previews(&previews)
{ }

Session::~Session() = default;

DateDisplay Session::dates() const
{
    return {m_settings.gCalendar, m_settings.gDateSep};
}

db::Connection &Session::headOffice() const
{
    return headOfficeConnection(m_settings);
}

void Session::checkHeadOffice() const
{
    if (m_settings.gCnn)
        m_settings.gCnn->checkSession();
}

QString Session::programName() const
{
    const QString name = m_settings.program.executableName;
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension after the last dot is dropped, so "rzt.v2.exe" gives "rzt.v2". A name with no
    // dot, or only a leading one, is kept whole.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace rzt::reports
