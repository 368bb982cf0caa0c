# One golden case: runs PROGRAM in DIR with ARGS (a file name, or a file of
# arguments one a line), and checks standard output byte for byte against
# EXPECTED, the exit status against STATUS_FILE, and that nothing went to
# standard error.  The environment's REGFIT_LAUNCHER, if set, is a command
# line with its words separated by "|" that runs the program (an emulator,
# valgrind).  LINE_ENDS CRLF: the program writes in text mode on Windows,
# and each LF of EXPECTED is taken as CR LF.  QUIET_STDERR, if given, is a
# regular expression for lines on standard error that are not a failure: the
# address sanitizer's notice that it returns no storage.  With the
# environment's REGFIT_UPDATE_GOLDEN set to 1 the case writes what the
# program did into EXPECTED and STATUS_FILE instead of comparing
# (tools/update_golden.sh).
if(ARGS MATCHES "\\.args$")
  file(STRINGS "${ARGS}" _argv)
else()
  set(_argv "${ARGS}")
endif()
get_filename_component(_actual_dir "${ACTUAL}" DIRECTORY)
file(MAKE_DIRECTORY "${_actual_dir}")
string(REPLACE "|" ";" _launcher "$ENV{REGFIT_LAUNCHER}")
execute_process(COMMAND ${_launcher} "${PROGRAM}" ${_argv}
  WORKING_DIRECTORY "${DIR}"
  OUTPUT_FILE "${ACTUAL}"
  ERROR_VARIABLE _stderr
  RESULT_VARIABLE _status)
if("$ENV{REGFIT_UPDATE_GOLDEN}" STREQUAL "1")
  if(LINE_ENDS STREQUAL "CRLF")
    message(FATAL_ERROR "golden files are written from a build whose programs end lines with LF")
  endif()
  file(COPY_FILE "${ACTUAL}" "${EXPECTED}" ONLY_IF_DIFFERENT)
  file(WRITE "${STATUS_FILE}" "${_status}\n")
endif()
file(STRINGS "${STATUS_FILE}" _expected_status LIMIT_COUNT 1)

set(_failed FALSE)
if(NOT _status STREQUAL _expected_status)
  message("exit status ${_status}, expected ${_expected_status}")
  set(_failed TRUE)
endif()
if(QUIET_STDERR)
  string(REGEX REPLACE "[^\n]*${QUIET_STDERR}[^\n]*\n" "" _stderr "${_stderr}")
endif()
if(NOT _stderr STREQUAL "")
  message("standard error was written:\n${_stderr}")
  set(_failed TRUE)
endif()
if(LINE_ENDS STREQUAL "CRLF")
  # A program in text mode on Windows: its lines end with CR LF.
  file(READ "${EXPECTED}" _text)
  string(REPLACE "\n" "\r\n" _text "${_text}")
  set(EXPECTED "${ACTUAL}.expected")
  file(WRITE "${EXPECTED}" "${_text}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${ACTUAL}" "${EXPECTED}"
  RESULT_VARIABLE _differs)
if(_differs)
  execute_process(COMMAND diff -u "${EXPECTED}" "${ACTUAL}")
  set(_failed TRUE)
endif()
if(_failed)
  message(FATAL_ERROR "output of ${PROGRAM} ${_argv} differs from ${EXPECTED}")
endif()
