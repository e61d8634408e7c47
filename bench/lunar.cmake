# Benchmarks of the lunar calendar.
add_executable(bench_lunar bench_lunar.cpp)
target_link_libraries(bench_lunar PRIVATE pxacore benchmark::benchmark pxa_warnings)
