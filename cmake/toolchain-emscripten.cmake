# Cross build for WebAssembly (wasm32) with emscripten (Debian's emscripten
# package), every test program run under node:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake
# The programs are node programs: `node fitreport.js FILE` reads the real
# file (NODERAWFS), writes its bytes to the real standard output and exits
# with the program's status.  The node that runs them is the one emscripten
# itself runs (NODE_JS of its configuration, /usr/bin/node on Debian), and
# the module is compiled synchronously, so that no node version tries to
# fetch the .wasm beside the script as a URL.  REGFIT_WASM_SIMD=ON builds
# the vector kernels with wasm SIMD (-msimd128); the results are the same
# bits.
find_program(REGFIT_EM_CONFIG em-config)
if(NOT REGFIT_EM_CONFIG)
  message(FATAL_ERROR "em-config is not on PATH: install emscripten (apt-get install emscripten)")
endif()
execute_process(COMMAND ${REGFIT_EM_CONFIG} EMSCRIPTEN_ROOT
  OUTPUT_VARIABLE _regfit_em_root OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${REGFIT_EM_CONFIG} NODE_JS
  OUTPUT_VARIABLE _regfit_em_node OUTPUT_STRIP_TRAILING_WHITESPACE)
# NODE_JS is a path, or a Python list of words such as ['/usr/bin/node'].
string(REGEX MATCH "[^]['\", ]+" REGFIT_NODE "${_regfit_em_node}")
if(NOT EXISTS "${REGFIT_NODE}")
  message(FATAL_ERROR "emscripten's node (NODE_JS = ${_regfit_em_node}) does not exist")
endif()

include("${_regfit_em_root}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emscripten runs its JavaScript tools (the optimiser of every
# link) with node and takes their modules (acorn) from /usr/share/nodejs,
# where Debian's own node looks by itself; another node (one from elsewhere
# that provides the nodejs package) is told where they are, in every call
# of emcc: the configure's own checks (try_compile, in this process, C as
# well as C++: find_package(Threads) links C) through the environment, and
# the build's links through their launchers.  Compiling runs no node.
if(IS_DIRECTORY /usr/share/nodejs)
  if("$ENV{NODE_PATH}" STREQUAL "")
    set(ENV{NODE_PATH} /usr/share/nodejs)
  elseif(NOT "$ENV{NODE_PATH}" MATCHES "(^|:)/usr/share/nodejs(:|$)")
    set(ENV{NODE_PATH} "/usr/share/nodejs:$ENV{NODE_PATH}")
  endif()
  set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
endif()

option(REGFIT_WASM_SIMD "Build for wasm SIMD (-msimd128); the results are the same bits" OFF)
if(REGFIT_WASM_SIMD)
  add_compile_options(-msimd128)
endif()

# The stack of every program and of the page's module, set rather than left
# to emscripten's default, which changed under it: 5 MiB in 3.1.6 (Debian
# 12's), 64 KiB from 3.1.27 on.  The setting is TOTAL_STACK in 3.1.6, the
# emscripten this build is made with; later releases call it STACK_SIZE.
# The default is 3.1.6's own; CI also builds with 65536, the newer
# default, and runs every golden case so: the program's 64 KiB blocks of
# input and output are static storage (fitreport/main.cpp), not the stack.
set(REGFIT_WASM_STACK 5242880 CACHE STRING "The stack of the wasm programs and the page's module, in bytes")

# Every program: a node program on the real file system, its memory growing
# up to the 4 GiB of wasm32 (storage beyond that is refused like any other,
# and the program says so), its exit status node's.
# Linked at -O2, after the build type's -O3: the code is compiled at -O3
# either way, and binaryen's -O3 at the link doubles its time for nothing
# the programs measurably gain.
add_link_options(-sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
                 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sEXIT_RUNTIME=1 -O2
                 -sTOTAL_STACK=${REGFIT_WASM_STACK})
set(CMAKE_CROSSCOMPILING_EMULATOR "${REGFIT_NODE}")
