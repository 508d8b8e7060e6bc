# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads).
# ZEV_WX_PREFIX, ZEV_HIDAPI_PREFIX, ZEV_XLSXWRITER_PREFIX, ZEV_OPENSSL_PREFIX,
# ZEV_MOSQUITTO_PREFIX and ZEV_SQLITE_PREFIX name the libraries tools/windows/build.sh built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZEV_WX_PREFIX} ${ZEV_HIDAPI_PREFIX} ${ZEV_XLSXWRITER_PREFIX}
    ${ZEV_OPENSSL_PREFIX} ${ZEV_MOSQUITTO_PREFIX} ${ZEV_SQLITE_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(wxWidgets_CONFIG_EXECUTABLE ${ZEV_WX_PREFIX}/bin/wx-config)
# Everything but hidapi inside the program: it needs no DLLs besides the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Released programs without their symbol tables (7.5 instead of 12.7 MB).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# Test programs run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
# try_compile projects read this file again and need the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEV_WX_PREFIX ZEV_HIDAPI_PREFIX ZEV_XLSXWRITER_PREFIX
    ZEV_OPENSSL_PREFIX ZEV_MOSQUITTO_PREFIX ZEV_SQLITE_PREFIX)
