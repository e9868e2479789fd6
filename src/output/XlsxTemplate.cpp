/*
 * Fills one sheet of an existing .xlsx template with new rows and writes the result back into the
 * same zip package. open() opens the archive. selectSheet() follows the package's relationships to
 * the workbook and the named sheet part, parses that part, finds the last row holding cells, lifts
 * out the empty formatted rows below it, records the column styles and opens a temporary file that
 * appendRow() streams each new row's XML into. addSheetsOf() copies the sheets after the first of
 * another workbook into the package, with the parts they refer to. save() splices the streamed
 * rows into the sheet at a marker, writes every staged part and closes the archive; discard()
 * drops everything unsaved. The calls must come in the order open(), selectSheet(), any
 * appendRow() and addSheetsOf(), then save().
 */
#include "output/XlsxTemplate.h"

#include "output/WorkbookLibraries.h"
#include "output/WorkbookWriter.h"
#include "shell/Failure.h"
#include "shell/Interruption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace rzt::output {

namespace {

// The largest part of a template that is unpacked.
constexpr zip_uint64_t kMaxPartBytes = 32 * 1024 * 1024;

// Stands for the new rows while the rest of the sheet is written out.
constexpr const char *kRowsMarkerName = "rzt-new-rows";
// This must be the exact text pugixml writes for a processing instruction named kRowsMarkerName
// with no value; save() finds the new rows' place by searching the serialized sheet for it.
constexpr std::string_view kRowsMarker = "<?rzt-new-rows?>";

// Drops a namespace prefix, so "x:row" gives "row" and "row" stays as it is; this lets sheets
// written with and without prefixes be matched alike.
std::string_view localName(const char *name)
{
    const std::string_view full(name);
    const auto colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// Gives the first element child with that local name, or a null node. pugixml returns null for
// lookups on a null node, so chained calls on a missing parent end in null instead of failing.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && localName(child.name()) == local)
            return child;
    return {};
}

// Every damaged or unreadable template is reported as a file access failure.
[[noreturn]] void throwBadWorkbook(const QString &what)
{
    throw Failure(FailureCode::FileAccess, what);
}

// "AB" for column 28 (counting from 1).
std::string columnLetters(int column)
{
    // Bijective base 26 with no zero digit. For 28: digit (27 % 26) = 1 gives 'B', column becomes
    // 27 / 26 = 1, digit 0 gives 'A', which makes "AB". A column of 0 or less gives an empty
    // string.
    std::string letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// Reads "C7" as column 3, row 7. False for anything else.
bool parseCellReference(std::string_view ref, int *column, int *row)
{
    // The loops stop adding once a value passes its limit, so long cannot overflow. Any characters
    // left unread make i != ref.size() and reject the reference. At least one capital letter and
    // one digit are required, and row 0 is refused, so "c7", "$C$7" and "C0" all give false.
    size_t i = 0;
    long c = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= 16384)
        c = c * 26 + (ref[i++] - 'A' + 1);
    const size_t digitsFrom = i;
    long r = 0;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= 1048576)
        r = r * 10 + (ref[i++] - '0');
    if (digitsFrom == 0 || i == digitsFrom || i != ref.size() || c > 16384 || r > 1048576 || r == 0)
        return false;
    *column = static_cast<int>(c);
    *row = static_cast<int>(r);
    return true;
}

// A part name of the package (no leading slash) from a relationship target
// given relative to the part that holds the relationship.
QString resolvePart(const QString &sourcePart, const QString &target)
{
    // Absolute targets are kept as they are; relative ones are joined to the source part's folder.
    // From "xl/charts/chart1.xml", "../media/a.png" becomes "/xl/charts/../media/a.png", which
    // cleanPath turns into "/xl/media/a.png", and the leading slash is then stripped. With the
    // package's own relationships (source ""), the doubled slash is collapsed the same way.
    QString path;
    if (target.startsWith(QLatin1Char('/'))) {
        path = target;
    } else {
        const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? QString() : sourcePart.left(slash);
        path = QLatin1Char('/') + folder + QLatin1Char('/') + target;
    }
    path = QDir::cleanPath(path);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml", "_rels/.rels" for "".
QString relationshipsPart(const QString &part)
{
    // For a part without a folder, slash is -1, so the folder is empty and mid(0) is the whole
    // name; "" therefore gives "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    return folder + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

// Escapes text for an element's content and appends it as UTF-8. For example, "a_x0041_" becomes
// "a_x005F_x0041_", so a reader gets the literal text back rather than "aA". Tab and LF pass
// through unchanged.
void appendEscaped(std::string &out, QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            escaped += QLatin1String("&amp;");
            continue;
        case u'<':
            escaped += QLatin1String("&lt;");
            continue;
        case u'>':
            escaped += QLatin1String("&gt;");
            continue;
        case u'_':
            // A literal "_xHHHH_" would be read as an escaped character.
            if (isCharacterEscapeAt(text, i)) {
                escaped += QLatin1String("_x005F_");
                continue;
            }
            break;
        default:
            // Characters XML cannot carry, and CR, which a reader would turn
            // into LF, travel as "_xHHHH_".
            if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF) {
                // CR (0x0D) becomes "D", is padded to "000D" and is written as "_x000D_".
                escaped += QLatin1String("_x")
                    + QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                    + QLatin1Char('_');
                continue;
            }
            break;
        }
        escaped += QChar(c);
    }
    out += escaped.toStdString();
}

// Appends name="value" with a leading blank.
void appendAttribute(std::string &out, const char *name, const char *value)
{
    // The value is written in double quotes. Tab, LF and CR go in as character references, because
    // XML attribute normalization would otherwise turn them into spaces when the row is read back.
    // Other bytes, UTF-8 included, are copied as they are.
    out += ' ';
    out += name;
    out += "=\"";
    for (const char *p = value; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += *p;
        }
    }
    out += '"';
}

// The four XML whitespace characters. A text that starts or ends with one gets
// xml:space="preserve", so that readers keep the blank.
bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

// Collects pugixml's output in memory; it is used for a single lifted row and for the whole
// serialized sheet.
struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override
    {
        text.append(static_cast<const char *>(data), size);
    }
};

