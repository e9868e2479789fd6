/*
 * Converts report criteria between the form's fields and a portable set, writes that set as one
 * query-style text, and keeps such texts in the settings store. One text sits under a fixed key
 * for the last use, and named texts sit under a presets section. CriteriaSet::of and applyTo
 * translate dates between display and storage form, and the year between the displayed calendar
 * and a western year; toText and fromText carry the set through the store. CriteriaMemory only
 * reads, writes and removes those texts, and it checks a preset name with presetNameFault before
 * reading or saving by it.
 */
#include "reports/CriteriaMemory.h"

#include "reports/ReportCriteria.h"
#include "shell/Failure.h"

#include <QUrlQuery>

namespace rzt::reports {

namespace {

// The last criteria have their own section and key, so they never appear among the entries listed
// from the presets section.
const QString kLastSection = QStringLiteral("Last");
const QString kLastKey = QStringLiteral("Criteria");
const QString kPresetSection = QStringLiteral("Presets");
// The limit applies to the trimmed name: 40 characters pass and 41 fail.
constexpr int kPresetNameLength = 40;

// The first, or the only, value of key in query.
QString item(const QUrlQuery &query, const QString &key)
{
    // An absent key gives an empty text, which the readers below take as an empty field or a
    // cleared flag.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

CriteriaSet CriteriaSet::of(const ReportCriteria &criteria, const DateDisplay &display)
{
    CriteriaSet set;
    set.dateB = DBDateSave(criteria.txtDateB, display);
    set.dateE = DBDateSave(criteria.txtDateE, display);
    // The year is kept only when readsAsYear accepts the typed text; when usesRocYears(display)
    // holds, the number goes through fromRocYear, so the set does not depend on the calendar
    // setting.
    if (ReportCriteria::readsAsYear(criteria.txtYear, display)) {
        const int typed = criteria.txtYear.trimmed().toInt();
        set.year = usesRocYears(display) ? fromRocYear(typed) : typed;
    }
    // Rows before fixedRowCount are header rows; from each later row only column 0, the store
    // code, is kept, in grid order.
    for (int row = criteria.fgStore.fixedRowCount(); row < criteria.fgStore.rowCount(); ++row)
        set.stores << criteria.fgStore.text(row, 0);
    set.addFree = criteria.chkAddFree;
    set.withHeadOffice = criteria.chkInvDetailWithRZT;
    return set;
}

void CriteriaSet::applyTo(ReportCriteria &criteria, const DateDisplay &display) const
{
    const auto shown = [&](const QString &stored) {
        // A stored date that readDate rejects shows as an empty field rather than failing.
        const std::optional<QDate> day = readDate(stored);
        return day ? DBDateDisp(*day, display) : QString();
    };
    criteria.txtDateB = shown(dateB);
    criteria.txtDateE = shown(dateE);
    // Year 0 marks an empty field; any positive year is shown through yearText in the display's
    // calendar.
    criteria.txtYear = year > 0 ? yearText(year, display) : QString();
    // The grid is cleared first so it ends up holding exactly the set's stores, each appended as a
    // new last row.
    criteria.clearStores();
    for (const QString &code : stores) {
        criteria.fgStore.appendRow(QString());
        criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
    }
    criteria.chkAddFree = addFree;
    criteria.chkInvDetailWithRZT = withHeadOffice;
}

QString CriteriaSet::toText() const
{
    QUrlQuery query;
    // Values are percent-encoded before they are added, so an & or = inside a date or store code
    // does not split the item.
    query.addQueryItem(QStringLiteral("from"), QString::fromLatin1(QUrl::toPercentEncoding(dateB)));
    query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(dateE)));
    query.addQueryItem(QStringLiteral("year"), QString::number(year));
    for (const QString &code : stores)
        query.addQueryItem(QStringLiteral("store"),
                           QString::fromLatin1(QUrl::toPercentEncoding(code)));
    query.addQueryItem(QStringLiteral("addFree"),
                       addFree ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("withHeadOffice"),
                       withHeadOffice ? QStringLiteral("1") : QStringLiteral("0"));
    return query.toString(QUrl::FullyEncoded);
}

std::optional<CriteriaSet> CriteriaSet::fromText(const QString &text)
{
    const QUrlQuery query(text);
    // Both date keys must be present; without either, last() and preset() give nothing and
    // presetNames skips the entry.
    if (!query.hasQueryItem(QStringLiteral("from")) || !query.hasQueryItem(QStringLiteral("to")))
        return std::nullopt;
    CriteriaSet set;
    // A date that is not one reads as an empty field.
    const auto day = [&](const QString &key) {
        const QString stored = item(query, key);
        return readDate(stored) ? stored : QString();
    };
    set.dateB = day(QStringLiteral("from"));
    set.dateE = day(QStringLiteral("to"));
    bool number = false;
    const int year = item(query, QStringLiteral("year")).toInt(&number);
    // A year that is not a number or lies outside 1 to 9999 reads as empty: "abc" and "12000" both
    // give 0.
    set.year = number && year >= 1 && year <= 9999 ? year : 0;
    for (const QString &code :
         query.allQueryItemValues(QStringLiteral("store"), QUrl::FullyDecoded)) {
        // An empty store item is dropped, so a bare store= adds no row.
        if (!code.isEmpty())
            set.stores << code;
    }
    // Only the exact text 1 sets a flag; a missing item or any other value clears it.
    set.addFree = item(query, QStringLiteral("addFree")) == QLatin1String("1");
    set.withHeadOffice = item(query, QStringLiteral("withHeadOffice")) == QLatin1String("1");
    return set;
}

CriteriaMemory::CriteriaMemory(SettingsStore store)
    : m_store(std::move(store))
{ }

std::optional<CriteriaSet> CriteriaMemory::last() const
{
    return CriteriaSet::fromText(m_store.read(kOwnSettingsApplication, kLastSection, kLastKey));
}

void CriteriaMemory::rememberLast(const CriteriaSet &set)
{
    // Each call replaces the previous value, so only one last set is kept.
    m_store.write(kOwnSettingsApplication, kLastSection, kLastKey, set.toText());
}

QStringList CriteriaMemory::presetNames() const
{
    QStringList names;
    for (const auto &[name, value] : m_store.entries(kOwnSettingsApplication, kPresetSection)) {
        // An entry with an invalid key or a value that does not parse is left out of the list,
        // though it stays in the store.
        if (presetNameFault(name).isEmpty() && CriteriaSet::fromText(value))
            names << name;
    }
    return names;
}

std::optional<CriteriaSet> CriteriaMemory::preset(const QString &name) const
{
    // An invalid name gives nothing here, where savePreset throws.
    if (!presetNameFault(name).isEmpty())
        return std::nullopt;
    return CriteriaSet::fromText(
        m_store.read(kOwnSettingsApplication, kPresetSection, name.trimmed()));
}

void CriteriaMemory::savePreset(const QString &name, const CriteriaSet &set)
{
    // A rejected name throws with presetNameFault's message before anything is written.
    if (const QString fault = presetNameFault(name); !fault.isEmpty())
        throw Failure(FailureCode::InvalidCall, fault);
    const QString key = name.trimmed();
    // A name saved again in another case keeps one line, in the new case;
    // in the same case the set is replaced in place, in one write.
    for (const auto &[saved, value] : m_store.entries(kOwnSettingsApplication, kPresetSection)) {
        // Entries equal to key apart from case are removed, and an exact match is left for the
        // write to overwrite: saving "Lunch" over "lunch" removes "lunch" and writes "Lunch".
        if (saved != key && saved.compare(key, Qt::CaseInsensitive) == 0)
            m_store.remove(kOwnSettingsApplication, kPresetSection, saved);
    }
    m_store.write(kOwnSettingsApplication, kPresetSection, key, set.toText());
}

void CriteriaMemory::removePreset(const QString &name)
{
    // No name check here; the trimmed name is removed as given.
    m_store.remove(kOwnSettingsApplication, kPresetSection, name.trimmed());
}

QString CriteriaMemory::presetNameFault(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("組合名稱不可空白");
    if (trimmed.size() > kPresetNameLength)
        return QStringLiteral("組合名稱最多 %1 個字").arg(kPresetNameLength);
    for (const QChar c : trimmed) {
        // Characters in the Unicode control or format categories are rejected, while inner spaces
        // are allowed.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("組合名稱不可含控制字元");
    }
    return {};
}

} // namespace rzt::reports
