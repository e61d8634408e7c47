# Tests of the look-up windows.
if(TARGET pxagui)
  pxa_add_test(tst_lookupwin LABEL gui SOURCES calendar/tst_lookupwin.cpp LIBS pxagui)
endif()