// One <col> range, min to max counted from 1 and both included, with its style index kept as text.
struct ColumnStyle
{
    int first;
    int last;
    std::string style;
};

// An empty row below the used ones, kept for its formatting.
struct FormattedRow
{
    std::string attributes; // as written in the start tag, without r and spans
    std::string style; // the style of new cells, or empty
    std::string xml; // the row as it stands, with its number
};

// The bytes of part of the zip archive at path (named so in messages).
QByteArray readZipPart(zip_t *archive, const QString &path, const QString &part,
                       zip_int64_t *index = nullptr)
{
    // The part's name is looked up case-insensitively. Its size must be known from zip_stat before
    // anything is unpacked. The whole part is read in one zip_fread, and a short read counts as a
    // failure. index is set only when the read succeeds.
    const QByteArray name = part.toUtf8();
    const zip_int64_t i = libzip().zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE);
    if (i < 0)
        throwBadWorkbook(QStringLiteral("%1 has no part %2").arg(path, part));
    const auto errorText = [&] { return QString::fromUtf8(libzip().zip_strerror(archive)); };
    zip_stat_t stat;
    libzip().zip_stat_init(&stat);
    if (libzip().zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0
        || !(stat.valid & ZIP_STAT_SIZE))
        throwBadWorkbook(QStringLiteral("Cannot read %1 of %2: %3").arg(part, path, errorText()));
    // A template holds a layout and a few rows; a part larger than this
    // is damaged or a zip bomb, and is refused before it is unpacked.
    if (stat.size > kMaxPartBytes)
        throwBadWorkbook(
            QStringLiteral("%1 of %2 unpacks to %3 MB; a template part may hold at most %4 MB")
                .arg(part, path)
                .arg(stat.size / (1024 * 1024))
                .arg(kMaxPartBytes / (1024 * 1024)));
    zip_file_t *file = libzip().zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file)
        throwBadWorkbook(QStringLiteral("Cannot read %1 of %2: %3").arg(part, path, errorText()));
    // The buffer is exactly stat.size long and is completely overwritten by the read that follows,
    // so it can start uninitialized.
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = libzip().zip_fread(file, bytes.data(), stat.size);
    libzip().zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size))
        throwBadWorkbook(QStringLiteral("Cannot read %1 of %2: %3").arg(part, path, errorText()));
    if (index)
        *index = i;
    return bytes;
}

// parse_full keeps processing instructions, comments and the declaration, so a part that is
// rewritten still carries them. encoding_auto takes the encoding from a BOM or from the
// declaration.
void parseBytes(pugi::xml_document &document, const QByteArray &bytes, const QString &part,
                const QString &path)
{
    const pugi::xml_parse_result result
        = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                               pugi::parse_full, pugi::encoding_auto);
    if (!result)
        throwBadWorkbook(QStringLiteral("%1 of %2 is not well-formed XML: %3")
                             .arg(part, path, QString::fromUtf8(result.description())));
}

// Raw format adds no indentation, so whitespace inside cells and shared text is not changed when a
// part is written back.
std::string xmlText(const pugi::xml_document &document)
{
    std::ostringstream text;
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

// The built-in number format that shows a figure of pattern; 0 (general)
// for any other.
int builtInNumberFormat(const char *pattern)
{
    if (!pattern)
        return 0;
    if (std::strcmp(pattern, "#,##0") == 0)
        return 3;
    if (std::strcmp(pattern, "#,##0.00") == 0)
        return 4;
    return 0;
}

// The namespace prefix (with its colon) that element's document binds to
// uri; empty for the default namespace or none.
std::string prefixOf(pugi::xml_node element, std::string_view uri, bool *bound = nullptr)
{
    // Only the element's own attributes are searched. bound tells a default-namespace binding
    // (empty prefix, bound true) apart from no binding at all (empty prefix, bound false).
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (attribute.value() != uri)
            continue;
        if (bound)
            *bound = true;
        if (name == "xmlns")
            return {};
        if (name.starts_with("xmlns:"))
            return std::string(name.substr(6)) + ':';
    }
    if (bound)
        *bound = false;
    return {};
}

// The namespace of the r:id attribute that ties a <sheet> entry to its relationship.
constexpr std::string_view kRelationshipsUri
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The content type the package types gives part (no leading slash): its
// override, else the default of its extension.
std::string contentType(pugi::xml_document &types, const QString &part)
{
    // An Override that names "/part" wins as soon as it is found, compared case-insensitively.
    // Otherwise the last Default whose extension matches, in lower case, is used. Neither gives an
    // empty string, which copyPart() rejects.
    const std::string name = '/' + part.toStdString();
    const std::string extension = QFileInfo(part).suffix().toLower().toStdString();
    std::string byExtension;
    for (pugi::xml_node entry : types.document_element().children()) {
        const std::string_view local = localName(entry.name());
        if (local == "Override"
            && QString::fromUtf8(entry.attribute("PartName").value())
                    .compare(QString::fromStdString(name), Qt::CaseInsensitive)
                == 0)
            return entry.attribute("ContentType").value();
        if (local == "Default"
            && QString::fromUtf8(entry.attribute("Extension").value()).toLower().toStdString()
                == extension)
            byExtension = entry.attribute("ContentType").value();
    }
    return byExtension;
}

} // namespace

// The state of one opened template. open() replaces it entirely, so nothing carries over from a
// previous template.
struct XlsxTemplate::Private
{
    zip_t *archive = nullptr;
    QString path;

    QString sheetPart;
    // The archive index of the sheet part, which save() uses to replace that entry in place.
    zip_int64_t sheetIndex = -1;
    // The parsed sheet. The formatted rows below lastUsedRow have been removed from its sheetData.
    pugi::xml_document sheet;
    std::string prefix; // of the sheet's element names, e.g. "x:"
    std::vector<ColumnStyle> columnStyles;
    std::map<int, FormattedRow> formattedRows;
    // The highest row number that holds a <c>; new rows start one below it.
    int lastUsedRow = 0;

    // Set by selectSheet(); addSheetsOf() refuses to run while it is empty.
    QString workbookPart;
    QString sheetName;
    // The workbook's sheet names in document order.
    QStringList sheetNames;

