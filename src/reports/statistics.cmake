# The statistics and list reports: annual revenue (B, C), discounts (G) and
# the dormant Q-card members.
list(APPEND RZT_REPORTS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnnualRevenueReport.cpp ${CMAKE_CURRENT_LIST_DIR}/DiscountReport.cpp ${CMAKE_CURRENT_LIST_DIR}/DormantQCardReport.cpp)
