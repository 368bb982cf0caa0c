# The Windows deliverables as a Windows user meets them: a version resource
# in fitreport.exe, regfit.dll and regfit_c.dll from the project's version, the program's
# manifest (long-path aware), and for the .zip the C interface's .def and
# MSVC import library, a README.txt with CR LF line ends and the manual
# pages as HTML, rendered by mandoc where it is installed.  The .zip holds no links (install.cmake) and its executables
# are stripped (package.cmake).
set(_regfit_windows "${PROJECT_BINARY_DIR}/windows")

# regfit_windows_resource(TARGET FILE TYPE DESCRIPTION [MANIFEST]): the
# resources of TARGET, built as FILE, of the version resource's TYPE
# (VFT_APP or VFT_DLL); with MANIFEST, cmake/windows/TARGET.manifest.in too.
function(regfit_windows_resource target file type description)
  set(REGFIT_RC_FILE "${file}")
  set(REGFIT_RC_NAME "${target}")
  set(REGFIT_RC_TYPE "${type}")
  set(REGFIT_RC_DESCRIPTION "${description}")
  set(REGFIT_RC_MANIFEST "")
  if(ARGC GREATER 4)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/${target}.manifest.in"
                   "${_regfit_windows}/${target}.manifest" @ONLY)
    # Resource 1 of type 24: the manifest Windows reads when it starts the program.
    set(REGFIT_RC_MANIFEST "1 24 \"${_regfit_windows}/${target}.manifest\"")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in"
                 "${_regfit_windows}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${_regfit_windows}/${target}.rc")
endfunction()

regfit_windows_resource(fitreport fitreport.exe VFT_APP
  "fitreport: fit a linear model under linear constraints and report it" MANIFEST)
regfit_windows_resource(regfit regfit.dll VFT_DLL
  "regfit: weighted least squares under linear equality constraints")
regfit_windows_resource(regfit_c regfit_c.dll VFT_DLL
  "regfit_c: the C interface of regfit")

# For MSVC users of the C interface: regfit_c.def, made from the header's
# declarations (cmake/windows/def_file.cmake; never written by hand, and
# held to the DLL's export table by deliverables.exports), and from it the
# import library in MSVC's format, regfit_c.lib, made by llvm-dlltool
# (Debian's llvm).  The .zip refuses to be made without it (package.cmake).
set(REGFIT_C_DEF "${_regfit_windows}/regfit_c.def")
set(REGFIT_C_MSVC_LIB "${_regfit_windows}/regfit_c.lib")
add_custom_command(OUTPUT "${REGFIT_C_DEF}"
  COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/regfit_c/regfit_c.h
          -DVERSION=${PROJECT_VERSION} -DOUT=${REGFIT_C_DEF}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows/def_file.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/regfit_c/regfit_c.h" "${PROJECT_SOURCE_DIR}/cmake/windows/def_file.cmake"
  VERBATIM)
find_program(REGFIT_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(REGFIT_LLVM_DLLTOOL)
  add_custom_command(OUTPUT "${REGFIT_C_MSVC_LIB}"
    COMMAND ${REGFIT_LLVM_DLLTOOL} -m i386:x86-64 -d ${REGFIT_C_DEF} -l ${REGFIT_C_MSVC_LIB}
    DEPENDS "${REGFIT_C_DEF}"
    VERBATIM)
  add_custom_target(regfit_c_msvc_lib ALL DEPENDS "${REGFIT_C_DEF}" "${REGFIT_C_MSVC_LIB}")
  install(FILES "${REGFIT_C_DEF}" "${REGFIT_C_MSVC_LIB}" DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT development)
else()
  set(REGFIT_C_MSVC_LIB "")
  add_custom_target(regfit_c_msvc_lib ALL DEPENDS "${REGFIT_C_DEF}")
  install(FILES "${REGFIT_C_DEF}" DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
  message(STATUS "llvm-dlltool not found (Debian: llvm): no regfit_c.lib, and so no .zip")
endif()

# The .zip's README, at its top, in the line ends Windows editors expect.
configure_file(cmake/windows/README.txt.in "${_regfit_windows}/README.txt" @ONLY NEWLINE_STYLE CRLF)
install(FILES "${_regfit_windows}/README.txt" DESTINATION . COMPONENT runtime)

# The manual pages as HTML (regfit(3) is also the page of reg_fit and
# reg_predict, regfit_c(3) that of each function of the C interface, whose
# names are links elsewhere).
find_program(REGFIT_MANDOC mandoc)
if(REGFIT_MANDOC)
  set(_html "${_regfit_windows}/html")
  foreach(_page IN ITEMS fitreport.1 regfit.3 regfit_c.3)
    add_custom_command(OUTPUT "${_html}/${_page}.html"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_html}"
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${REGFIT_MANDOC} -DIN=${PROJECT_SOURCE_DIR}/man/${_page}
              -DOUT=${_html}/${_page}.html -P ${PROJECT_SOURCE_DIR}/cmake/windows/man_html.cmake
      DEPENDS "${PROJECT_SOURCE_DIR}/man/${_page}" "${PROJECT_SOURCE_DIR}/cmake/windows/man_html.cmake"
      VERBATIM)
  endforeach()
  add_custom_target(man_html ALL DEPENDS "${_html}/fitreport.1.html" "${_html}/regfit.3.html"
                    "${_html}/regfit_c.3.html")
  install(FILES "${_html}/fitreport.1.html" DESTINATION "${CMAKE_INSTALL_DOCDIR}/html" COMPONENT program)
  install(FILES "${_html}/regfit.3.html" "${_html}/regfit_c.3.html"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}/html" COMPONENT development)
else()
  message(STATUS "mandoc not found: the .zip holds the manual pages as troff only")
endif()