    // Parts rewritten or added, by name, and the documents they come from
    // while they change.
    std::map<QString, std::string> staged;
    // Read on the first figure that needs a number format; stagesRead guards it, and save() writes
    // it back only when numberStyles holds entries.
    pugi::xml_document styles;
    QString stylesPart;
    bool stylesRead = false;
    // Maps a pair (base style, built-in format id) to the style index that numberStyle() settled
    // on.
    std::map<std::pair<std::string, int>, std::string> numberStyles;

    // The package's content types and the workbook with its relationships,
    // read when sheets are added.
    pugi::xml_document types;
    // The prefix of the content types root element, e.g. "x:", given to the Override entries that
    // copyPart() adds.
    std::string typesPrefix;
    bool typesRead = false;
    pugi::xml_document workbook;
    // Parsed on the first addSheetsOf() and kept afterwards, so the ids added by one call are seen
    // by the next.
    pugi::xml_document workbookRelationships;

    // Parses the content types on the first call only; later calls return the same document
    // together with the changes made to it.
    pugi::xml_document &packageTypes()
    {
        if (!typesRead) {
            typesRead = true;
            parsePart(types, QStringLiteral("[Content_Types].xml"));
            const std::string_view root = types.document_element().name();
            const auto colon = root.find(':');
            typesPrefix = colon == std::string_view::npos ? std::string()
                                                          : std::string(root.substr(0, colon + 1));
        }
        return types;
    }

    // Its presence marks a selected sheet. appendRow() and save() throw without it, and save()
    // resets it.
    std::unique_ptr<QTemporaryFile> rows; // the new rows' XML
    // Registers the temporary file's name so that it is removed if the program is interrupted.
    InterruptionCleanup rowsCleanup;
    // Counts every appendRow() call, including calls that wrote no cell; the next row number is
    // derived from it.
    int rowsAdded = 0;
    // The highest column number, counted from 1, that received a cell; 0 while none has.
    int widestRow = 0;

    QString errorText() const { return QString::fromUtf8(libzip().zip_strerror(archive)); }

    QByteArray readPart(const QString &part, zip_int64_t *index = nullptr) const
    {
        return readZipPart(archive, path, part, index);
    }

    void parsePart(pugi::xml_document &document, const QString &part, zip_int64_t *index = nullptr)
    {
        parseBytes(document, readPart(part, index), part, path);
    }

