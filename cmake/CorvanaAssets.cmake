# The source folder data/ holds the installed tree's asset folders under their installed names (data/data,
# data/Default Config, ...). They are copied into the runtime folder of the build tree, so the program runs from
# the build tree laid out like an installation.
file(GLOB_RECURSE CORVANA_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
set(CORVANA_ASSET_STAMP "${CMAKE_BINARY_DIR}/assets.stamp")
add_custom_command(
    OUTPUT "${CORVANA_ASSET_STAMP}"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/data" "${CORVANA_RUNTIME_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${CORVANA_ASSET_STAMP}"
    DEPENDS ${CORVANA_ASSET_FILES}
    COMMENT "Copying the installed assets into the build tree")
add_custom_target(corvana_assets ALL DEPENDS "${CORVANA_ASSET_STAMP}")
