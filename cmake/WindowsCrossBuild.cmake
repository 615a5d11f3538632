# The Windows cross build's part of the configure step: Qt and GoogleTest from the cache folder
# tools/build-qt-windows.sh keeps (ZELKOMO_QT_WINDOWS; asked of that script when not given), Qt's
# Japanese texts from there, and wine-run.env for tools/wine-run.sh, which runs the tests under Wine.

if(NOT ZELKOMO_QT_WINDOWS)
    execute_process(COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tools/build-qt-windows.sh" --print
        OUTPUT_VARIABLE found_qt OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found_status)
    if(NOT found_status EQUAL 0)
        message(FATAL_ERROR "tools/build-qt-windows.sh --print failed; set ZELKOMO_QT_WINDOWS")
    endif()
    set(ZELKOMO_QT_WINDOWS "${found_qt}" CACHE PATH "The folder tools/build-qt-windows.sh built Qt and GoogleTest into")
endif()
if(NOT EXISTS "${ZELKOMO_QT_WINDOWS}/complete.txt")
    message(FATAL_ERROR "No Qt for Windows in ${ZELKOMO_QT_WINDOWS}: build it with tools/build-qt-windows.sh")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${ZELKOMO_QT_WINDOWS}/googletest" "${ZELKOMO_QT_WINDOWS}/qt")
list(APPEND CMAKE_PREFIX_PATH "${ZELKOMO_QT_WINDOWS}/googletest" "${ZELKOMO_QT_WINDOWS}/qt")
# moc, rcc and uic are the build machine's, of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
if(NOT ZELKOMO_QT_TRANSLATIONS)
    set(ZELKOMO_QT_TRANSLATIONS "${ZELKOMO_QT_WINDOWS}/translations" CACHE PATH "" FORCE)
endif()

# The programs' DLLs: the mingw runtime's and Qt's; IPA Gothic for the offscreen platform.
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE winpthread_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(GET runtime_dll PARENT_PATH runtime_dir)
cmake_path(GET winpthread_dll PARENT_PATH winpthread_dir)
file(WRITE "${CMAKE_BINARY_DIR}/wine-run.env"
    "ZELKOMO_WINE_DLL_DIRS='${runtime_dir};${winpthread_dir};${ZELKOMO_QT_WINDOWS}/qt/bin'\n"
    "ZELKOMO_WINE_FONT_DIR='/usr/share/fonts/opentype/ipafont-gothic'\n")