    bool hasPart(const QString &part) const
    {
        // Staged names are compared exactly, while names in the archive are compared
        // case-insensitively.
        return staged.count(part) != 0
            || libzip().zip_name_locate(archive, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // A part of the package written by save(), new or in place of its own.
    void stage(const QString &part, std::string bytes) { staged[part] = std::move(bytes); }

    // The number (from 0) of a cell style like style with the number format
    // of built-in number formatId, added to the workbook's styles if it has
    // none yet; style itself without a styles part to add it to.
    std::string numberStyle(const std::string &style, int formatId);
    // Names the added sheets in the document's properties, after its
    // worksheets, when they count their worksheets as a spreadsheet
    // program writes them; else leaves them alone.
    void addSheetTitles(const QStringList &names);
    // Copies part of the package source and the parts it refers to, under
    // names this package does not use yet; the new name of part.
    QString copyPart(zip_t *source, const QString &sourcePath, pugi::xml_document &sourceTypes,
                     const QString &part, std::map<QString, QString> &copied);

    // The target of the relationship of part that matches.
    template<typename Match> QString relationshipTarget(const QString &part, Match match)
    {
        // The part's relationships part must exist, or parsePart() throws. The first relationship
        // that matches wins, and its target is resolved against part; with no match the result is
        // empty.
        pugi::xml_document relationships;
        const QString relsPart = relationshipsPart(part);
        parsePart(relationships, relsPart);
        for (pugi::xml_node relationship : relationships.document_element().children()) {
            if (relationship.type() != pugi::node_element
                || localName(relationship.name()) != "Relationship" || !match(relationship))
                continue;
            return resolvePart(part, QString::fromUtf8(relationship.attribute("Target").value()));
        }
        return {};
    }

    // The style of a new cell in a row without a style of its own: its
    // column's.
    const std::string *columnStyle(int column) const
    {
        // The first range that holds the column wins. The pointer points into columnStyles and
        // stays valid while that vector is left unchanged.
        for (const ColumnStyle &range : columnStyles)
            if (column >= range.first && column <= range.last)
                return &range.style;
        return nullptr;
    }

    // Widens the sheet's dimension to cover the new rows. Example: lastUsedRow 3, rowsAdded 5,
    // widestRow 4 and ref "A1:F3" give a new range of A1 to max(F, D)=F and max(3, 8)=8, so
    // "A1:F8". An unreadable ref is replaced by the new rows' range alone.
    void updateDimension()
    {
        pugi::xml_node dimension = childNamed(sheet.document_element(), "dimension");
        if (!dimension || rowsAdded == 0 || widestRow == 0)
            return;
        int firstColumn = 1, firstRow = lastUsedRow + 1;
        int lastColumn = widestRow, lastRow = lastUsedRow + rowsAdded;
        const std::string_view ref = dimension.attribute("ref").value();
        const auto colon = ref.find(':');
        int c1, r1, c2, r2;
        if (parseCellReference(ref.substr(0, colon), &c1, &r1)) {
            if (colon == std::string_view::npos
                || !parseCellReference(ref.substr(colon + 1), &c2, &r2)) {
                c2 = c1;
                r2 = r1;
            }
            // A sheet without cells says "A1"; only a used sheet widens the range.
            if (lastUsedRow > 0 || ref != "A1") {
                firstColumn = std::min(c1, firstColumn);
                firstRow = std::min(r1, firstRow);
                lastColumn = std::max(c2, lastColumn);
                lastRow = std::max(r2, lastRow);
            }
        }
        // Both corners are written, even when the range is a single cell.
        const std::string range = columnLetters(firstColumn) + std::to_string(firstRow) + ':'
            + columnLetters(lastColumn) + std::to_string(lastRow);
        pugi::xml_attribute attribute = dimension.attribute("ref");
        if (!attribute)
            attribute = dimension.append_attribute("ref");
        attribute.set_value(range.c_str());
    }
};

// Built-in format 0 is general and needs no style of its own. The styles part is found through the
// workbook's relationships on the first call. Example: with five xf entries, base style "2"
// (numFmtId 0) and formatId 3, a copy of entry 2 is appended, the result is "5" and count becomes
// 6; a later call with the same pair gets "5" from the cache.
std::string XlsxTemplate::Private::numberStyle(const std::string &style, int formatId)
{
    if (formatId == 0)
        return style;
    if (!stylesRead) {
        stylesRead = true;
        stylesPart = relationshipTarget(workbookPart, [](pugi::xml_node relationship) {
            return std::string_view(relationship.attribute("Type").value()).ends_with("/styles");
        });
        if (!stylesPart.isEmpty())
            parsePart(styles, stylesPart);
    }
    // With no styles part the document is empty, so this lookup is null and the style comes back
    // unchanged.
    pugi::xml_node formats = childNamed(styles.document_element(), "cellXfs");
    if (!formats)
        return style;
    const auto key = std::make_pair(style, formatId);
    if (const auto known = numberStyles.find(key); known != numberStyles.end())
        return known->second;
    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node entry : formats.children())
        if (entry.type() == pugi::node_element && localName(entry.name()) == "xf")
            entries.push_back(entry);
    // An empty style means entry 0. strtoul yields 0 for text that is not a number.
    const size_t base = style.empty() ? 0 : std::strtoul(style.c_str(), nullptr, 10);
    std::string result;
    if (base < entries.size() && entries[base].attribute("numFmtId").as_int() == formatId) {
        result = style;
    } else {
        // A base past the last entry gets a bare new xf carrying only the two number attributes.
        pugi::xml_node entry = base < entries.size()
            ? formats.append_copy(entries[base])
            : formats.append_child((prefix + "xf").c_str());
        for (const char *name : {"numFmtId", "applyNumberFormat"})
            if (!entry.attribute(name))
                entry.append_attribute(name);
        entry.attribute("numFmtId").set_value(formatId);
        entry.attribute("applyNumberFormat").set_value("1");
        // The new entry was appended after the existing entries counted above, so its index equals
        // that earlier count.
        result = std::to_string(entries.size());
        pugi::xml_attribute count = formats.attribute("count");
        if (count)
            count.set_value(entries.size() + 1);
    }
    numberStyles[key] = result;
    return result;
}

void XlsxTemplate::Private::addSheetTitles(const QStringList &names)
{
    // Example: HeadingPairs ["Worksheets", 2], TitlesOfParts [Sheet1, Sheet2] and names [A, B]
    // give the titles Sheet1, Sheet2, A, B, a count of 4 and a size of 4. Any titles after the
    // worksheets' titles, such as named ranges, stay after the new ones.
    const QString propertiesPart = relationshipTarget(QString(), [](pugi::xml_node relationship) {
        return std::string_view(relationship.attribute("Type").value())
            .ends_with("/extended-properties");
    });
    if (propertiesPart.isEmpty() || !hasPart(propertiesPart))
        return;
    pugi::xml_document properties;
    parsePart(properties, propertiesPart);
    pugi::xml_node root = properties.document_element();
    pugi::xml_node headings = childNamed(childNamed(root, "HeadingPairs"), "vector");
    pugi::xml_node titles = childNamed(childNamed(root, "TitlesOfParts"), "vector");
    // The first heading pair counts the worksheets, whose titles come first.
    pugi::xml_node heading = childNamed(headings, "variant");
    // The count is the <i4> inside the variant that follows the heading's variant.
    pugi::xml_node count = childNamed(heading.next_sibling(), "i4");
    const QString headingText
        = QString::fromUtf8(childNamed(heading, "lpstr").text().get()).trimmed();
    if (!titles || !count
        || (headingText != QLatin1String("Worksheets") && headingText != QStringLiteral("工作表")))
        return;
    const int worksheets = count.text().as_int(-1);
    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node entry : titles.children())
        if (entry.type() == pugi::node_element)
            entries.push_back(entry);
    // The count must be at least 1 and no larger than the number of titles, or the titles are left
    // untouched.
    if (worksheets < 1 || static_cast<size_t>(worksheets) > entries.size())
        return;
    pugi::xml_node after = entries[static_cast<size_t>(worksheets) - 1];
    for (const QString &name : names) {
        // Each new title is a copy of the first title, so it keeps that title's element type (e.g.
        // lpstr); only its text is replaced.
        after = titles.insert_copy_after(entries.front(), after);
        after.text().set(name.toUtf8().constData());
    }
    count.text().set(worksheets + static_cast<int>(names.size()));
    titles.attribute("size").set_value(entries.size() + static_cast<size_t>(names.size()));
    stage(propertiesPart, xmlText(properties));
}

