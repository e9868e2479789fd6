/*
 * Reads .xlsx files back for the export tests and builds a template workbook for them. Zip parts
 * are opened with libzip and parsed with pugixml. readSheet resolves a sheet name through
 * xl/workbook.xml and its relationships to find the sheet part, then loads the shared strings if
 * that part exists. It then walks the rows and cells into a SheetContent, filling in any row and
 * column numbers the XML leaves out. writeReportTemplate builds a template with libxlsxwriter, and
 * replaceZipEntry swaps one part of an archive. Problems become gtest failures, so a helper
 * returns empty or partial results and the test goes on.
 */
#include "ExportTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

#include <string_view>

namespace rzt::test {

namespace {

// Drops a namespace prefix so that elements match with or without one: "x:row" gives "row", and a
// name with no colon comes back whole.
std::string_view local(const char *name)
{
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The lookup ignores case (ZIP_FL_NOCASE). The loop stops when zip_fread returns 0 at the end or
// -1 on an error, so a failed read yields only the bytes read so far.
QByteArray readEntry(zip_t *archive, const QString &name)
{
    zip_file_t *file = zip_fopen(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (!file) {
        ADD_FAILURE() << "no part " << name.toStdString();
        return {};
    }
    QByteArray bytes;
    char buffer[8192];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    zip_fclose(file);
    return bytes;
}

// Returns the first element child with the given local name, or an empty node when there is none;
// attribute() and text() on that empty node give empty values, which callers rely on.
pugi::xml_node child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node node : parent.children())
        if (node.type() == pugi::node_element && local(node.name()) == name)
            return node;
    return {};
}

// The text of <t> elements below node, with "_xHHHH_" escapes undone.
QString text(pugi::xml_node node)
{
    QString raw;
    for (pugi::xpath_node t : node.select_nodes(".//*[local-name()='t']"))
        raw += QString::fromUtf8(t.node().text().get());
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        // An escape is seven characters, "_x", four hex digits and "_": "_x0041_" gives U+0041,
        // and i skips past the closing underscore. When the four characters are not hex, ok stays
        // false and the underscore is copied as it is.
        if (raw[i] == QLatin1Char('_') && i + 6 < raw.size() && raw[i + 1] == QLatin1Char('x')
            && raw[i + 6] == QLatin1Char('_')) {
            const uint code = raw.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

// Turns the letters of a cell reference into a 1-based column and stops at the first character
// that is not an uppercase letter: "C7" gives 3, and "AB12" gives 1*26+2 = 28.
int columnNumber(std::string_view ref)
{
    int column = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
    }
    return column;
}

} // namespace

QByteArray readZipEntry(const QString &path, const QString &entry)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << " as a zip archive";
        return {};
    }
    const QByteArray bytes = readEntry(archive, entry);
    zip_discard(archive);
    return bytes;
}

std::map<QString, QByteArray> readZipEntries(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << " as a zip archive";
        return {};
    }
    std::map<QString, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        entries[name] = readEntry(archive, name);
    }
    zip_discard(archive);
    return entries;
}

