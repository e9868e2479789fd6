#pragma once

#include "dates/DateForms.h"
#include "shell/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rzt::reports {

class ReportCriteria;

// The criteria a user can keep: the date range, the year, the selected
// stores and the two check boxes. Dates are kept in the storage form and the
// year as a western year, so that a change of the calendar setting reads
// them as the same days.
struct CriteriaSet
{
    QString dateB; // storage form; "" for an empty field
    QString dateE;
    int year = 0; // western; 0 for an empty field
    QStringList stores; // in fgStore's order
    bool addFree = false;
    bool withHeadOffice = false;

    // What criteria hold, read in display.
    static CriteriaSet of(const ReportCriteria &criteria, const DateDisplay &display);
    // Puts the set into criteria, in display form; the option flags, the
    // customer application and the work tables stay.
    void applyTo(ReportCriteria &criteria, const DateDisplay &display) const;

    // The set as one value of the settings store, and back; a text that is
    // not such a value gives nothing.
    QString toText() const;
    static std::optional<CriteriaSet> fromText(const QString &text);

    bool operator==(const CriteriaSet &) const = default;
};

// What the desktop program remembers of its user, in the settings store
// under the program's own application: the criteria of the last use, and
// named criteria sets the user saved. The batch mode reads a named set only
// when --preset names it, and never the last criteria. Every member throws
// Failure when the store cannot be read or written.
class CriteriaMemory
{
public:
    explicit CriteriaMemory(SettingsStore store = SettingsStore());

    std::optional<CriteriaSet> last() const;
    void rememberLast(const CriteriaSet &set);

    // The saved names, in the order they were first saved.
    QStringList presetNames() const;
    // The set saved under name (names match case-insensitively), or nothing.
    std::optional<CriteriaSet> preset(const QString &name) const;
    // Saves set under name, over a set of the same name.
    void savePreset(const QString &name, const CriteriaSet &set);
    void removePreset(const QString &name);

    // Why name cannot name a set ("" when it can): empty, or longer than
    // 40 characters, or holding a control character. Blanks around it are
    // not part of it.
    static QString presetNameFault(const QString &name);

private:
    SettingsStore m_store;
};

} // namespace rzt::reports
