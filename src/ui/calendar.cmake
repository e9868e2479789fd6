# The date picker window.
list(APPEND RZT_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frmFgDate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmFgDate.h)
