rzt_gtest(dialogs_store_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreSelectionTest.cpp
    DEPENDS rzt::dialogs rzt_db_test_support)
