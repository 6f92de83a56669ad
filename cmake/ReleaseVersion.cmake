# The release's version is the client's, defined once in the source; the packages and the programs'
# --version read it from there.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/service/web_endpoints.h _version_line REGEX "kClientVersion = \"")
string(REGEX MATCH "\"([0-9.]+)\"" _version_match "${_version_line}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no kClientVersion in src/service/web_endpoints.h")
endif()
set(VOVUZOZO_VERSION ${CMAKE_MATCH_1})
