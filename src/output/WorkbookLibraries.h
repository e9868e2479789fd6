#pragma once

#include <xlsxwriter.h>
#include <zip.h>

namespace rzt::output {

// The functions of libxlsxwriter and libzip that the workbook writers call.
// The two libraries, and what they bring along (minizip, libcrypto, bzip2),
// are loaded when the first workbook is written or read, not when the
// program starts: most runs never touch a workbook, and loading them at
// start-up takes about a tenth of the time an empty window needs to show.
struct XlsxWriterFunctions
{
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::lxw_strerror) lxw_strerror;
    // Number cells and charts over them.
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_formula_num) worksheet_write_formula_num;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::workbook_add_chart) workbook_add_chart;
    decltype(&::chart_add_series) chart_add_series;
    decltype(&::chart_series_set_name) chart_series_set_name;
    decltype(&::chart_title_set_name) chart_title_set_name;
    decltype(&::chart_axis_set_name) chart_axis_set_name;
    decltype(&::chart_legend_set_position) chart_legend_set_position;
    decltype(&::worksheet_insert_chart_opt) worksheet_insert_chart_opt;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape;
    decltype(&::worksheet_fit_to_pages) worksheet_fit_to_pages;
};

struct ZipFunctions
{
    decltype(&::zip_open) zip_open;
    decltype(&::zip_close) zip_close;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_strerror) zip_strerror;
    decltype(&::zip_name_locate) zip_name_locate;
    decltype(&::zip_stat_init) zip_stat_init;
    decltype(&::zip_stat_index) zip_stat_index;
    decltype(&::zip_fopen) zip_fopen;
    decltype(&::zip_fopen_index) zip_fopen_index;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_file_get_error) zip_file_get_error;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_source_file) zip_source_file;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_source_buffer) zip_source_buffer;
    decltype(&::zip_file_replace) zip_file_replace;
    decltype(&::zip_file_add) zip_file_add;
};

// The library's functions, loading it on the first call. Throws Failure
// naming the library when it cannot be loaded or lacks a function; the next
// call tries again.
const XlsxWriterFunctions &xlsxWriter();
const ZipFunctions &libzip();

} // namespace rzt::output
