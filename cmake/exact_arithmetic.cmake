# The arithmetic flags of every target: the rule of cmake/arithmetic.txt, proven on cmake/exact_arithmetic.cpp, as python/setup.py and the R package apply it.
#
# Every floating-point operation must be one IEEE double operation rounded
# to nearest on its own: no fused multiply-add, no value-changing
# optimisation, and no wider intermediate precision.  A flag of the build's
# own that the rule refuses stops the configuration; the rule's flags (on
# 32-bit x86 those that select SSE2 arithmetic) are given to every target,
# and the probe is compiled with them and the build's flags: a compiler
# that cannot give plain doubles stops the configuration here, and so does
# one that fuses a product and a sum, wherever the build can run what it
# compiles (natively, or under a cross build's emulator).
include("${CMAKE_CURRENT_LIST_DIR}/key_lists.cmake")

# regfit_refused_flag(WHERE FLAG...): stops the configuration at the first
# FLAG that holds a text of the rule's "refused:" words, in any case, unless
# it turns an option off (-fno-...).  WHERE says whose flags they are.
function(regfit_refused_flag where)
  foreach(_flag IN LISTS ARGN)
    string(TOLOWER "${_flag}" _lower)
    if(_lower MATCHES "^-fno-")
      continue()
    endif()
    foreach(_text IN LISTS REGFIT_RULE_refused)
      string(FIND "${_lower}" "${_text}" _at)
      if(_at GREATER_EQUAL 0)
        message(FATAL_ERROR "regfit must not be built with value-changing math flags: "
          "${_flag} (in ${where}) changes the results of floating-point operations, "
          "which regfit needs each rounded to double on its own "
          "(cmake/arithmetic.txt refuses every flag that holds \"${_text}\")")
      endif()
    endforeach()
  endforeach()
endfunction()

function(regfit_exact_arithmetic)
  regfit_read_keys(RULE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/arithmetic.txt")
  set(_probe "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exact_arithmetic.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_probe}")

  # The build's flags: CMAKE_CXX_FLAGS, those of each configuration, and
  # the compile options of the folder (a project that builds regfit inside
  # its own may give some), which the probe is compiled with too.
  set(_variables CMAKE_CXX_FLAGS)
  foreach(_config IN LISTS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    string(TOUPPER "${_config}" _config)
    list(APPEND _variables CMAKE_CXX_FLAGS_${_config})
  endforeach()
  list(REMOVE_DUPLICATES _variables)
  foreach(_variable IN LISTS _variables)
    separate_arguments(_flags UNIX_COMMAND "${${_variable}}")
    regfit_refused_flag("${_variable}" ${_flags})
  endforeach()
  get_directory_property(_options COMPILE_OPTIONS)
  string(GENEX_STRIP "${_options}" _options)
  regfit_refused_flag("the folder's compile options" ${_options})

  set(_flags ${REGFIT_RULE_all})
  foreach(_macro IN LISTS REGFIT_KEYS_RULE)
    if(_macro STREQUAL "all" OR _macro STREQUAL "refused")
      continue()
    endif()
    try_compile(_defined SOURCE_FROM_CONTENT macro.cpp
      "#ifndef ${_macro}\n#error ${_macro} is not defined\n#endif\nint main() { return 0; }\n"
      COMPILE_DEFINITIONS ${_options} ${_flags} NO_CACHE)
    if(_defined)
      list(APPEND _flags ${REGFIT_RULE_${_macro}})
    endif()
  endforeach()

  # The probe is compiled with the flags of the build's configuration too
  # (-O3 in Release, where contraction happens), and linked as any check.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
  separate_arguments(_config UNIX_COMMAND "${CMAKE_CXX_FLAGS_${_config}}")
  list(APPEND _options ${_config})
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    try_compile(_compiled SOURCES "${_probe}" COMPILE_DEFINITIONS ${_options} ${_flags}
      OUTPUT_VARIABLE _output NO_CACHE)
    set(_ran "no emulator to run it")
  else()
    try_run(_ran _compiled SOURCES "${_probe}" COMPILE_DEFINITIONS ${_options} ${_flags}
      COMPILE_OUTPUT_VARIABLE _output RUN_OUTPUT_VARIABLE _printed NO_CACHE)
  endif()
  string(JOIN " " _said ${_flags})
  string(STRIP "${_printed}" _printed)
  if(NOT _compiled)
    string(REGEX MATCHALL "[^\n]*error[^\n]*" _errors "${_output}")
    list(JOIN _errors "\n" _errors)
    message(FATAL_ERROR
      "regfit needs IEEE double arithmetic with each operation rounded to double: "
      "this compiler, with ${_said} and the build's flags, evaluates in a wider "
      "precision or with fast math (on 32-bit x86 that means it cannot use SSE2); "
      "the probe cmake/exact_arithmetic.cpp says:\n${_errors}")
  endif()
  if(_ran STREQUAL "0" AND _printed MATCHES "rounded twice")
    message(STATUS "Arithmetic flags: ${_said}; a product and a sum are rounded twice")
  elseif(_ran STREQUAL "1")
    message(FATAL_ERROR
      "regfit needs each operation rounded to double on its own: this compiler, with "
      "${_said} and the build's flags, contracts a product and a sum into a fused "
      "multiply-add (the probe cmake/exact_arithmetic.cpp printed \"${_printed}\")")
  else()
    message(STATUS "Arithmetic flags: ${_said}; the probe that no product and sum is "
      "fused could not run here (the run gave ${_ran}); its compilation passed")
  endif()
  set(REGFIT_ARITHMETIC_FLAGS "${_flags}" PARENT_SCOPE)
endfunction()

regfit_exact_arithmetic()
add_compile_options(${REGFIT_ARITHMETIC_FLAGS})
