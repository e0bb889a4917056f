# The Windows yardstick: the minimal MessageBoxW program with the program's
# own resources.
# The program's Windows build, made already: the yardstick carries the
# very version block that it generated.
set(BOLTOMOZG_BUILD ${BOLTOMOZG_SOURCE}/build/windows)
set(VERSION_BLOCK ${BOLTOMOZG_BUILD}/res/version.bin)
if(NOT EXISTS ${VERSION_BLOCK})
    message(FATAL_ERROR "${VERSION_BLOCK} is missing: build the program first (make exe)")
endif()

enable_language(RC)
# The program's own resource script: the same icon and version block.
add_library(refbox_resources OBJECT ${BOLTOMOZG_SOURCE}/res/boltomozg.rc)
target_include_directories(refbox_resources PRIVATE
    ${BOLTOMOZG_SOURCE}/res ${BOLTOMOZG_BUILD}/res)
set_property(TARGET refbox_resources PROPERTY COMPILE_OPTIONS "")
set_source_files_properties(${BOLTOMOZG_SOURCE}/res/boltomozg.rc PROPERTIES OBJECT_DEPENDS
    "${BOLTOMOZG_SOURCE}/res/boltomozg.ico;${VERSION_BLOCK}")

# The same flags as Boltomozg.exe: GUI subsystem, standalone, stripped,
# no time stamp.
add_executable(refbox WIN32 refbox.c)
target_link_libraries(refbox PRIVATE refbox_resources user32)
target_link_options(refbox PRIVATE -static -Wl,--no-insert-timestamp
    $<$<CONFIG:Release>:-s> -Wl,-Map=${CMAKE_BINARY_DIR}/refbox.map)
