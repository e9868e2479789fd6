# The main window (its form, the binding of its criteria, the checks that
# hold its clicks back), its criteria fields and status line, the message
# dialog, and the user interface the windows give the rest of the program.
list(APPEND RZT_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CriteriaBinding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CriteriaBinding.h
    ${CMAKE_CURRENT_LIST_DIR}/CriteriaField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CriteriaField.h
    ${CMAKE_CURRENT_LIST_DIR}/FieldCheckFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldCheckFilter.h
    ${CMAKE_CURRENT_LIST_DIR}/GridTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/MainForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainForm.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusLine.h
    ${CMAKE_CURRENT_LIST_DIR}/Twips.h
    ${CMAKE_CURRENT_LIST_DIR}/WidgetUserInterface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidgetUserInterface.h
    ${CMAKE_CURRENT_LIST_DIR}/fmRZT0301.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fmRZT0301.h
    ${CMAKE_CURRENT_LIST_DIR}/frmSure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSure.h)
