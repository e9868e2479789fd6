rzt_qtest(ui_store_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreDialogTest.cpp
    DEPENDS rzt::ui rzt_db_test_support)
