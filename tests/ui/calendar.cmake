rzt_qtest(ui_calendar_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalendarWindowTest.cpp
    DEPENDS rzt::ui rzt_test_support rzt_test_session)
