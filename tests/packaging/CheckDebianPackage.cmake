# cpack -G DEB: the package holds the installed files under /usr, and its dependencies are the
# libraries' packages computed from the binaries plus the run-time packages the programs need.
# Lintian finds neither errors nor warnings in it, and the fonts it recommends write every script
# its texts show.
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DVERSION=... -DMODULE_DIR=... -DCHANGELOG=... -P CheckDebianPackage.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)

file(REMOVE_RECURSE ${OUT_DIR})
run_checked(cpack -G DEB -B ${OUT_DIR} --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB packages ${OUT_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()

run_checked(OUTPUT package_name dpkg-deb --field ${packages} Package)
run_checked(OUTPUT package_version dpkg-deb --field ${packages} Version)
string(STRIP "${package_name}" package_name)
string(STRIP "${package_version}" package_version)
if(NOT package_name STREQUAL "torva-viewer" OR NOT package_version STREQUAL VERSION)
    message(SEND_ERROR "package ${package_name} ${package_version}, expected torva-viewer ${VERSION}")
endif()

run_checked(OUTPUT listing dpkg-deb --contents ${packages})
foreach(path ${TORVA_INSTALLED_FILES})
    string(REPLACE "." "\\." pattern "${path}")
    expect_match("${listing}" " \\./usr/${pattern}\n" "package holds /usr/${path}")
endforeach()

# Computed from the binaries: Qt, libVLC, CUPS. Named by us: what is loaded or started at run time.
run_checked(OUTPUT depends dpkg-deb --field ${packages} Depends)
foreach(package libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libvlc5 libcups2 libc6
        vlc-plugin-base udisks2 dosfstools mtools pkexec libqt6sql6-sqlite libavformat59 libavcodec59)
    expect_match("${depends}" "(^|, )${package}( \\(|,|\n|$)" "package depends on ${package}")
endforeach()
run_checked(OUTPUT recommends dpkg-deb --field ${packages} Recommends)

# The package's own history names this version at its top.
run_checked(OUTPUT logged dpkg-parsechangelog -l ${CHANGELOG} -S Version)
string(STRIP "${logged}" logged)
if(NOT logged STREQUAL VERSION)
    message(SEND_ERROR "${CHANGELOG} starts with version ${logged}, the package is ${VERSION}")
endif()

# A private module needs no ldconfig, so the package has no maintainer scripts at all.
file(REMOVE_RECURSE ${OUT_DIR}/control)
run_checked(dpkg-deb --control ${packages} ${OUT_DIR}/control)
foreach(script preinst postinst prerm postrm triggers)
    if(EXISTS ${OUT_DIR}/control/${script})
        message(SEND_ERROR "the package has a ${script} script")
    endif()
endforeach()

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing (scripts/install-deps.sh installs it)")
endif()
execute_process(COMMAND ${LINTIAN} --no-cfg --fail-on error,warning ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE tags ERROR_QUIET)
if(NOT result EQUAL 0)
    message(SEND_ERROR "lintian exited with ${result}:\n${tags}")
endif()

# Each script of the interface and of the voice languages' own names has a font from a package the
# package depends on or recommends: Korean, Japanese, Chinese (simplified, and traditional for
# Cantonese), Thai, Arabic and Vietnamese.
string(REGEX REPLACE " \\([^)]*\\)" "" named "${depends}, ${recommends}")
string(REGEX REPLACE "[ \n]" "" named "${named}")
string(REPLACE "," ";" named "${named}")
string(REPLACE "|" ";" named "${named}")
# A font metapackage (fonts-thai-tlwg) brings its fonts through packages of its own, some levels down.
set(pending ${named})
list(FILTER pending INCLUDE REGEX "^fonts-")
while(pending)
    list(POP_FRONT pending package)
    execute_process(COMMAND dpkg-query -W -f=\${Depends} ${package} OUTPUT_VARIABLE brought ERROR_QUIET)
    string(REGEX REPLACE " \\([^)]*\\)" "" brought "${brought}")
    string(REGEX REPLACE "[ \n]" "" brought "${brought}")
    string(REGEX REPLACE "[,|]" ";" brought "${brought}")
    foreach(next ${brought})
        if(next MATCHES "^fonts-" AND NOT next IN_LIST named)
            list(APPEND named ${next})
            list(APPEND pending ${next})
        endif()
    endforeach()
endwhile()
foreach(language ko ja zh-cn zh-hk th ar vi)
    run_checked(OUTPUT fonts fc-list :lang=${language} file)
    string(REGEX MATCHALL "[^\n]+: *\n" fonts "${fonts}")
    set(found "")
    foreach(font ${fonts})
        string(REGEX REPLACE ": *\n$" "" font "${font}")
        execute_process(COMMAND dpkg-query -S ${font} RESULT_VARIABLE owned OUTPUT_VARIABLE owner ERROR_QUIET)
        string(REGEX REPLACE ":.*" "" owner "${owner}")
        if(owned EQUAL 0 AND owner IN_LIST named)
            set(found ${owner})
            break()
        endif()
    endforeach()
    if(NOT found)
        message(SEND_ERROR "no font for language ${language} among the packages the package names "
                           "(or none installed here: scripts/install-deps.sh)")
    endif()
endforeach()
