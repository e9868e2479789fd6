# cmake -DHELP2MAN= -DGZIP= -DPROGRAM= -DNAME= -DVERSION= -DINCLUDE= -DOUTPUT= -P ManPage.cmake
# One man page from a program's --help, compressed.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(page "${folder}/${NAME}.1")
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 --locale=C.UTF-8
            "--version-string=${VERSION}" "--include=${INCLUDE}"
            "--output=${page}" "${PROGRAM}"
    RESULT_VARIABLE failed)
if(failed)
    file(REMOVE "${page}" "${OUTPUT}")
    message(FATAL_ERROR "help2man ${NAME}: ${failed}")
endif()
execute_process(COMMAND "${GZIP}" -9nf "${page}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip ${page}: ${failed}")
endif()
