# The report document: model and layout, the renderer shared by screen, PDF
# and printer, and the preview logic the preview windows wrap.
list(APPEND RZT_OUTPUT_SOURCES
    Colour.h
    DefaultLogo.cpp DefaultLogo.h
    DocumentPage.h
    FontBook.cpp FontBook.h
    FontFaces.cpp FontFaces.h
    PageRenderer.cpp PageRenderer.h
    ParagraphLines.cpp ParagraphLines.h
    PreviewDocument.cpp PreviewDocument.h
    ReportPreview.cpp ReportPreview.h
    PreviewPresenter.cpp PreviewPresenter.h
    TableFormat.cpp TableFormat.h
    TableLayout.cpp TableLayout.h)