SheetContent readSheet(const QString &path, const QString &sheetName)
{
    SheetContent content;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << " as a zip archive";
        return content;
    }

    pugi::xml_document workbook, relationships, sheet, strings;
    const QByteArray workbookXml = readEntry(archive, QStringLiteral("xl/workbook.xml"));
    const QByteArray relsXml = readEntry(archive, QStringLiteral("xl/_rels/workbook.xml.rels"));
    EXPECT_TRUE(workbook.load_buffer(workbookXml.constData(), workbookXml.size()));
    EXPECT_TRUE(relationships.load_buffer(relsXml.constData(), relsXml.size()));
    QString target;
    // Every sheet name is collected in workbook order, even past the wanted one. Only the matching
    // sheet's relationship id, read from the literal "r:id" attribute, is looked up to find its
    // part, which is taken as relative to xl/.
    for (pugi::xml_node s : child(workbook.document_element(), "sheets").children()) {
        const QString name = QString::fromUtf8(s.attribute("name").value());
        content.sheetNames << name;
        if (name != sheetName)
            continue;
        const std::string id = s.attribute("r:id").value();
        for (pugi::xml_node r : relationships.document_element().children())
            if (id == r.attribute("Id").value())
                target = QString::fromUtf8(r.attribute("Target").value());
    }
    if (target.isEmpty()) {
        ADD_FAILURE() << "no sheet " << sheetName.toStdString() << " in " << path.toStdString();
        zip_discard(archive);
        return content;
    }
    const QByteArray sheetXml = readEntry(archive, QStringLiteral("xl/") + target);
    content.xml = QString::fromUtf8(sheetXml);
    // parse_ws_pcdata keeps text nodes that hold only whitespace, so a cell of blanks or a tab
    // reads back as written instead of empty.
    EXPECT_TRUE(sheet.load_buffer(sheetXml.constData(), sheetXml.size(),
                                  pugi::parse_default | pugi::parse_ws_pcdata));

    QStringList shared;
    // The shared-string table is optional. An "s" cell whose index lies outside it reads as empty
    // text, because QStringList::value returns a default string for an index out of range.
    if (zip_name_locate(archive, "xl/sharedStrings.xml", 0) >= 0) {
        const QByteArray sst = readEntry(archive, QStringLiteral("xl/sharedStrings.xml"));
        EXPECT_TRUE(strings.load_buffer(sst.constData(), sst.size(),
                                        pugi::parse_default | pugi::parse_ws_pcdata));
        for (pugi::xml_node si : strings.document_element().children())
            if (local(si.name()) == "si")
                shared << text(si);
    }
    zip_discard(archive);

    pugi::xml_node root = sheet.document_element();
    content.dimension = QString::fromUtf8(child(root, "dimension").attribute("ref").value());
    int rowNumber = 0;
    for (pugi::xml_node row : child(root, "sheetData").children()) {
        if (local(row.name()) != "row")
            continue;
        // A row without r is numbered one past the previous row: two unnumbered rows followed by
        // r="4" give rows 1, 2 and 4. Because operator[] creates the entry, an empty row still
        // counts in rows.
        rowNumber = row.attribute("r") ? row.attribute("r").as_int() : rowNumber + 1;
        if (row.attribute("ht"))
            content.rowHeights[rowNumber] = QString::fromUtf8(row.attribute("ht").value());
        QStringList &cells = content.rows[rowNumber];
        int column = 0;
        for (pugi::xml_node c : row.children()) {
            if (local(c.name()) != "c")
                continue;
            column = c.attribute("r") ? columnNumber(c.attribute("r").value()) : column + 1;
            // Pads with empty texts so that cells[column - 1] exists; a cell at C that follows one
            // at A leaves B empty.
            while (cells.size() < column)
                cells << QString();
            const std::string_view type = c.attribute("t").value();
            QString value;
            if (type == "inlineStr")
                value = text(child(c, "is"));
            else if (type == "s")
                value = shared.value(child(c, "v").text().as_int());
            else if (child(c, "v") || child(c, "f")) {
                // A cell that is neither an inline nor a shared string but has a value or a
                // formula counts as non-text. A formula also counts as non-text on a string cell.
                content.onlyTextCells = false;
                value = QString::fromUtf8(child(c, "v").text().get()); // a number as held
            }
            if (child(c, "f"))
                content.onlyTextCells = false;
            cells[column - 1] = value;
            if (c.attribute("s") && c.attribute("r"))
                content.cellStyles[QString::fromUtf8(c.attribute("r").value())]
                    = QString::fromUtf8(c.attribute("s").value());
        }
    }
    return content;
}

void writeReportTemplate(const QString &path, const char *reportSheet)
{
    // libxlsxwriter counts rows and columns from 0, so the merge (0,0)-(0,2) is A1:C1, column 1 is
    // B and row 4 is the fifth row. Nothing reaches the file until workbook_close.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    lxw_worksheet *cover = workbook_add_worksheet(workbook, "Cover");
    worksheet_write_string(cover, 0, 0, "封面", nullptr);
    lxw_worksheet *report = workbook_add_worksheet(workbook, reportSheet);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *money = workbook_add_format(workbook);
    format_set_align(money, LXW_ALIGN_RIGHT);
    worksheet_set_column(report, 1, 1, 14, money);
    worksheet_merge_range(report, 0, 0, 0, 2, "營收報表", bold);
    worksheet_write_string(report, 1, 0, "店別", bold);
    worksheet_write_string(report, 1, 1, "金額", bold);
    worksheet_set_row(report, 4, 30, nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

void replaceZipEntry(const QString &path, const QString &entry, const QByteArray &bytes)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(archive, nullptr);
    // With freep 0, libzip does not take ownership of bytes. The data is read when zip_close
    // writes the archive, which happens while bytes is still alive in this call. ZIP_FL_OVERWRITE
    // replaces a part that has the same name.
    zip_source_t *source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, entry.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace rzt::test
