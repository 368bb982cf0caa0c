# Renders the manual page IN as HTML into OUT with MANDOC (cmake -P).
execute_process(COMMAND "${MANDOC}" -T html "${IN}"
  OUTPUT_FILE "${OUT}" RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "mandoc could not render ${IN} (status ${_status})")
endif()
