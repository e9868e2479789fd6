# The reports over the stores' own databases: the register invoice list (H)
# and the unredeemed MVP tickets.
list(APPEND RZT_REPORTS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InvoiceDetailReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MvpTicketReport.cpp)
