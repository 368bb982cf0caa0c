# The page in a build for any other system: a wasm build of the same
# sources, with emscripten's toolchain, made as an external project in
# web-wasm/ of this build folder, builds it (its target web_page alone, no
# tests); this build installs it under share/regfit/web, the component web,
# which the packages carry.  The wasm build takes no compiler flags from
# the environment (a distribution's build flags are for this system's
# compiler).
include(ExternalProject)
find_program(REGFIT_EM_CONFIG em-config)
if(NOT REGFIT_EM_CONFIG)
  message(FATAL_ERROR "REGFIT_WEB needs emscripten for the page's wasm build: apt-get install emscripten")
endif()

set(REGFIT_WEB_BUILD "${PROJECT_BINARY_DIR}/web-wasm")
if(CMAKE_GENERATOR MATCHES "Make")
  # make's own jobs, shared with this build's.
  set(_web_build_command "$(MAKE)" web_page)
else()
  set(_web_build_command ${CMAKE_COMMAND} --build "${REGFIT_WEB_BUILD}" --target web_page)
endif()
ExternalProject_Add(regfit_web_page
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${REGFIT_WEB_BUILD}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-emscripten.cmake"
    -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF -DREGFIT_WEB_TESTS=OFF
    -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS=
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_COMMAND ${_web_build_command}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON)

install(DIRECTORY "${REGFIT_WEB_BUILD}/web/page/" DESTINATION "${CMAKE_INSTALL_DATADIR}/regfit/web"
  COMPONENT web)
