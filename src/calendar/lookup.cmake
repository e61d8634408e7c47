# Look-up tables: queries (pxacore) and their pxa-cli commands.
target_sources(pxacore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LookupCsv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LookupFiles.cpp)
target_sources(pxa-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../cli/LookupCommands.cpp)