// Recursive: every part the copied part refers to is copied too, and each relationship target is
// rewritten to point at the new name. The copied map keeps each source part to one copy, and
// reserving the name before recursing ends cycles. External targets are left unchanged, and the
// part's bytes are copied as they are, since its relationship ids are kept.
QString XlsxTemplate::Private::copyPart(zip_t *source, const QString &sourcePath,
                                        pugi::xml_document &sourceTypes, const QString &part,
                                        std::map<QString, QString> &copied)
{
    if (const auto known = copied.find(part); known != copied.end())
        return known->second;
    // "xl/charts/chart1.xml" becomes the first of chart1.xml, chart2.xml...
    // that neither package holds yet.
    const QFileInfo info(part);
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    QString stem = info.completeBaseName();
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    const QString extension
        = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name;
    // If the package already holds sheet1.xml and sheet2.xml, a copied "xl/worksheets/sheet5.xml"
    // becomes sheet3.xml.
    for (int n = 1;; ++n) {
        name = folder + stem + QString::number(n) + extension;
        if (!hasPart(name))
            break;
    }
    copied[part] = name;
    stage(name, std::string()); // taken while the parts it refers to are named

    const QByteArray bytes = readZipPart(source, sourcePath, part);
    const std::string type = contentType(sourceTypes, part);
    if (type.empty())
        throwBadWorkbook(QStringLiteral("%1 gives %2 no content type").arg(sourcePath, part));
    // Each copied part gets an Override, even when a Default for its extension would already cover
    // it.
    pugi::xml_node entry
        = packageTypes().document_element().append_child((typesPrefix + "Override").c_str());
    entry.append_attribute("PartName") = ('/' + name.toStdString()).c_str();
    entry.append_attribute("ContentType") = type.c_str();

    const QString relsPart = relationshipsPart(part);
    if (libzip().zip_name_locate(source, relsPart.toUtf8().constData(), ZIP_FL_NOCASE) >= 0) {
        pugi::xml_document relationships;
        parseBytes(relationships, readZipPart(source, sourcePath, relsPart), relsPart, sourcePath);
        // Targets are relative to the new part's folder: from "xl/worksheets/sheet3.xml", the
        // copied "xl/drawings/drawing2.xml" is written as "../drawings/drawing2.xml".
        const QDir newFolder(QLatin1Char('/') + folder);
        for (pugi::xml_node relationship : relationships.document_element().children()) {
            if (relationship.type() != pugi::node_element
                || localName(relationship.name()) != "Relationship"
                || std::string_view(relationship.attribute("TargetMode").value()) == "External")
                continue;
            const QString target = copyPart(
                source, sourcePath, sourceTypes,
                resolvePart(part, QString::fromUtf8(relationship.attribute("Target").value())),
                copied);
            relationship.attribute("Target").set_value(
                newFolder.relativeFilePath(QLatin1Char('/') + target).toUtf8().constData());
        }
        stage(relationshipsPart(name), xmlText(relationships));
    }
    // Replaces the empty placeholder staged above with the part's own bytes.
    stage(name, bytes.toStdString());
    return name;
}

XlsxTemplate::XlsxTemplate()
    : d(std::make_unique<Private>())
{ }

// An archive that was not saved is dropped, so the template file stays as it was.
XlsxTemplate::~XlsxTemplate()
{
    discard();
}

// zip_open is called without ZIP_CREATE, so it opens an existing file only. On failure, why
// receives libzip's message and false is returned. Earlier state is discarded first, even when the
// open fails.
bool XlsxTemplate::open(const QString &path, QString *why)
{
    discard();
    d = std::make_unique<Private>();
    d->path = path;
    int error = 0;
    d->archive = libzip().zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!d->archive && why) {
        zip_error_t reason;
        libzip().zip_error_init_with_code(&reason, error);
        *why = QString::fromUtf8(libzip().zip_error_strerror(&reason));
        libzip().zip_error_fini(&reason);
    }
    return d->archive != nullptr;
}

// The name is matched case-insensitively, and sheetName() then gives the workbook's own spelling.
// Throws when the archive is not open, when a part is missing or damaged, or when no sheet has
// that name.
void XlsxTemplate::selectSheet(const QString &name)
{
    if (!d->archive)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));

    // The package names its workbook part, the workbook its sheets, and the
    // workbook's relationships the part of each sheet.
    QString workbookPart = d->relationshipTarget(QString(), [](pugi::xml_node relationship) {
        return std::string_view(relationship.attribute("Type").value())
            .ends_with("/officeDocument");
    });
    if (workbookPart.isEmpty())
        throwBadWorkbook(QStringLiteral("%1 names no workbook part").arg(d->path));

    d->workbookPart = workbookPart;
    pugi::xml_document &workbook = d->workbook;
    d->parsePart(workbook, workbookPart);
    std::string relationshipId;
    for (pugi::xml_node sheet : childNamed(workbook.document_element(), "sheets").children()) {
        if (localName(sheet.name()) == "sheet")
            d->sheetNames << QString::fromUtf8(sheet.attribute("name").value());
    }
    // The first sheet whose name matches is the one selected.
    for (pugi::xml_node sheet : childNamed(workbook.document_element(), "sheets").children()) {
        if (localName(sheet.name()) != "sheet"
            || QString::fromUtf8(sheet.attribute("name").value()).compare(name, Qt::CaseInsensitive)
                != 0)
            continue;
        d->sheetName = QString::fromUtf8(sheet.attribute("name").value());
        // The relationship id is the one prefixed "id" attribute (r:id).
        for (pugi::xml_attribute attribute : sheet.attributes()) {
            const std::string_view attributeName = attribute.name();
            if (attributeName.find(':') != std::string_view::npos
                && localName(attribute.name()) == "id")
                relationshipId = attribute.value();
        }
        break;
    }
    if (relationshipId.empty())
        throwBadWorkbook(QStringLiteral("%1 has no sheet named %2").arg(d->path, name));

    d->sheetPart = d->relationshipTarget(workbookPart, [&](pugi::xml_node relationship) {
        return relationshipId == relationship.attribute("Id").value();
    });
    if (d->sheetPart.isEmpty())
        throwBadWorkbook(
            QStringLiteral("%1 does not say where its sheet %2 is").arg(d->path, name));
    // Its index is kept so that save() can replace this entry of the archive.
    d->parsePart(d->sheet, d->sheetPart, &d->sheetIndex);

    pugi::xml_node root = d->sheet.document_element();
    const std::string_view rootName = root.name();
    const auto colon = rootName.find(':');
    // New cells and rows take the root element's prefix, so they land in the same namespace as the
    // sheet's own elements.
    d->prefix = colon == std::string_view::npos ? std::string()
                                                : std::string(rootName.substr(0, colon + 1));

    pugi::xml_node sheetData = childNamed(root, "sheetData");
    if (!sheetData)
        throwBadWorkbook(
            QStringLiteral("The sheet %1 of %2 holds no cell table").arg(name, d->path));

    // Rows may leave out their number; it is then one more than the last.
    std::vector<std::pair<pugi::xml_node, int>> rows;
    int number = 0;
    for (pugi::xml_node row : sheetData.children()) {
        if (row.type() != pugi::node_element || localName(row.name()) != "row")
            continue;
        const int given = row.attribute("r").as_int(0);
        // Example: rows with r=2, no r, and r=5 are numbered 2, 3 and 5.
        number = given > 0 ? given : number + 1;
        rows.emplace_back(row, number);
        // Only rows holding cells count as used; empty rows keep their place among the used ones
        // unless they lie below the last used row.
        if (childNamed(row, "c"))
            d->lastUsedRow = std::max(d->lastUsedRow, number);
    }
    // Every row below the last used one is lifted out. appendRow() either merges it into the new
    // row of the same number or leaves it for save() to write after the new rows.
    for (auto &[row, rowNumber] : rows) {
        if (rowNumber <= d->lastUsedRow)
            continue;
        FormattedRow formatted;
        for (pugi::xml_attribute attribute : row.attributes()) {
            const std::string_view attributeName = attribute.name();
            // r and spans are left out because the new row writes its own number and its cells
            // change which columns it spans.
            if (attributeName != "r" && attributeName != "spans")
                appendAttribute(formatted.attributes, attribute.name(), attribute.value());
        }
        if (row.attribute("customFormat").as_bool())
            formatted.style = row.attribute("s").value();
        // Its number must be written out, since the row is stored apart from its neighbours.
        pugi::xml_attribute r = row.attribute("r");
        if (!r)
            r = row.prepend_attribute("r");
        r.set_value(rowNumber);
        StringWriter written;
        row.print(written, "", pugi::format_raw);
        formatted.xml = std::move(written.text);
        d->formattedRows[rowNumber] = std::move(formatted);
        sheetData.remove_child(row);
    }

    // Only columns that carry a style are recorded; they give new cells a style when their row has
    // none.
    for (pugi::xml_node column : childNamed(root, "cols").children()) {
        if (localName(column.name()) == "col" && column.attribute("style"))
            d->columnStyles.push_back({column.attribute("min").as_int(),
                                       column.attribute("max").as_int(),
                                       column.attribute("style").value()});
    }

    d->rows = std::make_unique<QTemporaryFile>();
    if (!d->rows->open())
        throwBadWorkbook(
            QStringLiteral("Cannot create a temporary file: %1").arg(d->rows->errorString()));
    // Registers the temporary file so that it is removed if the program is interrupted.
    d->rowsCleanup.add(QFile::encodeName(d->rows->fileName()));
}

