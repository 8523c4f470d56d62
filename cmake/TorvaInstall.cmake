# Installation on a Linux desktop and the Debian package.
#   cmake --install build [--prefix DIR]    programs, desktop entry, icons, metainfo, man pages
#   (cd build && cpack -G DEB)              torva-viewer_VERSION_ARCH.deb
include(GNUInstallDirs)

set(TORVA_APP_ID "com.torva.Viewer")
set(TORVA_PROJECT_URL "https://torva.example.org/viewer" CACHE STRING
    "Home page of the project; the software centres fetch the screenshot from its screenshots/ folder")
set(TORVA_PACKAGE_MAINTAINER "Torva Viewer maintainers <viewer@torva.example.org>" CACHE STRING
    "Maintainer named in the Debian package")

set(_torva_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_torva_staged ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS torva-viewer torva-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tool's card commands, loaded on demand from the program's own library folder. A private
# folder under the multiarch library folder, where the dynamic linker never looks, so that the
# package needs no ldconfig run.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(TORVA_MODULE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/torva-viewer)
else()
    set(TORVA_MODULE_DIR lib/torva-viewer)
endif()
install(TARGETS torva-tool-card torva-tool-clip torva-tool-compose torva-tool-repair torva-tool-archive LIBRARY DESTINATION ${TORVA_MODULE_DIR})
file(RELATIVE_PATH _torva_module_from_bin /${CMAKE_INSTALL_BINDIR} /${TORVA_MODULE_DIR})
target_compile_definitions(torva-tool PRIVATE TORVA_MODULE_DIR_FROM_BIN="${_torva_module_from_bin}")

install(FILES ${_torva_packaging}/${TORVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The metainfo names the screenshot's size, read from the PNG header (width and height are the
# two big-endian words after the signature and the IHDR chunk's length and type).
set(_torva_screenshot ${_torva_packaging}/screenshots/main-window.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_torva_screenshot})
file(READ ${_torva_screenshot} _torva_png_size OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${_torva_png_size} 0 8 _torva_png_width)
string(SUBSTRING ${_torva_png_size} 8 8 _torva_png_height)
math(EXPR TORVA_SCREENSHOT_WIDTH "0x${_torva_png_width}")
math(EXPR TORVA_SCREENSHOT_HEIGHT "0x${_torva_png_height}")
configure_file(${_torva_packaging}/${TORVA_APP_ID}.metainfo.xml.in
               ${_torva_staged}/${TORVA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_torva_staged}/${TORVA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the hicolor theme: the scalable original, and bitmaps rendered from it for the
# desktops and menus that ask for a fixed size.
find_program(TORVA_RSVG_CONVERT rsvg-convert REQUIRED)
set(_torva_icon_svg ${PROJECT_SOURCE_DIR}/resources/images/app_icon.svg)
install(FILES ${_torva_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TORVA_APP_ID}.svg)
set(_torva_packaging_outputs)
foreach(size 16 22 24 32 48 64 128 256 512)
    set(_png ${_torva_staged}/icons/${size}x${size}/${TORVA_APP_ID}.png)
    add_custom_command(
        OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_torva_staged}/icons/${size}x${size}
        COMMAND ${TORVA_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
                --output=${_png} ${_torva_icon_svg}
        DEPENDS ${_torva_icon_svg}
        COMMENT "Rendering the ${size}x${size} application icon"
        VERBATIM)
    list(APPEND _torva_packaging_outputs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages, compressed as Debian installs them.
find_program(TORVA_GZIP gzip REQUIRED)
foreach(page torva-tool.1 torva-viewer.1)
    set(_gz ${_torva_staged}/man/${page}.gz)
    add_custom_command(
        OUTPUT ${_gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_torva_staged}/man
        COMMAND ${TORVA_GZIP} -9 -n -c ${_torva_packaging}/${page} > ${_gz}
        DEPENDS ${_torva_packaging}/${page}
        COMMENT "Compressing the man page ${page}")
    list(APPEND _torva_packaging_outputs ${_gz})
    install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Who holds the rights to what the package carries, Leaflet's notice among them; and the
# package's history, compressed as Debian keeps it for a package of its own making.
install(FILES ${_torva_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torva-viewer)
set(_torva_changelog ${_torva_staged}/changelog.gz)
add_custom_command(
    OUTPUT ${_torva_changelog}
    COMMAND ${TORVA_GZIP} -9 -n -c ${_torva_packaging}/changelog > ${_torva_changelog}
    DEPENDS ${_torva_packaging}/changelog
    COMMENT "Compressing the package's changelog")
list(APPEND _torva_packaging_outputs ${_torva_changelog})
install(FILES ${_torva_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torva-viewer)

add_custom_target(torva_packaging_files ALL DEPENDS ${_torva_packaging_outputs})

# Debian package. The libraries' packages come from the binaries (dpkg-shlibdeps); the rest are
# what the programs start or load at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torva-viewer)
set(CPACK_PACKAGE_VENDOR Torva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer and card tools for the Torva two-channel dash camera")
# Debian's tools show the description in 80 columns: lines of at most 79 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lists and plays the front and rear recordings of the camera's memory card\n"
    "with the G-sensor graph, speed and position on a map following the picture;\n"
    "saves or prints frames, edits the camera's settings file, formats the card\n"
    "and sets the camera's clock. torva-tool does the same work from a shell.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TORVA_PROJECT_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TORVA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libVLC's demuxer, decoder and picture callbacks; the card's volumes; formatting with privileges,
# and (mtools) keeping the settings file of a disk image across its formatting.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "vlc-plugin-base, udisks2, dosfstools, mtools, pkexec")
# Qt's own dialog texts in the user's language; a native window on Wayland sessions; fonts for
# the Korean texts and for the names of the camera's voice languages in their own scripts
# (Hangul, Chinese and Japanese; Thai; Arabic and Vietnamese).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, qt6-wayland, fonts-noto-cjk, fonts-thai-tlwg, fonts-dejavu-core")
# The demo card is encoded with ffmpeg; printing needs a CUPS server; the settings window opens
# the desktop's disk tool.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg, cups, gnome-disk-utility | partitionmanager")
include(CPack)
