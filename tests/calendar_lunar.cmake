# Tests of the lunar calendar computation.
pxa_add_test(tst_lunarcalendar LABEL core SOURCES calendar/tst_lunarcalendar.cpp)
