# Tests of the export writers: CSV, new workbooks, template copies, the save
# buttons' rules. The workbooks are read back with libzip and pugixml.
rzt_gtest(output_export_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ExportTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/ExportTestSupport.h
        ${CMAKE_CURRENT_LIST_DIR}/CsvExportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ExportFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ExportWorkbookTest.cpp
    DEPENDS rzt::output)
