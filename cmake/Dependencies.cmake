# Every third-party library of the project, found once. Qt only outside core-only builds.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle hogweed)
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

if(VOVUZOZO_BENCH AND NOT VOVUZOZO_FUZZ)
  find_package(benchmark REQUIRED)
endif()

if(NOT VOVUZOZO_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  find_package(Qt6 QUIET COMPONENTS Multimedia WebEngineWidgets)
  set(CMAKE_AUTOMOC ON)
endif()
