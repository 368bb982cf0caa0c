# The libraries' sources, from the list that every build reads (cmake/sources.txt).
#
# regfit_folder_sources(VAR): every .cpp of the current folder, which must
# be a folder of a library's line; a new file configures the build anew.
# regfit_library_links(VAR LIBRARY): the other folders of LIBRARY's line,
# the libraries it links, each the target of its name, made by a folder
# whose sources were taken whole (regfit_folder_target: a folder's target,
# its name with each "/" an "_").
include("${CMAKE_CURRENT_LIST_DIR}/key_lists.cmake")
set(REGFIT_SOURCE_LIST "${CMAKE_CURRENT_LIST_DIR}/sources.txt")

regfit_read_keys(SOURCES "${REGFIT_SOURCE_LIST}")
set(REGFIT_LIBRARY_FOLDERS "")
foreach(_key IN LISTS REGFIT_KEYS_SOURCES)
  if(NOT _key STREQUAL "headers")
    list(APPEND REGFIT_LIBRARY_FOLDERS ${REGFIT_SOURCES_${_key}})
  endif()
endforeach()
# A source in a folder of headers would be compiled by no build.
foreach(_folder IN LISTS REGFIT_SOURCES_headers)
  file(GLOB _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_folder}/*.cpp")
  if(_sources)
    message(FATAL_ERROR "${_folder}/ holds sources, but cmake/sources.txt names it a folder "
      "of headers (headers:), which no build compiles: ${_sources}")
  endif()
endforeach()

function(regfit_folder_sources var)
  file(RELATIVE_PATH _folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT _folder IN_LIST REGFIT_LIBRARY_FOLDERS)
    message(FATAL_ERROR "${_folder}/ is a folder of no library's line of cmake/sources.txt, "
      "which python/setup.py and the R package read too: add it there")
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _sources)
    message(FATAL_ERROR "${_folder}/ holds no sources, but cmake/sources.txt names it")
  endif()
  set_property(GLOBAL APPEND PROPERTY REGFIT_WHOLE_FOLDERS "${_folder}")
  set(${var} "${_sources}" PARENT_SCOPE)
endfunction()

function(regfit_folder_target var folder)
  string(REPLACE "/" "_" _target "${folder}")
  set(${var} "${_target}" PARENT_SCOPE)
endfunction()

function(regfit_library_links var library)
  set(_folders "${REGFIT_SOURCES_${library}}")
  if(NOT library IN_LIST _folders)
    message(FATAL_ERROR "cmake/sources.txt has no line \"${library}: ... ${library}\"")
  endif()
  list(REMOVE_ITEM _folders "${library}")
  get_property(_whole GLOBAL PROPERTY REGFIT_WHOLE_FOLDERS)
  set(_targets "")
  foreach(_folder IN LISTS _folders)
    regfit_folder_target(_target "${_folder}")
    if(NOT TARGET "${_target}" OR NOT _folder IN_LIST _whole)
      message(FATAL_ERROR "cmake/sources.txt puts ${_folder}/ into ${library}, but the "
        "build has no library ${_target} made of that folder's sources before ${library}/")
    endif()
    list(APPEND _targets "${_target}")
  endforeach()
  set(${var} "${_targets}" PARENT_SCOPE)
endfunction()
