# What `cmake --install` puts where a Debian package puts it: the programs,
# their man pages, the desktop entry and its icon, the bash completion, and
# the examples of a nightly job (cron and systemd) under the documentation.
# The suite folder itself (BIN, DAT, LOG) is the site's: see the README.

install(TARGETS rzt0301 rzt-handoff rzt-demo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

set(RZT_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")

install(FILES "${RZT_PACKAGING_DIR}/rzt0301.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${RZT_PACKAGING_DIR}/icons/rzt0301.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 32 48 64 128 256)
    install(FILES "${RZT_PACKAGING_DIR}/icons/rzt0301-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME rzt0301.png)
endforeach()
install(FILES "${RZT_PACKAGING_DIR}/completion/rzt0301"
              "${RZT_PACKAGING_DIR}/completion/rzt-handoff"
              "${RZT_PACKAGING_DIR}/completion/rzt-demo"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES "${RZT_PACKAGING_DIR}/examples/rzt0301-nightly"
              "${RZT_PACKAGING_DIR}/examples/rzt0301-nightly.cron"
              "${RZT_PACKAGING_DIR}/examples/rzt0301-nightly.service"
              "${RZT_PACKAGING_DIR}/examples/rzt0301-nightly.timer"
              "${RZT_PACKAGING_DIR}/examples/nightly.conf"
              "${RZT_PACKAGING_DIR}/examples/suite.conf"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")

# The man pages, made from the programs' --help at build time (help2man),
# compressed as Debian keeps them. The programs run here without a display,
# and a sanitizer build without its leak report.
find_program(RZT_HELP2MAN help2man)
find_program(RZT_GZIP gzip)
if(RZT_HELP2MAN AND RZT_GZIP)
    set(man_dir "${PROJECT_BINARY_DIR}/man")
    set(man_pages)
    foreach(program rzt0301 rzt-handoff rzt-demo)
        set(page "${man_dir}/${program}.1.gz")
        set(include "${RZT_PACKAGING_DIR}/man/${program}.h2m")
        add_custom_command(OUTPUT "${page}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${man_dir}"
            COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
                    ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
                    "${CMAKE_COMMAND}"
                    -DHELP2MAN=${RZT_HELP2MAN} -DGZIP=${RZT_GZIP}
                    -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                    -DVERSION=${PROJECT_VERSION} -DINCLUDE=${include} -DOUTPUT=${page}
                    -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
            DEPENDS ${program} "${include}" "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
            COMMENT "Man page ${program}(1)"
            VERBATIM)
        list(APPEND man_pages "${page}")
    endforeach()
    add_custom_target(man ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
    message(STATUS "help2man or gzip not found: the man pages are not made")
endif()
