# Tests of the components.
pxa_add_test(tst_threadtimer LABEL core SOURCES components/tst_threadtimer.cpp)
