rzt_gtest(document_tests
    SOURCES
        DocumentTestEnvironment.cpp
        DocumentTestSupport.cpp DocumentTestSupport.h
        DocumentTest.cpp
        DocumentPdfTest.cpp
        PreviewTest.cpp
    DEPENDS rzt::output Qt6::PrintSupport)
