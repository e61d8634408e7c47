# The look-up windows: ID card and mobile number, postal and area code.
if(TARGET pxagui)
  target_sources(pxagui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ssCodeQueryFrm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeQueryFrm.cpp)
endif()
