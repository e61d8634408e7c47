# Tests of the components.
pxa_add_test(tst_threadtimer LABEL core SOURCES components/tst_threadtimer.cpp)
if(TARGET pxagui)
  pxa_add_test(tst_showdlg LABEL gui SOURCES components/tst_showdlg.cpp LIBS pxagui)
  pxa_add_test(tst_baseform LABEL gui SOURCES components/tst_baseform.cpp LIBS pxagui)
  pxa_add_test(tst_waitform LABEL gui SOURCES components/tst_waitform.cpp LIBS pxagui)
endif()
