# The summary reports: revenue summary (A), departments (D), turnover by
# shift (E), and the loader that fills their work tables.
list(APPEND RZT_REPORTS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DayFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartmentSummaryReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RevenueSummaryReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShiftTurnoverReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkTableLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkTableLoader.h)
