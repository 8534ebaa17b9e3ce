# Test support shared by every test folder.

# GoogleTest from Debian's sources, built with this build's compiler and
# flags (the cross compiler for win32, the sanitizers for linux-asan).
function(murvek_provide_gtest)
  if(TARGET GTest::gtest_main)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
endfunction()

# Under Wine every test needs a running wine server; a setup test starts it
# once and a cleanup test stops it, so that no test waits for Wine's
# background services to let go of CTest's pipes.
function(murvek_wine_fixture)
  get_property(done GLOBAL PROPERTY MURVEK_WINE_FIXTURE)
  if(NOT CMAKE_CROSSCOMPILING OR done)
    return()
  endif()
  set_property(GLOBAL PROPERTY MURVEK_WINE_FIXTURE ON)
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix)
  # A fresh prefix takes minutes where 32-bit code runs under an emulator;
  # the server then stays up for the whole run.
  add_test(NAME wine_setup
    COMMAND /usr/bin/env WINEDEBUG=-all WINEPREFIX=${prefix} LC_ALL=ru_RU.UTF-8
            WINEDLLOVERRIDES=mscoree,mshtml=
            sh -c "mkdir -p '${prefix}'; wineserver -k 2>/dev/null; wineserver -p600 && wine wineboot --init >/dev/null 2>&1; true")
  add_test(NAME wine_cleanup
    COMMAND /usr/bin/env WINEPREFIX=${prefix} sh -c "wineserver -k 2>/dev/null; true")
  set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 2400)
  set_tests_properties(wine_cleanup PROPERTIES FIXTURES_CLEANUP wine)
endfunction()

# Adds a test that runs a built program (through the emulator when cross
# compiling) with the Wine fixture where one is needed.
function(murvek_add_test name)
  murvek_wine_fixture()
  add_test(NAME ${name} COMMAND ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# A GoogleTest suite made of the given sources. Natively each suite is a
# program of its own, run as one test. Under Wine every process start costs
# a minute or more (32-bit code may run under an emulator), so there the
# suites are object libraries linked into one program, murvek_tests, run
# once (murvek_gtest_runner adds it after the last suite).
function(murvek_gtest name)
  murvek_provide_gtest()
  if(CMAKE_CROSSCOMPILING)
    add_library(${name} OBJECT ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY MURVEK_GTEST_SUITES ${name})
  else()
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    murvek_add_test(${name} ${name})
  endif()
endfunction()

# Under Wine: the one program of every suite (see murvek_gtest).
function(murvek_gtest_runner)
  get_property(suites GLOBAL PROPERTY MURVEK_GTEST_SUITES)
  if(NOT suites)
    return()
  endif()
  add_executable(murvek_tests ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  foreach(suite ${suites})
    target_link_libraries(murvek_tests PRIVATE ${suite})
    add_dependencies(murvek_tests ${suite})
  endforeach()
  target_link_libraries(murvek_tests PRIVATE GTest::gtest_main)
  murvek_add_test(murvek_tests murvek_tests)
endfunction()
