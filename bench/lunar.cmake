# Benchmarks of the lunar calendar.
