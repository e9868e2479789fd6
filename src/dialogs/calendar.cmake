# The month sheet of the date picker.
list(APPEND RZT_DIALOGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MonthCalendar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonthCalendar.h)
