# cmake -DCHECK=statements|includes|commands -DWINDOW_LIST=file -DROOT=source-dir -P CheckLayout.cmake
# Prints every offending line as file:line: reason, and fails when there is one.

file(STRINGS ${WINDOW_LIST} window_sources)
list(FILTER window_sources EXCLUDE REGEX "^$")

# A window file is a source of a windows target, or the header beside one.
set(window_files ${window_sources})
foreach(s IN LISTS window_sources)
  string(REGEX REPLACE "\\.cpp$" ".h" header ${s})
  if(EXISTS ${header})
    list(APPEND window_files ${header})
  endif()
endforeach()
list(REMOVE_DUPLICATES window_files)

# Window headers as they are included: "calendar/DateFrm.h".
set(window_includes)
foreach(f IN LISTS window_files)
  if(f MATCHES "\\.h$")
    file(RELATIVE_PATH rel ${ROOT}/src ${f})
    list(APPEND window_includes ${rel})
  endif()
endforeach()

set(problems 0)
macro(report file line text)
  file(RELATIVE_PATH shown ${ROOT} ${file})
  message("${shown}:${line}: ${text}")
  math(EXPR problems "${problems} + 1")
endmacro()

# Reports `message` with the first of the patterns in the list named `patterns_var` that the
# variable named `text_var` matches. Names, not values: a source line pasted into a macro's
# body could break its parsing.
macro(report_first file n text_var message patterns_var)
  foreach(p IN LISTS ${patterns_var})
    if(${text_var} MATCHES "${p}")
      report(${file} ${n} "${message}: ${CMAKE_MATCH_0}")
      break()
    endif()
  endforeach()
endmacro()

# The lines of a file without // comments, as "number|text".
function(code_lines file out)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(result)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(REGEX REPLACE "^[ \t]*//.*$" "" line "${line}")
    string(REGEX REPLACE "[ \t]//[^\"]*$" "" line "${line}")
    if(NOT line STREQUAL "")
      string(REPLACE ";" "," line "${line}")
      list(APPEND result "${n}|${line}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "statements")
  # What running a statement looks like in this code base: the query and database classes,
  # the statement routines of core/Sql.h and transactions.
  set(patterns
    "QSql[A-Z][A-Za-z]*"
    "(^|[^A-Za-z0-9_])(Try)?Exec[ \t]*\\("
    "ACMain[ \t]*\\("
    "QueryIsEmpty[ \t]*\\("
    "(^|[^A-Za-z0-9_])Transaction([^A-Za-z0-9_]|$)"
    "\\.(transaction|commit|rollback)[ \t]*\\("
    "#include[ \t]*[<\"](core/Sql\\.h|QtSql)")
  foreach(f IN LISTS window_files)
    code_lines(${f} lines)
    foreach(entry IN LISTS lines)
      string(REGEX MATCH "^[0-9]+" n "${entry}")
      string(REGEX REPLACE "^[0-9]+\\|" "" text "${entry}")
      report_first(${f} ${n} text "a window runs a statement (move it into the model)" patterns)
    endforeach()
  endforeach()
elseif(CHECK STREQUAL "includes")
  set(layers core platform gui app cli cleanup stub)
  file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    string(REGEX MATCH "^(src|tests)/([^/]+)/" _ ${rel})
    set(tree ${CMAKE_MATCH_1})
    set(folder ${CMAKE_MATCH_2})
    list(FIND window_files ${f} at)
    set(is_window FALSE)
    if(at GREATER -1)
      set(is_window TRUE)
    endif()
    code_lines(${f} lines)
    foreach(entry IN LISTS lines)
      if(NOT entry MATCHES "#include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(inc ${CMAKE_MATCH_1})
      string(REGEX MATCH "^[0-9]+" n "${entry}")
      # An include without a folder is a file beside this one.
      set(target_folder ${folder})
      if(inc MATCHES "^([^/]+)/")
        set(target_folder ${CMAKE_MATCH_1})
      endif()
      list(FIND window_includes ${inc} inc_is_window)
      list(FIND layers ${target_folder} target_is_layer)
      if(target_folder STREQUAL "app" AND NOT folder STREQUAL "app")
        report(${f} ${n} "only the program and the tests of the shell include app/: ${inc}")
      elseif(NOT tree STREQUAL "src")
        # Tests may use whatever they test.
      elseif(folder STREQUAL "platform" AND NOT target_folder STREQUAL "platform")
        report(${f} ${n} "platform builds on Qt alone: ${inc}")
      elseif(folder STREQUAL "core" AND NOT target_folder MATCHES "^(core|platform)$")
        report(${f} ${n} "core builds on platform alone: ${inc}")
      elseif(inc_is_window GREATER -1 AND target_is_layer EQUAL -1
             AND NOT target_folder STREQUAL folder AND NOT folder STREQUAL "app")
        report(${f} ${n} "another subsystem's window is opened through the feature registry: ${inc}")
      elseif(inc_is_window GREATER -1 AND NOT is_window AND NOT folder STREQUAL "app")
        report(${f} ${n} "a model includes a window: ${inc}")
      endif()
    endforeach()
  endforeach()
elseif(CHECK STREQUAL "commands")
  # Commands are run and looked up by id (core/Commands.h), never by the caption the menu shows:
  # a caption as the first argument of the registry's calls (a literal with other than
  # printable ASCII in it, or a translation), or the main form's items searched by their text.
  set(call "(^|[^A-Za-z0-9_])(run|hasCommand|addCommand|addFollowUp)[ \t]*\\([ \t]*")
  set(by_caption
    "${call}(QStringLiteral\\(|QString::fromUtf8\\(|u8?)?\"[^\"]*[^\"\t -~]"
    "${call}([A-Za-z_]+::)*(tr|translate)[ \t]*\\(")
  set(by_items "findChildren<QAction" "MenuCaption[ \t]*\\(")
  file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    # The main form and the window kit own the menu's items; their tests look at them.
    set(own_items FALSE)
    if(rel MATCHES "^(src|tests)/(app|gui)/")
      set(own_items TRUE)
    endif()
    code_lines(${f} lines)
    foreach(entry IN LISTS lines)
      string(REGEX MATCH "^[0-9]+" n "${entry}")
      string(REGEX REPLACE "^[0-9]+\\|" "" text "${entry}")
      report_first(${f} ${n} text "a command run or looked up by its caption (use its id)" by_caption)
      if(NOT own_items)
        report_first(${f} ${n} text "a command found among the menu's items (run it by id)" by_items)
      endif()
    endforeach()
  endforeach()
else()
  message(FATAL_ERROR "CHECK must be statements, includes or commands")
endif()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} layout rule(s) broken")
endif()
message("layout check '${CHECK}': no problem in ${ROOT}")
