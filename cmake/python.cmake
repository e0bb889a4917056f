# Python scripts run through tools/run-python: Debian's interpreter with the
# shared helpers (tests/support) on its import path. The one way; no
# PYTHONPATH is set anywhere else. RUN_PYTHON starts a build command's script.
set(RUN_PYTHON ${PROJECT_SOURCE_DIR}/tools/run-python)

# A Python test: SCRIPT in the calling folder, with its arguments.
function(add_python_test NAME SCRIPT)
    add_test(NAME ${NAME} COMMAND ${RUN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/${SCRIPT} ${ARGN})
endfunction()
