cmake_minimum_required(VERSION 3.25)
# The desktop entry and the AppStream metainfo as the validators of the desktops and software
# centres see them.
#   cmake -DDESKTOP_FILE=... -DMETAINFO=... -DVERSION=... -P CheckMetadata.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)

run_checked(OUTPUT out desktop-file-validate ${DESKTOP_FILE})
if(NOT out STREQUAL "")
    message(SEND_ERROR "desktop-file-validate has remarks:\n${out}")
endif()

file(READ ${DESKTOP_FILE} entry)
expect_match("${entry}" "\nExec=torva-viewer %f\n" "the entry starts the viewer on the chosen file or folder")
expect_match("${entry}" "\nMimeType=([^\n]*;)?inode/directory;" "the entry opens folders")
expect_match("${entry}" "\nMimeType=([^\n]*;)?video/mp4;" "the entry opens MP4 recordings")
expect_match("${entry}" "\nIcon=com\\.torva\\.Viewer\n" "the entry names the installed icon")

run_checked(OUTPUT out appstreamcli validate --no-net --strict ${METAINFO})

file(READ ${METAINFO} metainfo)
get_filename_component(entry_name ${DESKTOP_FILE} NAME)
expect_match("${metainfo}" "<launchable type=\"desktop-id\">${entry_name}</launchable>"
             "the metainfo launches the installed entry")
expect_match("${metainfo}" "<screenshot type=\"default\">[^<]*<caption>" "the metainfo shows a screenshot")
string(REGEX MATCH "<release version=\"([^\"]+)\"" release "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(SEND_ERROR "newest release in the metainfo is '${CMAKE_MATCH_1}', the project is ${VERSION}")
endif()
