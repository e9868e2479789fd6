/*
 * Loads libxlsxwriter and libzip at run time and fills a table of function pointers for each.
 * loadXlsxWriter and loadZip open their library through Loader and resolve each function by its
 * exported name into the member of the same name. They throw Failure at the first function that is
 * missing. xlsxWriter and libzip keep the result in a function-local static, so loading runs once;
 * when it throws, the static stays uninitialised and the next call loads again.
 */
#include "output/WorkbookLibraries.h"

#include "shell/Failure.h"

#include <QLibrary>

namespace rzt::output {

namespace {

// Loads the library by its name as the dynamic linker knows it (its
// SONAME, which the build takes from the library it was configured with).
class Loader
{
public:
    explicit Loader(const char *soname)
        : m_library(QString::fromLatin1(soname))
    {
        if (!m_library.load())
            throw Failure(FailureCode::FileNotFound,
                          QStringLiteral("Cannot load %1, which writes and reads workbooks: %2")
                              .arg(m_library.fileName(), m_library.errorString()));
    }

    // Casts the untyped address QLibrary answers to the member's own pointer type, so the declared
    // type must match the exported function.
    template<typename Function> void resolve(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(m_library.resolve(name));
        if (!function)
            throw Failure(FailureCode::FileNotFound,
                          QStringLiteral("%1 has no function %2")
                              .arg(m_library.fileName(), QLatin1String(name)));
    }

private:
    QLibrary m_library; // the library stays loaded when this goes
};

// Each function by its own name, into the member of that name.
#define RZT_RESOLVE(function) library.resolve(f.function, #function)

XlsxWriterFunctions loadXlsxWriter()
{
    // The library's name comes from a macro the build defines.
    Loader library(RZT_XLSXWRITER_LIBRARY);
    // Value-initialised, so every member is null until resolved.
    XlsxWriterFunctions f {};
    RZT_RESOLVE(workbook_new_opt);
    RZT_RESOLVE(workbook_validate_sheet_name);
    RZT_RESOLVE(workbook_add_worksheet);
    RZT_RESOLVE(worksheet_write_string);
    RZT_RESOLVE(workbook_close);
    RZT_RESOLVE(lxw_workbook_free);
    RZT_RESOLVE(lxw_strerror);
    RZT_RESOLVE(worksheet_write_number);
    RZT_RESOLVE(worksheet_write_formula_num);
    RZT_RESOLVE(workbook_add_format);
    RZT_RESOLVE(format_set_num_format);
    RZT_RESOLVE(workbook_add_chart);
    RZT_RESOLVE(chart_add_series);
    RZT_RESOLVE(chart_series_set_name);
    RZT_RESOLVE(chart_title_set_name);
    RZT_RESOLVE(chart_axis_set_name);
    RZT_RESOLVE(chart_legend_set_position);
    RZT_RESOLVE(worksheet_insert_chart_opt);
    RZT_RESOLVE(worksheet_set_landscape);
    RZT_RESOLVE(worksheet_fit_to_pages);
    return f;
}

ZipFunctions loadZip()
{
    Loader library(RZT_LIBZIP_LIBRARY);
    ZipFunctions f {};
    RZT_RESOLVE(zip_open);
    RZT_RESOLVE(zip_close);
    RZT_RESOLVE(zip_discard);
    RZT_RESOLVE(zip_strerror);
    RZT_RESOLVE(zip_name_locate);
    RZT_RESOLVE(zip_stat_init);
    RZT_RESOLVE(zip_stat_index);
    RZT_RESOLVE(zip_fopen);
    RZT_RESOLVE(zip_fopen_index);
    RZT_RESOLVE(zip_fread);
    RZT_RESOLVE(zip_fclose);
    RZT_RESOLVE(zip_file_get_error);
    RZT_RESOLVE(zip_error_strerror);
    RZT_RESOLVE(zip_error_init_with_code);
    RZT_RESOLVE(zip_error_fini);
    RZT_RESOLVE(zip_source_file);
    RZT_RESOLVE(zip_source_free);
    RZT_RESOLVE(zip_source_buffer);
    RZT_RESOLVE(zip_file_replace);
    RZT_RESOLVE(zip_file_add);
    return f;
}

#undef RZT_RESOLVE

} // namespace

const XlsxWriterFunctions &xlsxWriter()
{
    // Initialised on the first call only; the language guarantees this happens once, even when
    // threads call at the same time.
    static const XlsxWriterFunctions functions = loadXlsxWriter();
    return functions;
}

const ZipFunctions &libzip()
{
    static const ZipFunctions functions = loadZip();
    return functions;
}

} // namespace rzt::output
