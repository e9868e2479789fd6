rzt_gtest(dialogs_calendar_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalendarTest.cpp
    DEPENDS rzt::dialogs)
