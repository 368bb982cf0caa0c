# The module-definition file of regfit_c.dll, made from the C interface's
# header: its functions declared REGFIT_C_API, which are the exports
# (exports.map's regfit_* on ELF; their dllexport on Windows), in the
# header's order.  Run as a script:
#   cmake -DHEADER=regfit_c/regfit_c.h -DVERSION=1.2.0 -DOUT=regfit_c.def -P def_file.cmake
file(STRINGS "${HEADER}" _declarations REGEX "^REGFIT_C_API [^(]*[ *]regfit_[a-z_]*\\(")
set(_text "")
string(APPEND _text
  "; The exports of regfit_c.dll, the C interface of regfit ${VERSION}, made from\n"
  "; the functions regfit_c.h declares: for an import library of another\n"
  "; toolchain's (regfit_c.lib beside it is MSVC's, made from this file).\n"
  "LIBRARY regfit_c.dll\nEXPORTS\n")
set(_count 0)
foreach(_line IN LISTS _declarations)
  string(REGEX REPLACE "^REGFIT_C_API [^(]*[ *](regfit_[a-z_]*)\\(.*" "\\1" _name "${_line}")
  string(APPEND _text "  ${_name}\n")
  math(EXPR _count "${_count} + 1")
endforeach()
if(_count EQUAL 0)
  message(FATAL_ERROR "${HEADER} declares no REGFIT_C_API function")
endif()
file(WRITE "${OUT}" "${_text}")
