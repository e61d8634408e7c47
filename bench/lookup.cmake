# Benchmarks of the look-ups, over the look-up files of the built template:
#   build/bin/bench_lookup
add_executable(bench_lookup bench_lookup.cpp)
target_link_libraries(bench_lookup PRIVATE pxacore benchmark::benchmark pxa_warnings)
target_compile_definitions(bench_lookup PRIVATE PXA_TEMPLATE_DIR="${PXA_TEMPLATE_DIR}")
add_dependencies(bench_lookup pxa_template)
