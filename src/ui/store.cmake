# The store selection dialog.
list(APPEND RZT_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fmStoreDisp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fmStoreDisp.h)
