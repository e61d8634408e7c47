# The thread timer (pxacore), system dialogs, base form and wait window (pxagui).
target_sources(pxacore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/kmwThreadTimer.cpp)

if(TARGET pxagui)
  target_sources(pxagui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ShowDlgUnit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../app/BaseFrm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../app/WaitFrm.cpp)
endif()
