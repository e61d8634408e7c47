# Tests of the look-up queries.
pxa_add_test(tst_lookupcsv LABEL core SOURCES calendar/tst_lookupcsv.cpp)
pxa_add_test(tst_lookup LABEL core SOURCES calendar/tst_lookup.cpp)
# tst_lookup also runs pxa-cli's lookup command.
add_dependencies(tst_lookup pxa-cli)
