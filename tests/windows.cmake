# Windows test programs run under Wine in the build's own prefix, made once,
# and reach the sources through Wine's drive for the Unix root.
set(WINE_TEST_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
add_test(NAME wine_prefix COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/wine-run wineboot -i)
set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wineprefix ENVIRONMENT WINEPREFIX=${WINE_TEST_PREFIX})
set(TEST_PROGRAM_TABLE Z:${CONVERSATION_TABLE})
set(TEST_PROGRAM_KEY_TABLE Z:${KEY_TABLE})
set(TEST_PROGRAM_LANGUAGE_TABLE Z:${LANGUAGE_TABLE})

# A GoogleTest program as one test: a standalone Win32 program under Wine.
function(add_gtest_program TARGET)
    target_link_options(${TARGET} PRIVATE -static)
    add_test(NAME ${TARGET}_win32 COMMAND ${TARGET})
    set_tests_properties(${TARGET}_win32 PROPERTIES
        FIXTURES_REQUIRED wineprefix ENVIRONMENT WINEPREFIX=${WINE_TEST_PREFIX})
endfunction()
