cmake_minimum_required(VERSION 3.25)
# cmake --install into a staging folder: every file in its place and nothing else, icons at their
# sizes, the staged torva-tool runs, and its man page renders cleanly and names every command.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DVERSION=... -P CheckInstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)

file(REMOVE_RECURSE ${STAGING})
run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGING})

file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${STAGING} ${STAGING}/*)
list(SORT staged)
set(expected ${TORVA_INSTALLED_FILES})
list(SORT expected)
if(NOT staged STREQUAL expected)
    string(REPLACE ";" "\n  " staged_lines "${staged}")
    string(REPLACE ";" "\n  " expected_lines "${expected}")
    message(SEND_ERROR "installed:\n  ${staged_lines}\nexpected:\n  ${expected_lines}")
endif()

foreach(program torva-viewer torva-tool)
    run_checked(test -x ${STAGING}/bin/${program})
endforeach()

# Width and height stand in the PNG header right after the IHDR chunk's type.
foreach(size ${TORVA_ICON_SIZES})
    set(icon ${STAGING}/share/icons/hicolor/${size}x${size}/apps/com.torva.Viewer.png)
    if(EXISTS ${icon})
        file(READ ${icon} header OFFSET 12 LIMIT 12 HEX)
        string(SUBSTRING "${header}" 8 8 width)
        string(SUBSTRING "${header}" 16 8 height)
        math(EXPR width "0x${width}")
        math(EXPR height "0x${height}")
        if(NOT header MATCHES "^49484452" OR NOT width EQUAL size OR NOT height EQUAL size)
            message(SEND_ERROR "${icon}: ${width} x ${height}, expected a ${size} x ${size} PNG")
        endif()
    endif()
endforeach()

# Asked for help, the tool prints its usage on stdout, one line per command.
run_checked(OUTPUT usage ${STAGING}/bin/torva-tool --help)
# The card commands come from a module of their own, which the staged tool must find.
execute_process(COMMAND ${STAGING}/bin/torva-tool volumes RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(err MATCHES "cannot load the card commands")
    message(SEND_ERROR "the staged torva-tool cannot load its card commands:\n${err}")
endif()
expect_match("${usage}" "^usage: torva-tool COMMAND" "the staged torva-tool prints its usage")
string(REGEX MATCHALL "\n  torva-tool [a-z-]+" command_lines "${usage}")
list(LENGTH command_lines command_count)
if(command_count LESS 1)
    message(SEND_ERROR "no commands in the usage:\n${usage}")
endif()

# The text of a rendered man page's section, from its heading to the next one.
function(man_section var text heading next)
    string(FIND "${text}" "\n${heading}\n" begin)
    string(FIND "${text}" "\n${next}\n" end)
    if(begin LESS 0 OR end LESS begin)
        message(SEND_ERROR "man page has no section ${heading} before ${next}")
        set(${var} "" PARENT_SCOPE)
        return()
    endif()
    math(EXPR length "${end} - ${begin}")
    string(SUBSTRING "${text}" ${begin} ${length} section)
    set(${var} "${section}" PARENT_SCOPE)
endfunction()

set(page ${STAGING}/share/man/man1/torva-tool.1.gz)
run_checked(OUTPUT manual ERROR warnings
            ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=100
            man --warnings -E UTF-8 -l ${page})
if(NOT warnings STREQUAL "")
    message(SEND_ERROR "man page warnings:\n${warnings}")
endif()
man_section(synopsis "${manual}" SYNOPSIS DESCRIPTION)
man_section(commands "${manual}" COMMANDS "EXIT STATUS")
foreach(line ${command_lines})
    string(STRIP "${line}" invocation)
    string(REPLACE "torva-tool " "" command "${invocation}")
    expect_match("${synopsis}" "\n       ${invocation}[ \n]" "man page synopsis of '${command}'")
    expect_match("${commands}" "\n       ${command}[ \n]" "man page description of '${command}'")
endforeach()
expect_match("${manual}" "Torva Viewer ${VERSION} " "man page of this version")
