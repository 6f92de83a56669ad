# vovuzozo_library(NAME SOURCES ... DEPS ...): one static library per src/ folder.
function(vovuzozo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vovuzozo_reuse_pch(${name} std)
  # The project's own libraries it links, for the architecture map's check (library_links.txt).
  set(own "")
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep MATCHES "::")
      list(APPEND own ${dep})
    endif()
  endforeach()
  list(SORT own)
  list(JOIN own " " own)
  set_property(GLOBAL APPEND PROPERTY VOVUZOZO_LIBRARY_LINKS "${name}:${own}")
endfunction()

# vovuzozo_test(NAME LABEL unit|integration|ui SOURCES ... DEPS ... [NO_MAIN])
# NO_MAIN: the test brings its own main and calls testsupport::InstallIsolation() itself.
# WINDOW_MAIN: the window tests' main (tests/support/window_test_main.cpp): isolation, the
# offscreen platform and one toolkit for the run.
# One GoogleTest binary per folder; each case is its own CTest test, discovered when ctest runs.
# Every case gets its own temporary HOME and XDG folders from the test_support main, and UI tests
# the offscreen platform, so nothing touches the real user's files or needs a display.
function(vovuzozo_test name)
  cmake_parse_arguments(ARG "NO_MAIN;WINDOW_MAIN" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WINDOW_MAIN)
    target_link_libraries(${name} PRIVATE test_window_main test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  elseif(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE test_support_main test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  endif()
  vovuzozo_reuse_pch(${name} test)
  # Discovered tests take one ENVIRONMENT value; the rest of the test environment (source and build
  # folders, the web engine's sandbox switch) comes from the test_support library itself.
  set(env QT_QPA_PLATFORM=offscreen)
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
