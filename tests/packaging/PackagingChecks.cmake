# Helpers of the packaging checks (CMake scripts run by CTest).

# run_checked([OUTPUT var] [ERROR var] [RESULT expected] command args...)
# Runs the command; fails the test when it exits with another status than expected (0 unless given).
function(run_checked)
    cmake_parse_arguments(R "" "OUTPUT;ERROR;RESULT" "" ${ARGN})
    if(NOT DEFINED R_RESULT)
        set(R_RESULT 0)
    endif()
    execute_process(COMMAND ${R_UNPARSED_ARGUMENTS}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result STREQUAL R_RESULT)
        string(REPLACE ";" " " shown "${R_UNPARSED_ARGUMENTS}")
        message(FATAL_ERROR "${shown}\nexited with ${result}, expected ${R_RESULT}\n${out}${err}")
    endif()
    if(R_OUTPUT)
        set(${R_OUTPUT} "${out}" PARENT_SCOPE)
    endif()
    if(R_ERROR)
        set(${R_ERROR} "${err}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_match text regex what)
    if(NOT text MATCHES "${regex}")
        message(SEND_ERROR "${what}: no match for ${regex}")
    endif()
endfunction()

# The files an installation holds, relative to PREFIX, for the same list from the staging folder
# and from the package. MODULE_DIR: the private library folder of the tool's card commands.
if(NOT MODULE_DIR)
    message(FATAL_ERROR "MODULE_DIR is not set")
endif()
set(TORVA_INSTALLED_FILES
    bin/torva-viewer
    bin/torva-tool
    ${MODULE_DIR}/torva-tool-card.so
    ${MODULE_DIR}/torva-tool-clip.so
    ${MODULE_DIR}/torva-tool-compose.so
    ${MODULE_DIR}/torva-tool-repair.so
    ${MODULE_DIR}/torva-tool-archive.so
    share/applications/com.torva.Viewer.desktop
    share/metainfo/com.torva.Viewer.metainfo.xml
    share/icons/hicolor/scalable/apps/com.torva.Viewer.svg
    share/man/man1/torva-tool.1.gz
    share/man/man1/torva-viewer.1.gz
    share/doc/torva-viewer/copyright
    share/doc/torva-viewer/changelog.gz
)
set(TORVA_ICON_SIZES 16 22 24 32 48 64 128 256 512)
foreach(size ${TORVA_ICON_SIZES})
    list(APPEND TORVA_INSTALLED_FILES share/icons/hicolor/${size}x${size}/apps/com.torva.Viewer.png)
endforeach()
