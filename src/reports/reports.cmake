# The report run frame, the catalogue of reports and the period revenue report.
list(APPEND RZT_REPORTS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PeriodRevenueReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportRun.h
    ${CMAKE_CURRENT_LIST_DIR}/Reports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Reports.h
    ${CMAKE_CURRENT_LIST_DIR}/Session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Session.h)
