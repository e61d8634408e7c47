# Tests of the calendar controls and the perpetual calendar window.
if(TARGET pxagui)
  pxa_add_test(tst_datectrl LABEL gui SOURCES calendar/tst_datectrl.cpp LIBS pxagui)
  pxa_add_test(tst_dateform LABEL gui SOURCES calendar/tst_dateform.cpp LIBS pxagui)
endif()
