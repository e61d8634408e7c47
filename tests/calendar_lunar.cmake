# Tests of the lunar calendar computation.
pxa_add_test(tst_lunarcalendar LABEL core SOURCES calendar/tst_lunarcalendar.cpp)
pxa_add_test(tst_lunarcli LABEL core SOURCES calendar/tst_lunarcli.cpp)
target_compile_definitions(tst_lunarcli PRIVATE PXA_CLI="$<TARGET_FILE:pxa-cli>")
add_dependencies(tst_lunarcli pxa-cli)
