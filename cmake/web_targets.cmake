# The browser build's programs: the page (the game drawn with WebGL 2 on a canvas) and the
# headless runner under node. Both build the same app/ sources as the desktop, less the window.
file(GLOB_RECURSE KB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
kb_choose_platform_sources(KB_APP_SOURCES)
list(FILTER KB_APP_SOURCES EXCLUDE REGEX "/app/(main|window_[a-z_]*|web_[a-z_]*)\\.cpp$")
add_library(kb_app STATIC ${KB_APP_SOURCES})
target_link_libraries(kb_app PUBLIC kb_all CLI11::CLI11 PRIVATE PkgConfig::XXHASH nlohmann_json::nlohmann_json)
target_include_directories(kb_app PUBLIC ${CMAKE_SOURCE_DIR})
kb_warnings(kb_app)

# Exceptions are caught (cmake/web.cmake), with WebAssembly's own instructions, and the heap grows
# as levels load.
set(KB_WEB_LINK_FLAGS -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB)

# `kickback headless` and the replay under node, reading and writing the real files (NODERAWFS):
# kickback_node.js with kickback_node.wasm beside it. web/node_start.js runs first: how V8 is to
# compile the module, and the module read from its file.
add_executable(kickback_node ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_compile_definitions(kickback_node PRIVATE KB_NO_WINDOW=1)
target_link_libraries(kickback_node PRIVATE kb_app nlohmann_json::nlohmann_json)
target_link_options(kickback_node PRIVATE ${KB_WEB_LINK_FLAGS} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
                    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node_start.js")
set_target_properties(kickback_node PROPERTIES SUFFIX ".js"
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/library.js;${CMAKE_SOURCE_DIR}/web/node_start.js")
kb_warnings(kickback_node)

# The drawing: render/ with the browser's twins of the window and sound, WebGL 2 from emscripten.
file(GLOB_RECURSE KB_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/render/*.cpp)
kb_choose_platform_sources(KB_RENDER_SOURCES)
# SDL's events have no part in the page: the presenter reads the browser's own (its keys by
# the browser's names, render/key_codes_web.cpp).
list(FILTER KB_RENDER_SOURCES EXCLUDE REGEX "/render/(sdl_input|screenshot)\\.cpp$")
add_library(kb_render STATIC ${KB_RENDER_SOURCES})
target_include_directories(kb_render PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(kb_render SYSTEM PRIVATE ${KB_WEB_INCLUDE})
target_link_libraries(kb_render PUBLIC kb_all)
kb_warnings(kb_render)

# The page: build/web/index.html with its .js, .wasm and the assets and font packed in .data.
set(KB_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")
set(KB_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
add_executable(kickback_web ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/app/web_presenter.cpp
               ${CMAKE_SOURCE_DIR}/app/window_events.cpp)
target_link_libraries(kickback_web PRIVATE kb_app kb_render nlohmann_json::nlohmann_json)
target_link_options(kickback_web PRIVATE ${KB_WEB_LINK_FLAGS} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2
                    -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0 -lidbfs.js
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
                    "SHELL:--preload-file ${KB_WEB_FONT}@/fonts/DejaVuSans-Bold.ttf"
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
                    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
set_target_properties(kickback_web PROPERTIES OUTPUT_NAME index SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${KB_WEB_OUT}"
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/library.js")
# The page itself is web/shell.html with the script put in (emscripten's own HTML output runs a
# minifier Debian's package cannot start).
add_custom_target(kickback_web_page ALL DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html"
                  COMMAND sed "s|{{{ SCRIPT }}}|<script async src=\"index.js\"></script>|"
                          "${CMAKE_SOURCE_DIR}/web/shell.html" > "${KB_WEB_OUT}/index.html"
                  VERBATIM)
kb_warnings(kickback_web)
