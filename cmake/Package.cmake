# The Debian package, made by `cpack -G DEB` (scripts/package). Its
# dependencies: what dpkg-shlibdeps finds in the programs, the workbook
# libraries that the program loads by name (the linker does not see them),
# the Qt SQL drivers, the ODBC drivers and the fonts of the reports.

set(CPACK_PACKAGE_NAME rzt0301)
set(CPACK_PACKAGE_VENDOR "RZT0301 developers")
set(CPACK_PACKAGE_CONTACT "RZT0301 developers <rzt0301@example.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "head-office revenue reports of a point-of-sale back office")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description.txt")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# The package that holds each library file, with the version its shlibs
# file asks for ("libzip4 (>= 1.7.3)").
function(rzt_library_package variable file)
    get_filename_component(real "${file}" REALPATH)
    foreach(path IN ITEMS "${file}" "${real}")
        execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner
                        ERROR_QUIET RESULT_VARIABLE failed)
        if(NOT failed)
            break()
        endif()
    endforeach()
    if(failed OR NOT owner MATCHES "^([^:,]+)(:[^:]+)?: ")
        # Not a Debian system: the package is not made here (scripts/package
        # --check finds a package without this dependency).
        message(WARNING "No Debian package holds ${file}; a package would not depend on it")
        set(${variable} "" PARENT_SCOPE)
        return()
    endif()
    set(package "${CMAKE_MATCH_1}")
    set(dependency "${package}")
    get_filename_component(soname "${file}" NAME)
    if(soname MATCHES "^(lib.+)\\.so\\.([0-9]+)$")
        set(shlibs_entry "^${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
        file(GLOB shlibs "/var/lib/dpkg/info/${package}.shlibs" "/var/lib/dpkg/info/${package}:*.shlibs")
        foreach(list IN LISTS shlibs)
            file(STRINGS "${list}" lines REGEX "${shlibs_entry}")
            if(lines MATCHES "^[^ ]+ [^ ]+ (.+)$")
                set(dependency "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    set(${variable} "${dependency}" PARENT_SCOPE)
endfunction()

set(rzt_depends)
foreach(library IN LISTS RZT_LOADED_LIBRARIES)
    rzt_library_package(dependency "${library}")
    if(dependency)
        list(APPEND rzt_depends "${dependency}")
    endif()
endforeach()
list(APPEND rzt_depends
    # Qt SQL drivers of the providers: SQLite files, ODBC, PostgreSQL (libpq)
    libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql
    # the charts of the documents (Qt Charts)
    libqt6charts6
    # the ODBC drivers "PostgreSQL Unicode" (MSDASQL) and "FreeTDS" (SQLOLEDB)
    odbc-postgresql tdsodbc
    # the faces of the reports, 標楷體 and 新細明體
    fonts-arphic-ukai fonts-arphic-uming
    # Qt's file, printer and question dialogs in Traditional Chinese
    qt6-translations-l10n)
list(JOIN rzt_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The store codes of the bash completion are read with sqlite3.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, sqlite3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, postgresql-client")

# Debian's documentation files: copyright and a compressed changelog.
set(rzt_doc_folder "${PROJECT_BINARY_DIR}/package-doc")
file(MAKE_DIRECTORY "${rzt_doc_folder}")
add_custom_command(OUTPUT "${rzt_doc_folder}/changelog.Debian.gz"
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip "${PROJECT_SOURCE_DIR}/packaging/changelog"
            "${rzt_doc_folder}/changelog.Debian.gz"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog"
    VERBATIM)
add_custom_target(package_doc ALL DEPENDS "${rzt_doc_folder}/changelog.Debian.gz")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${rzt_doc_folder}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

include(CPack)
