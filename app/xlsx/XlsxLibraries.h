#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <QString>

namespace corvane::hmi::xlsx {

// libzip (reading workbooks) and libxlsxwriter (writing them) are loaded when
// a workbook is first read or written, not with the application: with the
// cryptography library both pull in they cost the start-up time and memory
// that the login window never needs. The tables hold the functions used.

#define KB_ZIP_FUNCTIONS(F)                                                                                          \
    F(zip_open) F(zip_fdopen) F(zip_discard) F(zip_error_init_with_code) F(zip_error_strerror) F(zip_error_fini)                     \
    F(zip_name_locate) F(zip_stat_init) F(zip_stat_index) F(zip_fopen_index) F(zip_strerror) F(zip_fread)              \
    F(zip_file_get_error) F(zip_fclose) F(zip_get_num_entries) F(zip_get_name)

#define KB_XLSXWRITER_FUNCTIONS(F)                                                                                   \
    F(workbook_new_opt) F(workbook_add_format) F(workbook_add_worksheet) F(workbook_close) F(worksheet_set_column)    \
    F(worksheet_set_row) F(worksheet_merge_range) F(worksheet_write_blank) F(worksheet_write_boolean)               \
    F(worksheet_write_number) F(worksheet_write_string) F(format_set_font_size) F(format_set_bold)                   \
    F(format_set_align) F(format_set_pattern) F(format_set_bg_color) F(format_set_border) F(format_set_num_format)   \
    F(lxw_strerror)

#define KB_XLSX_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

struct ZipLibrary {
    KB_ZIP_FUNCTIONS(KB_XLSX_FUNCTION_POINTER)
};

struct XlsxWriterLibrary {
    KB_XLSXWRITER_FUNCTIONS(KB_XLSX_FUNCTION_POINTER)
};

#undef KB_XLSX_FUNCTION_POINTER

// The loaded library, or nullptr with `error` set ("cannot load libzip.so.4:
// ...") when it or one of its functions is missing. Loaded once, on the
// first call, from any thread.
const ZipLibrary* zipLibrary(QString* error = nullptr);
const XlsxWriterLibrary* xlsxWriterLibrary(QString* error = nullptr);

} // namespace corvane::hmi::xlsx
