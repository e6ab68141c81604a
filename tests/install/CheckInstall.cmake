# Installs the build into a fresh prefix and checks what a desktop needs to start the program:
# the executable, its default settings beside it (CR LF lines, the source folder at the installed
# samples), the samples, the desktop entry and the icon.
# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/korvane bin/AppConfig.cfg share/applications/korvane.desktop
             share/icons/hicolor/scalable/apps/korvane.svg share/korvane/samples/Practice1.CDR
             share/korvane/samples/Qualifying.CDR share/korvane/samples/Final.CDR)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ "${PREFIX}/bin/AppConfig.cfg" settings HEX)
string(FIND "${settings}" "0d0a" crlf)
if(crlf EQUAL -1)
    message(FATAL_ERROR "the installed settings lost their CR LF line ends")
endif()
file(STRINGS "${PREFIX}/bin/AppConfig.cfg" lines)
list(FIND lines "SourcePath=${PREFIX}/share/korvane/samples" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the installed settings do not point at the installed samples: ${lines}")
endif()
file(STRINGS "${PREFIX}/share/applications/korvane.desktop" entry)
list(FIND entry "Exec=korvane" exec)
if(exec EQUAL -1)
    message(FATAL_ERROR "the desktop entry does not start korvane")
endif()
message(STATUS "installed and complete: ${PREFIX}")
