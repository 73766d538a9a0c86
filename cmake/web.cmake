# The browser build (emscripten): the libraries scripts/web/deps.sh built from Debian's sources
# stand in for the ones the desktop finds installed, under the same target names.
set(KB_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${KB_WEB_DEPS}/lib/libbullet.a" OR NOT EXISTS "${KB_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "${KB_WEB_DEPS} has no web libraries: run scripts/web/deps.sh (or scripts/web.sh) first")
endif()
set(KB_WEB_INCLUDE "${KB_WEB_DEPS}/include")

# No threads: the page runs on any static host, without shared memory.
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KB_WEB_INCLUDE}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KB_WEB_INCLUDE}")
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${KB_WEB_DEPS}/lib/libsqlite3.a"
                                                 INTERFACE_INCLUDE_DIRECTORIES "${KB_WEB_INCLUDE}")
add_library(PkgConfig::XXHASH STATIC IMPORTED)
set_target_properties(PkgConfig::XXHASH PROPERTIES IMPORTED_LOCATION "${KB_WEB_DEPS}/lib/libxxhash.a"
                                                   INTERFACE_INCLUDE_DIRECTORIES "${KB_WEB_INCLUDE}")
# HTTP goes through the browser's fetch.
add_library(CURL::libcurl INTERFACE IMPORTED)
set(BULLET_INCLUDE_DIRS "${KB_WEB_INCLUDE}/bullet")
set(BULLET_LIBRARIES "${KB_WEB_DEPS}/lib/libbullet.a")

# libc++ 13 names its coroutines std::experimental (platform/compat.h) and says so on every use;
# clang reports a member kept for later use that the desktop's GCC lets be.
set(KB_WEB_WARNING_EXCEPTIONS -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
# Exceptions are caught (loads report bad data by throwing), with WebAssembly's own exception
# instructions: emscripten's other way sends every call that may throw out through JavaScript
# and back. A routine handing over to the one it awaits is a tail call (the coroutines'
# symmetric transfer), which WebAssembly has as a feature of its own too.
add_compile_options(-fwasm-exceptions -mtail-call)
add_link_options(-fwasm-exceptions -mtail-call)

# CMake knows no whole-archive linking for emscripten; its linker (wasm-ld) takes the GNU form.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

include(${CMAKE_SOURCE_DIR}/cmake/web_libm.cmake)
