# The desktop's maths in the browser: glibc's float routines (scripts/web/glibc_math.sh) linked
# whole into every program of the browser build, so their sinf, cosf, atan2f, expf and the rest
# stand in for emscripten's musl ones and give the desktop's bits.
set(KB_WEB_GLIBC_MATH "${KB_WEB_DEPS}/lib/libglibc_math.a")
if(NOT EXISTS "${KB_WEB_GLIBC_MATH}")
  message(FATAL_ERROR "${KB_WEB_GLIBC_MATH} is missing: run scripts/web/deps.sh (or scripts/web.sh) first")
endif()
add_library(kb_web_glibc_math STATIC IMPORTED)
set_target_properties(kb_web_glibc_math PROPERTIES IMPORTED_LOCATION "${KB_WEB_GLIBC_MATH}")

# Once every target is made: each executable takes the library, and the page its licence (LGPL
# 2.1 or later: the texts go with the binary that holds it).
function(kb_web_link_glibc_math)
  get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kb_web_glibc_math>")
    endif()
  endforeach()
  if(TARGET kickback_web)
    add_custom_command(TARGET kickback_web POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_directory "${KB_WEB_DEPS}/lib/glibc_math_licenses"
                               "${KB_WEB_OUT}/licenses/glibc")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kb_web_link_glibc_math)
