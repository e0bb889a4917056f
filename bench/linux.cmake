# The Linux yardstick: the minimal Qt box program.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(qtrefbox qtrefbox.cpp)
target_link_libraries(qtrefbox PRIVATE Qt6::Widgets)
target_link_options(qtrefbox PRIVATE $<$<CONFIG:Release>:-s>)
