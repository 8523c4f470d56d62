# cpack -G DEB: the package holds the installed files under /usr, and its dependencies are the
# libraries' packages computed from the binaries plus the run-time packages the programs need.
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DVERSION=... -P CheckDebianPackage.cmake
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
        vlc-plugin-base udisks2 dosfstools pkexec)
    expect_match("${depends}" "(^|, )${package}( \\(|,|\n|$)" "package depends on ${package}")
endforeach()
