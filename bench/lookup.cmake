# Benchmarks of the look-ups.
