# The project's warnings, given to its own targets one by one, so that they
# reach neither GoogleTest nor the targets of a project that builds this one
# inside its own (add_subdirectory).
#
# regfit_warnings([STRICT] TARGET...): the usual warnings for each TARGET;
# STRICT adds REGFIT_STRICT_WARNINGS, which the deliverables' own code
# (the library, the program) is held to: no implicit narrowing or change of
# sign, no C casts.
# C and C++ share them but for the C casts, which C has no other way to
# write; Fortran sources get none of them.
set(REGFIT_WARNINGS "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wcast-qual>")
set(REGFIT_STRICT_WARNINGS "$<$<COMPILE_LANGUAGE:C,CXX>:-Wconversion;-Wsign-conversion>"
                           "$<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>")

function(regfit_warnings)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT" "" "")
  foreach(_target IN LISTS arg_UNPARSED_ARGUMENTS)
    target_compile_options(${_target} PRIVATE ${REGFIT_WARNINGS})
    if(arg_STRICT)
      target_compile_options(${_target} PRIVATE ${REGFIT_STRICT_WARNINGS})
    endif()
  endforeach()
endfunction()
