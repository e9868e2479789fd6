# The store selection dialog: the store list and its selection rules.
list(APPEND RZT_DIALOGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StoreSelection.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreSelection.h)
