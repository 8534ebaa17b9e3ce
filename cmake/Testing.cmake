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
# and boots the prefix once, and a cleanup test ends it.
function(murvek_wine_fixture)
  get_property(done GLOBAL PROPERTY MURVEK_WINE_FIXTURE)
  if(NOT CMAKE_CROSSCOMPILING OR done)
    return()
  endif()
  set_property(GLOBAL PROPERTY MURVEK_WINE_FIXTURE ON)
  add_test(NAME wine_setup COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} boot)
  add_test(NAME wine_cleanup COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} stop)
  set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine)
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

# A GoogleTest suite made of the given sources: a program of its own, run as
# one test.
function(murvek_gtest name)
  murvek_provide_gtest()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  murvek_add_test(${name} ${name})
endfunction()
