# Build helpers shared by every folder.

set(TANDREL_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(tandrel_apply_options target)
  target_compile_options(${target} PRIVATE ${TANDREL_WARNINGS})
  if(TANDREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tandrel_add_library(Name [SHARED] SOURCES ... LIBS ...)
function(tandrel_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tandrel_apply_options(${name})
endfunction()

# tandrel_add_plugin(Name [TEST] SOURCES ... LIBS ...): a module loaded at run time by the plug-in registry. Modules
# land in <build>/PlugIns and install to <libdir>/tandrel/PlugIns; TEST modules land in <build>/TestPlugIns, which
# only tests load, and are never installed.
include(GNUInstallDirs)
set(TANDREL_PLUGIN_DIR ${CMAKE_BINARY_DIR}/PlugIns)
set(TANDREL_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/TestPlugIns)
set(TANDREL_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tandrel/PlugIns)
# The installed program finds its modules relative to its own folder, so the prefix can move.
file(RELATIVE_PATH TANDREL_PLUGIN_DIR_FROM_BINDIR
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TANDREL_PLUGIN_INSTALL_DIR})
# The built-in templates likewise: written into <build>/Templates, installed under the data folder.
set(TANDREL_TEMPLATES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tandrel/Templates)
file(RELATIVE_PATH TANDREL_TEMPLATES_DIR_FROM_BINDIR
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TANDREL_TEMPLATES_INSTALL_DIR})
function(tandrel_add_plugin name)
  cmake_parse_arguments(ARG "TEST" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_TEST)
    set(output ${TANDREL_TEST_PLUGIN_DIR})
  else()
    set(output ${TANDREL_PLUGIN_DIR})
    install(TARGETS ${name} LIBRARY DESTINATION ${TANDREL_PLUGIN_INSTALL_DIR})
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${output})
  tandrel_apply_options(${name})
endfunction()

# tandrel_host_plugins(target): a program that loads plug-in modules. The modules use the host's frameworks (one
# copy of every singleton), so the host exports its symbols and links those frameworks whole.
set(TANDREL_PLUGIN_HOST_LIBRARIES TLModel VeskStyle TLDataTypes VeskFoundation VeskBase PlatformText PlatformFoundation)
function(tandrel_host_plugins target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  foreach(library ${TANDREL_PLUGIN_HOST_LIBRARIES})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# tandrel_add_test(Name SOURCES ... LIBS ... [WIDGETS])
# One GoogleTest executable; the shared main makes the Qt application object offscreen
# and points every XDG folder at a fresh temporary directory.
function(tandrel_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE TestMainWidgets)
  else()
    target_link_libraries(${name} PRIVATE TestMainGui)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  tandrel_apply_options(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TANDREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# tandrel_add_benchmark(Name SOURCES ... LIBS ...)
function(tandrel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  tandrel_apply_options(${name})
endfunction()