QString XlsxTemplate::sheetName() const
{
    return d->sheetName;
}

QStringList XlsxTemplate::sheetNames() const
{
    return d->sheetNames;
}

// The number of rows left above the new ones: the first appendRow() writes row rowsAbove() + 1.
int XlsxTemplate::rowsAbove() const
{
    return d->lastUsedRow;
}

// Writes row lastUsedRow + rowsAdded + 1. Empty texts are skipped, and texts[i] goes to column i +
// 1, so with lastUsedRow 4 the first call puts texts[1] in "B5". Columns listed in figureColumns
// (counted from 0) hold numbers when workbookFigure() accepts their text. Example: "12,345" under
// column style "7" gets numberStyle("7", 3) and is written as <v>12345</v>.
void XlsxTemplate::appendRow(const QStringList &texts, const QSet<int> &figureColumns)
{
    if (!d->rows)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("No sheet is selected"));
    const int row = d->lastUsedRow + d->rowsAdded + 1;
    if (row > 1048576)
        throwBadWorkbook(QStringLiteral("A sheet holds at most 1048576 rows"));
    // 1048576 rows and 16384 columns are the sheet limits named in these messages.
    if (texts.size() > 16384)
        throwBadWorkbook(QStringLiteral("A sheet holds at most 16384 columns"));

    const std::string number = std::to_string(row);
    const auto formatted = d->formattedRows.find(row);
    // New cells take the row's style, else their column's.
    const std::string *rowStyle
        = formatted != d->formattedRows.end() && !formatted->second.style.empty()
        ? &formatted->second.style
        : nullptr;
    std::string xml;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts[i];
        if (text.isEmpty())
            continue;
        // This counts UTF-16 units, the same unit the limit of 32767 characters is stated in.
        if (text.size() > 32767)
            throwBadWorkbook(QStringLiteral("The text of row %1, column %2 is longer than a cell "
                                            "holds (32767 characters)")
                                 .arg(row)
                                 .arg(i + 1));
        const int column = static_cast<int>(i) + 1;
        xml += '<' + d->prefix + "c r=\"" + columnLetters(column) + number + '"';
        const std::string *style = rowStyle ? rowStyle : d->columnStyle(column);
        const std::optional<WorkbookFigure> figure
            = figureColumns.contains(column - 1) ? workbookFigure(text) : std::nullopt;
        if (figure) {
            const std::string numberStyle = d->numberStyle(style ? *style : std::string(),
                                                           builtInNumberFormat(figure->pattern));
            if (!numberStyle.empty())
                xml += " s=\"" + numberStyle + '"';
            // Without a format, to_chars writes the shortest text that reads back as the same
            // double, which fits easily in 32 characters.
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, figure->value);
            xml += "><" + d->prefix + "v>" + std::string(digits, written.ptr) + "</" + d->prefix
                + "v></" + d->prefix + "c>";
            d->widestRow = std::max(d->widestRow, column);
            continue;
        }
        if (style && !style->empty())
            xml += " s=\"" + *style + '"';
        xml += " t=\"inlineStr\"><" + d->prefix + "is><" + d->prefix + 't';
        // Empty texts were skipped above, so front() and back() exist.
        if (isXmlSpace(text.front()) || isXmlSpace(text.back()))
            xml += " xml:space=\"preserve\"";
        xml += '>';
        appendEscaped(xml, text);
        xml += "</" + d->prefix + "t></" + d->prefix + "is></" + d->prefix + "c>";
        d->widestRow = std::max(d->widestRow, column);
    }
    // A lifted formatted row at this number is written even when all its texts are empty, so its
    // formatting stays; it is then erased so that save() does not write it a second time.
    if (!xml.empty() || formatted != d->formattedRows.end()) {
        std::string rowXml = '<' + d->prefix + "row r=\"" + number + '"';
        if (formatted != d->formattedRows.end()) {
            rowXml += formatted->second.attributes;
            d->formattedRows.erase(formatted);
        }
        rowXml += '>' + xml + "</" + d->prefix + "row>";
        if (d->rows->write(rowXml.data(), static_cast<qint64>(rowXml.size()))
            != static_cast<qint64>(rowXml.size()))
            throwBadWorkbook(
                QStringLiteral("Cannot write a temporary file: %1").arg(d->rows->errorString()));
    }
    // Counted even when nothing was written, so an empty list leaves a blank row.
    ++d->rowsAdded;
}

