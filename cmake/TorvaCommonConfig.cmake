# Compiler settings every target of the tree shares: warnings and the Qt string rules. One INTERFACE
# target carries them; torva_link_common_config() links it into every target that compiles code.
add_library(torva_common_cfg INTERFACE)
target_compile_options(torva_common_cfg INTERFACE -Wall -Wextra -Wshadow)
target_compile_definitions(torva_common_cfg INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    QT_NO_CAST_FROM_BYTEARRAY
)

# Links torva_common_cfg into every library and program defined in `dir` and below, so that a target
# added anywhere gets the same settings without a line of its own.
function(torva_link_common_config dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            target_link_libraries(${target} PRIVATE torva_common_cfg)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        torva_link_common_config(${subdir})
    endforeach()
endfunction()
