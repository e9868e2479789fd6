rzt_qtest(ui_fault_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultWindowTest.cpp
    DEPENDS rzt::ui rzt::reports rzt_test_support rzt_test_session rzt_db_test_support)