// Opens path read-only and copies every sheet after its first into this workbook. Each copied
// sheet gets the lowest free rIdN relationship, the next sheetId and a <sheet> entry in the
// workbook. Nothing is staged when the source has only one sheet. Throws when no sheet is selected
// or when the source is unreadable.
void XlsxTemplate::addSheetsOf(const QString &path)
{
    if (!d->archive || d->workbookPart.isEmpty())
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("No sheet is selected"));
    int error = 0;
    zip_t *source = libzip().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!source)
        throwBadWorkbook(QStringLiteral("Cannot read back the sheets of %1").arg(path));
    const auto closeSource = qScopeGuard([&] { libzip().zip_discard(source); });

    pugi::xml_document sourceTypes, packageRelationships, sourceWorkbook, sourceRelationships;
    parseBytes(sourceTypes, readZipPart(source, path, QStringLiteral("[Content_Types].xml")),
               QStringLiteral("[Content_Types].xml"), path);
    const QString packageRels = QStringLiteral("_rels/.rels");
    parseBytes(packageRelationships, readZipPart(source, path, packageRels), packageRels, path);
    QString sourceWorkbookPart;
    // The last officeDocument relationship wins. With none the part name stays empty, and the read
    // that follows throws.
    for (pugi::xml_node relationship : packageRelationships.document_element().children())
        if (std::string_view(relationship.attribute("Type").value()).ends_with("/officeDocument"))
            sourceWorkbookPart = resolvePart(
                QString(), QString::fromUtf8(relationship.attribute("Target").value()));
    parseBytes(sourceWorkbook, readZipPart(source, path, sourceWorkbookPart), sourceWorkbookPart,
               path);
    const QString sourceRelsPart = relationshipsPart(sourceWorkbookPart);
    parseBytes(sourceRelationships, readZipPart(source, path, sourceRelsPart), sourceRelsPart,
               path);

    // This workbook's relationships, and the ids and sheet numbers in use.
    const QString relsPart = relationshipsPart(d->workbookPart);
    // Read on the first call only, so the relationships added by an earlier call are kept.
    if (!d->workbookRelationships.document_element())
        d->parsePart(d->workbookRelationships, relsPart);
    pugi::xml_node relationshipsRoot = d->workbookRelationships.document_element();
    const std::string_view relsRootName = relationshipsRoot.name();
    const auto relsColon = relsRootName.find(':');
    const std::string relsPrefix = relsColon == std::string_view::npos
        ? std::string()
        : std::string(relsRootName.substr(0, relsColon + 1));
    QSet<QString> ids;
    for (pugi::xml_node relationship : relationshipsRoot.children())
        ids.insert(QString::fromUtf8(relationship.attribute("Id").value()));
    pugi::xml_node workbookRoot = d->workbook.document_element();
    pugi::xml_node sheets = childNamed(workbookRoot, "sheets");
    // Each added sheet takes one more than the highest sheetId in use.
    unsigned sheetId = 0;
    for (pugi::xml_node sheet : sheets.children())
        sheetId = std::max(sheetId, sheet.attribute("sheetId").as_uint());
    bool bound = false;
    std::string relationshipPrefix = prefixOf(workbookRoot, kRelationshipsUri, &bound);
    if (!bound || relationshipPrefix.empty()) {
        // The workbook names no prefix for relationship ids: it gets one.
        relationshipPrefix = "rzt:";
        workbookRoot.append_attribute("xmlns:rzt") = std::string(kRelationshipsUri).c_str();
    }
    // The new <sheet> entries take the prefix of the <sheets> element.
    const std::string_view sheetsName = sheets.name();
    const std::string sheetElement
        = std::string(sheetsName.substr(0, sheetsName.size() - localName(sheets.name()).size()))
        + "sheet";

    std::map<QString, QString> copied;
    QStringList addedNames;
    // For a workbook part at "xl/workbook.xml" this is "/xl", so a copied sheet's target becomes
    // "worksheets/sheet3.xml".
    const QDir workbookFolder(QLatin1Char('/') + QFileInfo(d->workbookPart).path());
    bool first = true;
    for (pugi::xml_node sheet :
         childNamed(sourceWorkbook.document_element(), "sheets").children()) {
        if (sheet.type() != pugi::node_element || localName(sheet.name()) != "sheet")
            continue;
        if (first) {
            first = false;
            continue;
        }
        std::string relationshipId;
        for (pugi::xml_attribute attribute : sheet.attributes())
            if (std::string_view(attribute.name()).find(':') != std::string_view::npos
                && localName(attribute.name()) == "id")
                relationshipId = attribute.value();
        pugi::xml_node relationship;
        for (pugi::xml_node candidate : sourceRelationships.document_element().children())
            if (relationshipId == candidate.attribute("Id").value())
                relationship = candidate;
        if (!relationship)
            throwBadWorkbook(QStringLiteral("%1 does not say where its sheet %2 is")
                                 .arg(path, QString::fromUtf8(sheet.attribute("name").value())));
        const QString part
            = d->copyPart(source, path, sourceTypes,
                          resolvePart(sourceWorkbookPart,
                                      QString::fromUtf8(relationship.attribute("Target").value())),
                          copied);

        QString id;
        // Takes the lowest free number: with rId1 to rId3 in use, the new id is rId4.
        for (int n = 1; ids.contains(id = QStringLiteral("rId%1").arg(n)); ++n) { }
        ids.insert(id);
        pugi::xml_node added
            = relationshipsRoot.append_child((relsPrefix + "Relationship").c_str());
        added.append_attribute("Id") = id.toUtf8().constData();
        added.append_attribute("Type") = relationship.attribute("Type").value();
        added.append_attribute("Target")
            = workbookFolder.relativeFilePath(QLatin1Char('/') + part).toUtf8().constData();

        addedNames << QString::fromUtf8(sheet.attribute("name").value());
        pugi::xml_node entry = sheets.append_child(sheetElement.c_str());
        entry.append_attribute("name") = sheet.attribute("name").value();
        entry.append_attribute("sheetId") = ++sheetId;
        entry.append_attribute((relationshipPrefix + "id").c_str()) = id.toUtf8().constData();
    }
    if (copied.empty())
        return; // the workbook had no sheet beyond its first
    // The titles, the workbook, its relationships and the content types are all staged, so save()
    // writes them together.
    d->addSheetTitles(addedNames);
    d->stage(d->workbookPart, xmlText(d->workbook));
    d->stage(relsPart, xmlText(d->workbookRelationships));
    d->stage(QStringLiteral("[Content_Types].xml"), xmlText(d->packageTypes()));
}

