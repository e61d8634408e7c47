# The calendar controls and the perpetual calendar window with its date picker (pxagui).
if(TARGET pxagui)
  target_sources(pxagui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../components/kmwDateCtrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../components/kmwDateCtrl.h
    ${CMAKE_CURRENT_LIST_DIR}/DateFrm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DateFrm.h)
endif()
