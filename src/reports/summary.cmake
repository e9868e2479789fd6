# The summary reports: revenue summary (A), departments (D), turnover by
# shift (E), the loader that fills their work tables, and the choice of
# how D and E fetch their figures.
list(APPEND RZT_REPORTS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DayFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartmentSummaryReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RevenueSummaryReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShiftTurnoverReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatementPlan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatementPlan.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkTableLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkTableLoader.h)
