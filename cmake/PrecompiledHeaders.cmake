# Precompiled headers shared by every library and test: most of a translation unit's compile time
# is spent parsing the same standard (and, for tests, GoogleTest) headers. Two carrier targets
# compile them once; each target reuses the carrier's header instead of parsing them again.
# GCC only: a precompiled header is used only when it was made with the same code-generation
# options, so every target is compiled as position-independent code (Qt's targets ask for it
# anyway) and the carriers take the same flags; GCC falls back to the text when they differ.
option(VOVUZOZO_PCH "Reuse precompiled standard and test headers (GCC)" ON)
set(VOVUZOZO_USE_PCH OFF)
if(VOVUZOZO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VOVUZOZO_USE_PCH ON)
  add_compile_options(-fPIC)
  set(vovuzozo_std_headers
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <system_error> <thread> <unordered_map> <utility> <variant> <vector>)
  add_library(vovuzozo_pch_std STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/carrier.cpp)
  target_precompile_headers(vovuzozo_pch_std PRIVATE ${vovuzozo_std_headers})
  add_library(vovuzozo_pch_test STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/carrier.cpp)
  # The test carrier sees GoogleTest's own definitions, as every test does.
  target_link_libraries(vovuzozo_pch_test PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(vovuzozo_pch_test PRIVATE ${vovuzozo_std_headers} <gtest/gtest.h>)
endif()

# vovuzozo_reuse_pch(TARGET std|test): the target compiles with the carrier's precompiled headers.
function(vovuzozo_reuse_pch target kind)
  if(VOVUZOZO_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM vovuzozo_pch_${kind})
  endif()
endfunction()
