# What keeps the build fast on a small machine: ccache when it is installed, and precompiled
# headers for what nearly every file includes (the standard library; Qt and QCustomPlot for the
# windowed layers and the tests).

# ccache, unless a launcher was chosen already or KORVANE_CCACHE=OFF. Precompiled headers are
# cached too: their time stamps and the macros they define must not spoil every hit.
option(KORVANE_CCACHE "Compile through ccache when it is installed" ON)
find_program(KORVANE_CCACHE_PROGRAM ccache)
if(KORVANE_CCACHE AND KORVANE_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${KORVANE_CCACHE_PROGRAM})
endif()

# korvane_precompile(target kind): kind is `core` (nothing: the core's files are small and
# include little), `core-tests` (Qt Test) or `windows` (Qt Widgets and QCustomPlot; and Qt Test for
# `windows-tests`). The standard library is left out: g++ 12 then warns of bounds falsely in string
# code that inlines differently.
function(korvane_precompile target kind)
    if(kind STREQUAL "core")
        return()
    elseif(kind STREQUAL "core-tests")
        set(headers <QtTest>)
    elseif(kind STREQUAL "windows")
        set(headers <QtWidgets> <qcustomplot.h>)
    elseif(kind STREQUAL "windows-tests")
        set(headers <QtWidgets> <qcustomplot.h> <QtTest>)
    else()
        message(FATAL_ERROR "korvane_precompile: unknown kind ${kind}")
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
