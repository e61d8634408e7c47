# Lunar calendar computation (pxacore) and its pxa-cli commands.
target_sources(pxacore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LunarCalendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LunarCalendar.h
  ${CMAKE_CURRENT_LIST_DIR}/LunarTables.h)
target_sources(pxa-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../cli/LunarCommands.cpp)
