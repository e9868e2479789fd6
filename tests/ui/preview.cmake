# The preview windows, driven offscreen through their buttons.
rzt_qtest(ui_preview_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewWindowTest.cpp
    DEPENDS rzt::ui rzt_test_support rzt_test_session)