// Builds the full sheet in a temporary file, replaces the sheet part with it, adds every staged
// part and writes the archive. Throws when no sheet is selected or when any step fails.
void XlsxTemplate::save()
{
    if (!d->rows)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("No sheet is selected"));

    d->updateDimension();
    pugi::xml_node sheetData = childNamed(d->sheet.document_element(), "sheetData");
    // The marker becomes the last child of sheetData, so the new rows follow every row kept in the
    // sheet.
    sheetData.append_child(pugi::node_pi).set_name(kRowsMarkerName);
    StringWriter serialized;
    d->sheet.save(serialized, "", pugi::format_raw | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    const size_t marker = serialized.text.find(kRowsMarker);
    if (marker == std::string::npos)
        throw Failure(FailureCode::Internal,
                      QStringLiteral("The new rows have no place in the sheet"));

    // The sheet as it goes into the package: its head, the new rows, the
    // empty formatted rows below them, its tail.
    QTemporaryFile part;
    // Every chunk must be written completely, or the sheet would be cut short.
    auto write = [&](const char *data, size_t size) {
        if (part.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
            throwBadWorkbook(
                QStringLiteral("Cannot write a temporary file: %1").arg(part.errorString()));
    };
    if (!part.open())
        throwBadWorkbook(
            QStringLiteral("Cannot create a temporary file: %1").arg(part.errorString()));
    const InterruptionCleanup partCleanup(QFile::encodeName(part.fileName()));
    write(serialized.text.data(), marker);
    // The rows were written sequentially, so the file is read again from its start.
    if (!d->rows->seek(0))
        throwBadWorkbook(
            QStringLiteral("Cannot read a temporary file: %1").arg(d->rows->errorString()));
    char buffer[64 * 1024];
    for (qint64 n; (n = d->rows->read(buffer, sizeof buffer)) > 0;)
        write(buffer, static_cast<size_t>(n));
    // Any lifted row numbered at or below the last new row was merged by appendRow(), so the rows
    // left here are all below it, and the map's ascending order keeps the row numbers rising.
    for (const auto &[number, formatted] : d->formattedRows)
        write(formatted.xml.data(), formatted.xml.size());
    const size_t tail = marker + kRowsMarker.size();
    write(serialized.text.data() + tail, serialized.text.size() - tail);
    if (!part.flush())
        throwBadWorkbook(
            QStringLiteral("Cannot write a temporary file: %1").arg(part.errorString()));

    // libzip reads this file when the archive is written, in zip_close below. part stays open
    // until save() returns, so the file is still there at that point.
    zip_source_t *source = libzip().zip_source_file(
        d->archive, QFile::encodeName(part.fileName()).constData(), 0, -1);
    if (!source)
        throwBadWorkbook(
            QStringLiteral("Cannot add the sheet to %1: %2").arg(d->path, d->errorText()));
    // When the replace fails the source still belongs to the caller, so it is freed here.
    if (libzip().zip_file_replace(d->archive, static_cast<zip_uint64_t>(d->sheetIndex), source, 0)
        != 0) {
        libzip().zip_source_free(source);
        throwBadWorkbook(
            QStringLiteral("Cannot add the sheet to %1: %2").arg(d->path, d->errorText()));
    }
    // The styles part is written only when at least one figure needed a number style.
    if (d->stylesRead && !d->numberStyles.empty() && !d->stylesPart.isEmpty())
        d->stage(d->stylesPart, xmlText(d->styles));
    for (const auto &[name, bytes] : d->staged) {
        // The archive reads the bytes when it is written, below.
        zip_source_t *staged
            = libzip().zip_source_buffer(d->archive, bytes.data(), bytes.size(), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index
            = libzip().zip_name_locate(d->archive, utf8.constData(), ZIP_FL_NOCASE);
        // A part the archive already holds, by a case-insensitive name, is replaced; any other
        // part is added with a UTF-8 name.
        const bool placed = staged
            && (index >= 0
                    ? libzip().zip_file_replace(d->archive, static_cast<zip_uint64_t>(index),
                                                staged, 0)
                        == 0
                    : libzip().zip_file_add(d->archive, utf8.constData(), staged, ZIP_FL_ENC_UTF_8)
                        >= 0);
        if (!placed) {
            if (staged)
                libzip().zip_source_free(staged);
            throwBadWorkbook(
                QStringLiteral("Cannot add %1 to %2: %3").arg(name, d->path, d->errorText()));
        }
    }
    {
        // The library writes the workbook to a file of its own beside it and
        // renames that over it: a signal waits until it is done, so that no
        // file of the library's is left behind.
        DeferredInterruption closing;
        if (libzip().zip_close(d->archive) != 0)
            throwBadWorkbook(QStringLiteral("Cannot write %1: %2").arg(d->path, d->errorText()));
    }
    // The archive was freed by zip_close, so discard() and the destructor must not free it again.
    // Without rows, further appendRow() and save() calls throw until a sheet is selected again.
    d->archive = nullptr;
    d->rows.reset();
}

// Drops the archive and every unsaved change; it does nothing when no archive is open.
void XlsxTemplate::discard()
{
    if (d && d->archive) {
        libzip().zip_discard(d->archive);
        d->archive = nullptr;
    }
}

} // namespace rzt::output
