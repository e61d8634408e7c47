# The shape every part of the program takes. A subsystem folder holds a model target (Qt Core
# and Sql, core and platform, other subsystems' models) and a windows target (its *Frm files,
# the window kit); its windows define one function that registers its menu commands.
#
#   pxa_subsystem(calendar
#     MODEL    LunarCalendar.cpp                 → target calendar_model
#     WINDOWS  DateFrm.cpp CalendarFeatures.cpp  → target calendar_windows (GUI builds only)
#     USES     other_model ...                   models this model builds on
#     REGISTER RegisterCalendar)                 the registration function of the windows
#
# The program links every windows target and calls every REGISTER function at start; nothing
# else has to name the subsystem.

# A test that passes only while `target` cannot see the widgets: a file that includes
# <QWidget> must fail to compile against it.
function(pxa_widget_probe target)
  add_executable(${target}_widget_probe EXCLUDE_FROM_ALL
                 ${PROJECT_SOURCE_DIR}/tests/probe/uses_widgets.cpp)
  target_link_libraries(${target}_widget_probe PRIVATE ${target})
  add_test(NAME ${target}_has_no_widgets
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target}_widget_probe)
  # The compiler's own complaint, so that a build failing for any other reason fails the test.
  set_tests_properties(${target}_has_no_widgets PROPERTIES
    PASS_REGULAR_EXPRESSION "QWidget: No such file"
    LABELS "core;layout"
    RESOURCE_LOCK build_tree)
endfunction()

# Sources of windows targets, for the check that windows run no statements.
function(pxa_window_sources target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(s IN LISTS sources)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${dir}/${s})
    endif()
    if(s MATCHES "\\.(cpp|h)$")
      set_property(GLOBAL APPEND PROPERTY PXA_WINDOW_SOURCES ${s})
    endif()
  endforeach()
endfunction()

function(pxa_subsystem name)
  cmake_parse_arguments(S "" "REGISTER" "MODEL;WINDOWS;USES" ${ARGN})
  set(model)
  if(S_MODEL)
    set(model ${name}_model)
    add_library(${model} STATIC ${S_MODEL})
    target_link_libraries(${model} PUBLIC pxacore ${S_USES} PRIVATE pxa_warnings)
    pxa_reuse_pch(${model} core)
    pxa_widget_probe(${model})
  endif()
  if(PXA_BUILD_GUI AND S_WINDOWS)
    add_library(${name}_windows STATIC ${S_WINDOWS})
    target_link_libraries(${name}_windows PUBLIC pxagui ${model} PRIVATE pxa_warnings)
    pxa_reuse_pch(${name}_windows gui)
    pxa_window_sources(${name}_windows)
    set_property(GLOBAL APPEND PROPERTY PXA_WINDOW_TARGETS ${name}_windows)
    if(S_REGISTER)
      set_property(GLOBAL APPEND PROPERTY PXA_REGISTER_FUNCTIONS ${S_REGISTER})
    endif()
  endif()
endfunction()
