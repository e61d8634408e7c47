# Tests of the lunar calendar computation.
