rzt_qtest(ui_invoice_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InvoiceWindowTest.cpp
    DEPENDS rzt::ui rzt::reports rzt_test_support rzt_test_session rzt_db_test_support)
