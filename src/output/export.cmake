# Writers of the export grid: comma-separated text, new workbooks, template
# copies, and the rules of the save buttons.
list(APPEND RZT_OUTPUT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CsvExport.cpp ${CMAKE_CURRENT_LIST_DIR}/CsvExport.h
    ${CMAKE_CURRENT_LIST_DIR}/ExportFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/ExportFiles.h
    ${CMAKE_CURRENT_LIST_DIR}/ExportTarget.cpp ${CMAKE_CURRENT_LIST_DIR}/ExportTarget.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkbookLibraries.cpp ${CMAKE_CURRENT_LIST_DIR}/WorkbookLibraries.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkbookWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/WorkbookWriter.h
    ${CMAKE_CURRENT_LIST_DIR}/XlsxTemplate.cpp ${CMAKE_CURRENT_LIST_DIR}/XlsxTemplate.h)
list(REMOVE_DUPLICATES RZT_OUTPUT_SOURCES)
