# The preview windows: frmPrint, frmVSPBlank and their page view.
list(APPEND RZT_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PageView.cpp ${CMAKE_CURRENT_LIST_DIR}/PageView.h
    ${CMAKE_CURRENT_LIST_DIR}/PreviewWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/PreviewWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/frmPrint.cpp ${CMAKE_CURRENT_LIST_DIR}/frmPrint.h
    ${CMAKE_CURRENT_LIST_DIR}/frmVSPBlank.cpp ${CMAKE_CURRENT_LIST_DIR}/frmVSPBlank.h
    ${CMAKE_CURRENT_LIST_DIR}/WidgetPreviewPresenter.cpp ${CMAKE_CURRENT_LIST_DIR}/WidgetPreviewPresenter.h)
