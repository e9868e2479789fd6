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

XlsxWriterFunctions loadXlsxWriter()
{
    Loader library(RZT_XLSXWRITER_LIBRARY);
    XlsxWriterFunctions f {};
    library.resolve(f.workbook_new_opt, "workbook_new_opt");
    library.resolve(f.workbook_validate_sheet_name, "workbook_validate_sheet_name");
    library.resolve(f.workbook_add_worksheet, "workbook_add_worksheet");
    library.resolve(f.worksheet_write_string, "worksheet_write_string");
    library.resolve(f.workbook_close, "workbook_close");
    library.resolve(f.lxw_workbook_free, "lxw_workbook_free");
    library.resolve(f.lxw_strerror, "lxw_strerror");
    return f;
}

ZipFunctions loadZip()
{
    Loader library(RZT_LIBZIP_LIBRARY);
    ZipFunctions f {};
    library.resolve(f.zip_open, "zip_open");
    library.resolve(f.zip_close, "zip_close");
    library.resolve(f.zip_discard, "zip_discard");
    library.resolve(f.zip_strerror, "zip_strerror");
    library.resolve(f.zip_name_locate, "zip_name_locate");
    library.resolve(f.zip_stat_init, "zip_stat_init");
    library.resolve(f.zip_stat_index, "zip_stat_index");
    library.resolve(f.zip_fopen, "zip_fopen");
    library.resolve(f.zip_fopen_index, "zip_fopen_index");
    library.resolve(f.zip_fread, "zip_fread");
    library.resolve(f.zip_fclose, "zip_fclose");
    library.resolve(f.zip_file_get_error, "zip_file_get_error");
    library.resolve(f.zip_error_strerror, "zip_error_strerror");
    library.resolve(f.zip_source_file, "zip_source_file");
    library.resolve(f.zip_source_free, "zip_source_free");
    library.resolve(f.zip_file_replace, "zip_file_replace");
    return f;
}

} // namespace

const XlsxWriterFunctions &xlsxWriter()
{
    static const XlsxWriterFunctions functions = loadXlsxWriter();
    return functions;
}

const ZipFunctions &libzip()
{
    static const ZipFunctions functions = loadZip();
    return functions;
}

} // namespace rzt::output
