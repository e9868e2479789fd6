# What the reports read of the main window, without widgets.
list(APPEND RZT_REPORTS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ReportCriteria.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportCriteria.h)
