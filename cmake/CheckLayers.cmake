# Fails the build when a source file includes a header of a layer above its own, or when the core
# includes Qt. Run as a script: cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P CheckLayers.cmake
# Each layer may include itself and the layers listed after it.
cmake_minimum_required(VERSION 3.25)
set(layers
    "common:"
    "diagnostics:"
    "settings:common,diagnostics"
    "session:settings,common,diagnostics"
    "analysis:session,settings,common,diagnostics"
    "platform:diagnostics,common"
    "graphs:platform,analysis,session,settings,common,diagnostics"
    "dialogs:graphs,platform,analysis,session,settings,common,diagnostics"
    "environment:dialogs,graphs,platform,analysis,session,settings,common,diagnostics")
set(core_layers common diagnostics settings session analysis)
set(failures "")
foreach(entry ${layers})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 layer)
    list(LENGTH parts count)
    set(allowed ${layer})
    if(count GREATER 1)
        list(GET parts 1 below)
        string(REPLACE "," ";" below "${below}")
        list(APPEND allowed ${below})
    endif()
    file(GLOB files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file ${files})
        file(STRINGS "${file}" includes REGEX "^#include [\"<]")
        foreach(line ${includes})
            if(line MATCHES "^#include \"([a-z]+)/")
                if(NOT CMAKE_MATCH_1 IN_LIST allowed)
                    string(APPEND failures "\n  ${file}: ${line} (${layer} may include only: ${allowed})")
                endif()
            elseif(layer IN_LIST core_layers AND line MATCHES "^#include <Q")
                string(APPEND failures "\n  ${file}: ${line} (the core has no Qt)")
            endif()
        endforeach()
    endforeach()
endforeach()
# Within graphs: the parts of the chart control (graphs/Chart*) stand below the control and its
# plot builder, which put them together; a part that includes either fails the build.
file(GLOB chart_parts "${SOURCE_DIR}/graphs/Chart*.h" "${SOURCE_DIR}/graphs/Chart*.cpp")
foreach(file ${chart_parts})
    get_filename_component(name "${file}" NAME_WE)
    if(name STREQUAL "ChartPlotBuilder")
        continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^#include \"graphs/(CChartControl|ChartPlotBuilder)\\.h\"")
    foreach(line ${includes})
        string(APPEND failures "\n  ${file}: ${line} (a chart part may include neither the control nor the builder)")
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes against the direction of the layers:${failures}")
endif()
file(TOUCH "${STAMP}")
